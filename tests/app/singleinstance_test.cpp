// One clock per session: the first claim holds the lock and is asked to show
// its window by every later one, whatever state the runtime folder is in; a
// lock and socket left by a crashed clock do not count; a holder that does
// not answer costs a later start no more than its deadline. The whole
// program is tried on an X server in x11_program_test.cpp.
#include "app/singleinstance.h"
#include "app/persistentform.h"
#include "testsupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSysInfo>
#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <ostream>
#include <thread>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;
using TStart = TSingleInstance::TStart;

// Claims from another thread (as another program would) while this thread
// runs the event loop for the clock that listens.
TStart ClaimElsewhere(const QStringList &folders, std::chrono::milliseconds deadline) {
  std::atomic<int> result{-1};
  std::thread other([&] {
    TSingleInstance later(folders, QStringLiteral("clock"), deadline);
    result = int(later.Claim());
  });
  QElapsedTimer timer;
  timer.start();
  while (result < 0 && timer.elapsed() < 30000) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  other.join();
  return TStart(result.load());
}

class SingleInstanceTest : public ShellTest {
protected:
  TStart ClaimElsewhere(std::chrono::milliseconds deadline) {
    return ::ClaimElsewhere({FRun.path()}, deadline);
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
    TSingleInstance first({FRun.path()}, QStringLiteral("clock"));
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
  TSingleInstance next({FRun.path()}, QStringLiteral("clock"));
  EXPECT_EQ(next.Claim(), TStart::First);
}

TEST_F(SingleInstanceTest, WithoutAFolderForTheLockTheClockRunsUnguarded) {
  const QStringList unusable{QString(), QStringLiteral("relative/run"), QStringLiteral("/proc/orvatide")};
  for (const QString &folder : unusable) {
    SCOPED_TRACE(folder.toStdString());
    TSingleInstance instance({folder}, QStringLiteral("clock"));
    EXPECT_EQ(instance.Claim(), TStart::Unguarded);
  }
  TSingleInstance none(unusable, QStringLiteral("clock"));
  EXPECT_EQ(none.Claim(), TStart::Unguarded);
}

// The runtime folder as a clock may find it. Where it cannot hold the lock,
// the lock goes into the settings folder (made for it), and the socket
// beside it unless that path is too long for a socket.
enum class TRuntime { Normal, Unset, Relative, NotWritable, ReadOnly, NotCreatable, UnsetDeepSettings };

struct TRuntimeCase {
  const char *Name;
  TRuntime State;
};

void PrintTo(const TRuntimeCase &c, std::ostream *os) { *os << c.Name; }

class RuntimeFolderTest : public ShellTest, public ::testing::WithParamInterface<TRuntimeCase> {
protected:
  void TearDown() override {
    if (!FMounted.isEmpty()) umount2(QFile::encodeName(FMounted).constData(), MNT_DETACH);
    if (!FLocked.isEmpty())
      QFile::setPermissions(FLocked, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    ShellTest::TearDown();
  }
  // A read-only file system at Folder, seen by this thread (and the threads
  // it starts) only.
  bool MountReadOnly(const QString &Folder) {
    if (geteuid() != 0) return false;
    static const bool ownNamespace =
        unshare(CLONE_NEWNS) == 0 && mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
    if (!ownNamespace ||
        mount("tmpfs", QFile::encodeName(Folder).constData(), "tmpfs", MS_RDONLY, "mode=0700") != 0)
      return false;
    FMounted = Folder;
    return true;
  }
  // Folder, closed to writing by its mode.
  void CloseByMode(const QString &Folder) {
    FLocked = Folder;
    QFile::setPermissions(Folder, QFile::ReadOwner | QFile::ExeOwner);
  }

  QTemporaryDir FScratch;
  QString FMounted, FLocked;
};

TEST_P(RuntimeFolderTest, TheSecondClaimFindsTheFirst) {
  ASSERT_TRUE(FScratch.isValid());
  const QString scratch = FScratch.path();
  QString run = scratch + "/run";
  QString settings = scratch + "/data/orvatide/Data";
  bool holds = false; // the runtime folder takes the lock
  switch (GetParam().State) {
    case TRuntime::Normal:
      ASSERT_TRUE(QDir().mkpath(run));
      holds = true;
      break;
    case TRuntime::Unset:
      run.clear();
      break;
    case TRuntime::Relative:
      run = "run";
      break;
    case TRuntime::NotWritable:
      if (geteuid() == 0) {
        // The mode of a folder does not stop the superuser; this folder does.
        run = "/sys";
        const int probe = ::open("/sys/orvatide-probe", O_WRONLY | O_CREAT | O_EXCL, 0600);
        if (probe >= 0) {
          ::close(probe);
          ::unlink("/sys/orvatide-probe");
          GTEST_SKIP() << "no folder here is closed to the superuser";
        }
      } else {
        ASSERT_TRUE(QDir().mkpath(run));
        CloseByMode(run);
      }
      break;
    case TRuntime::ReadOnly:
      ASSERT_TRUE(QDir().mkpath(run));
      if (!MountReadOnly(run)) GTEST_SKIP() << "mounting a read-only file system needs the superuser";
      break;
    case TRuntime::NotCreatable:
      WriteText(scratch + "/file", "a file, not a folder");
      run = scratch + "/file/run";
      break;
    case TRuntime::UnsetDeepSettings:
      run.clear();
      settings = scratch + "/" + QString(60, 'd') + "/" + QString(60, 'e') + "/Data";
      break;
  }
  const QStringList folders{run, settings};
  TSingleInstance first(folders, QStringLiteral("clock"));
  int shows = 0;
  QObject::connect(&first, &TSingleInstance::ShowRequested, [&] { ++shows; });
  ASSERT_EQ(first.Claim(), TStart::First);
  const QString place = holds ? run : settings;
  EXPECT_EQ(first.LockFileName(), place + "/clock.lock");
  EXPECT_TRUE(QFileInfo::exists(first.LockFileName()));
  // The settings folder is made only when the lock needs it.
  EXPECT_EQ(QFileInfo::exists(settings), !holds);
  const QString socket = first.ServerName();
  EXPECT_LE(QFile::encodeName(socket).size(), 106) << socket.toStdString();
  EXPECT_EQ(socket.startsWith(place + "/"), GetParam().State != TRuntime::UnsetDeepSettings)
      << socket.toStdString();
  EXPECT_TRUE(QFileInfo::exists(socket)) << socket.toStdString();

  EXPECT_EQ(ClaimElsewhere(folders, 5s), TStart::AlreadyRunning);
  EXPECT_EQ(shows, 1);
}

INSTANTIATE_TEST_SUITE_P(
    States, RuntimeFolderTest,
    ::testing::Values(TRuntimeCase{"Normal", TRuntime::Normal}, TRuntimeCase{"Unset", TRuntime::Unset},
                      TRuntimeCase{"Relative", TRuntime::Relative},
                      TRuntimeCase{"NotWritable", TRuntime::NotWritable},
                      TRuntimeCase{"ReadOnly", TRuntime::ReadOnly},
                      TRuntimeCase{"MissingAndNotCreatable", TRuntime::NotCreatable},
                      TRuntimeCase{"UnsetWithADeepSettingsFolder", TRuntime::UnsetDeepSettings}),
    [](const auto &info) { return std::string(info.param.Name); });

TEST_F(SingleInstanceTest, ClocksWithDifferentSettingsFoldersDoNotMeet) {
  const QString name = TSingleInstance::DefaultName();
  EXPECT_TRUE(name.startsWith(ProgramFileBaseName() + "-")) << name.toStdString();
  EXPECT_EQ(TSingleInstance::DefaultName(), name);
  QTemporaryDir other;
  qputenv("XDG_DATA_HOME", QFile::encodeName(other.path()));
  EXPECT_NE(TSingleInstance::DefaultName(), name);
}

} // namespace
