// One clock per session: the first claim holds the lock and is asked to show
// its window by every later one; a lock and socket left by a crashed clock do
// not count; a holder that does not answer costs a later start no more than
// its deadline. The whole program is tried on an X server in
// x11_program_test.cpp.
#include "app/singleinstance.h"
#include "app/persistentform.h"
#include "testsupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLockFile>
#include <QSysInfo>
#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;
using TStart = TSingleInstance::TStart;

class SingleInstanceTest : public ShellTest {
protected:
  // Claims from another thread (as another program would) while this thread
  // runs the event loop for the clock that listens.
  TStart ClaimElsewhere(std::chrono::milliseconds deadline) {
    std::atomic<int> result{-1};
    std::thread other([&] {
      TSingleInstance later(FRun.path(), QStringLiteral("clock"), deadline);
      result = int(later.Claim());
    });
    QElapsedTimer timer;
    timer.start();
    while (result < 0 && timer.elapsed() < 30000) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    other.join();
    return TStart(result.load());
  }

  QTemporaryDir FRun;
};

TEST_F(SingleInstanceTest, TheFirstClaimIsAskedToShowByEveryLaterOne) {
  struct Case {
    const char *name;
    bool crashedBefore;
  } cases[] = {{"fresh", false}, {"after a crash", true}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    QTemporaryDir run;
    FRun.swap(run);
    if (c.crashedBefore) {
      // The lock of a process that has ended, and its socket's file.
      const pid_t gone = fork();
      if (gone == 0) _exit(0);
      waitpid(gone, nullptr, 0);
      WriteText(FRun.path() + "/clock.lock",
                QByteArray::number(gone) + "\norvatide\n" + QSysInfo::machineHostName().toUtf8() + "\n");
      WriteText(FRun.path() + "/clock.socket", "");
    }
    TSingleInstance first(FRun.path(), QStringLiteral("clock"));
    int shows = 0;
    QObject::connect(&first, &TSingleInstance::ShowRequested, [&] { ++shows; });
    ASSERT_EQ(first.Claim(), TStart::First);
    for (int k = 1; k <= 2; ++k) {
      EXPECT_EQ(ClaimElsewhere(5s), TStart::AlreadyRunning);
      EXPECT_EQ(shows, k);
    }
  }
}

TEST_F(SingleInstanceTest, AHolderThatDoesNotAnswerCostsNoMoreThanTheDeadline) {
  // Another clock holds the lock but listens nowhere.
  QLockFile held(FRun.path() + "/clock.lock");
  ASSERT_TRUE(held.tryLock(0));
  QElapsedTimer timer;
  timer.start();
  EXPECT_EQ(ClaimElsewhere(300ms), TStart::AlreadyRunning);
  EXPECT_GE(timer.elapsed(), 300);
  EXPECT_LT(timer.elapsed(), 5000);

  // Once that lock is gone, the next start is the clock.
  held.unlock();
  TSingleInstance next(FRun.path(), QStringLiteral("clock"));
  EXPECT_EQ(next.Claim(), TStart::First);
}

TEST_F(SingleInstanceTest, WithoutARuntimeFolderTheClockRunsUnguarded) {
  for (const QString &folder :
       {QString(), QStringLiteral("relative/run"), QStringLiteral("/proc/orvatide")}) {
    SCOPED_TRACE(folder.toStdString());
    TSingleInstance instance(folder, QStringLiteral("clock"));
    EXPECT_EQ(instance.Claim(), TStart::Unguarded);
  }
}

TEST_F(SingleInstanceTest, ClocksWithDifferentSettingsFoldersDoNotMeet) {
  const QString name = TSingleInstance::DefaultName();
  EXPECT_TRUE(name.startsWith(ProgramFileBaseName() + "-")) << name.toStdString();
  EXPECT_EQ(TSingleInstance::DefaultName(), name);
  QTemporaryDir other;
  qputenv("XDG_DATA_HOME", QFile::encodeName(other.path()));
  EXPECT_NE(TSingleInstance::DefaultName(), name);
}

} // namespace
