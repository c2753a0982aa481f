// Saving when the disk takes no more bytes. Every file the program writes
// (the settings, the motto store, the start-up entry, a downloaded motto
// file, the update check's version file) must keep its old bytes, leave no
// temporary file behind, and the user must be told; the update check then
// fails and never says that this is the latest version.
//
// Two ways to make the writes fail, each running the whole table:
// - SizeLimit: a file size limit for this process (RLIMIT_FSIZE): every
//   write past it fails as on a full disk. Works for any user. The signal
//   of the limit is made harmless by the program's own start-up function,
//   as in the program.
// - FullTmpfs: a small tmpfs, mounted in a mount namespace of the test's own
//   and filled up. Needs the superuser (as in CI); skipped otherwise.
//
// An "Exit" on a full disk keeps the clock running until it can save.
#include "../online/testserver.h"
#include "../support/ownprocess.h"
#include "app/autostart.h"
#include "app/mainform.h"
#include "app/mottodownload.h"
#include "app/mottos.h"
#include "app/persistentform.h"
#include "app/platform.h"
#include "app/setupform.h"
#include "app/stdcontrols.h"
#include "online/inifile.h"
#include "online/webupgrade.h"
#include "testsupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QPushButton>
#include <QSignalSpy>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <memory>

namespace {

enum class TWayToFail { SizeLimit, FullTmpfs };

// Writes to files fail while this lives, but for Room bytes (a multiple of
// 4096): a file may grow to that size, or the file system keeps that much.
class TFailingWrites {
public:
  TFailingWrites(TWayToFail Way, const QString &FullFolder, off_t Room = 0) : FWay(Way) {
    if (FWay == TWayToFail::SizeLimit) {
      TolerateFileSizeLimit(); // as the program's start does
      getrlimit(RLIMIT_FSIZE, &FOld);
      rlimit limit = FOld;
      limit.rlim_cur = rlim_t(Room);
      FOk = setrlimit(RLIMIT_FSIZE, &limit) == 0;
    } else {
      // Whatever is left of the file system goes into one file, but for the room.
      const int fd = ::open(QFile::encodeName(FullFolder + "/filler").constData(), O_WRONLY | O_CREAT, 0600);
      FOk = fd >= 0;
      const QByteArray block(4096, 'f');
      while (FOk && ::write(fd, block.constData(), size_t(block.size())) > 0) {
      }
      if (FOk && Room > 0) {
        const off_t size = ::lseek(fd, 0, SEEK_END);
        FOk = size >= Room && ::ftruncate(fd, size - Room) == 0;
      }
      if (fd >= 0) ::close(fd);
    }
  }
  ~TFailingWrites() {
    if (FWay == TWayToFail::SizeLimit) setrlimit(RLIMIT_FSIZE, &FOld);
  }
  bool Ok() const { return FOk; }

private:
  TWayToFail FWay;
  rlimit FOld{};
  bool FOk = false;
};

// A small tmpfs at a folder of its own, seen by this thread only.
class TSmallTmpfs {
public:
  TSmallTmpfs() {
    if (geteuid() != 0 || !FPlace.isValid()) return;
    static const bool ownNamespace =
        unshare(CLONE_NEWNS) == 0 && mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
    FMounted = ownNamespace && mount("tmpfs", QFile::encodeName(FPlace.path()).constData(), "tmpfs", 0,
                                     "size=1m,mode=0700") == 0;
  }
  ~TSmallTmpfs() {
    if (FMounted) umount2(QFile::encodeName(FPlace.path()).constData(), MNT_DETACH);
  }
  bool Mounted() const { return FMounted; }
  QString Path() const { return FPlace.path(); }

private:
  QTemporaryDir FPlace;
  bool FMounted = false;
};

// A window with one persistent text, saved at every close request.
class TOneFieldForm : public TPersistentForm {
public:
  TOneFieldForm() : TPersistentForm("MainForm") {
    Location = new TEdit(this);
    Location->setObjectName("Location");
    AddPersistentProperty("TEdit.Text");
  }
  TEdit *Location;
};

QByteArray MottoLines(int count) {
  QByteArray text;
  for (int i = 0; i < count; ++i)
    text += "\"Mars\",\"Old motto number " + QByteArray::number(i) + " of the store\",\"Author\"\r\n";
  return text;
}

// The files of the folders and their subfolders with their bytes.
QMap<QString, QByteArray> FilesIn(const QStringList &folders) {
  QMap<QString, QByteArray> files;
  for (const QString &folder : folders) {
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
      const QString path = it.next();
      if (path.endsWith("/filler")) continue;
      QFile f(path);
      files.insert(path, f.open(QIODevice::ReadOnly) ? f.readAll() : "?");
    }
  }
  return files;
}

class FullDiskTest : public ShellTest, public ::testing::WithParamInterface<TWayToFail> {
protected:
  // The folders that hold the user's files: on the small tmpfs when the disk
  // is to fill up (empty when it could not be mounted), else the test's own.
  QStringList UserFolders(const TSmallTmpfs &Tmpfs) const {
    if (GetParam() != TWayToFail::FullTmpfs) return {DataHome(), ConfigHome()};
    if (!Tmpfs.Mounted()) return {};
    qputenv("XDG_DATA_HOME", QFile::encodeName(Tmpfs.Path() + "/data"));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(Tmpfs.Path() + "/config"));
    return {Tmpfs.Path()};
  }
  // The system's reason, which every message names, also when the write
  // stopped after part of the file was written.
  QString Reason() const {
    return GetParam() == TWayToFail::SizeLimit ? "File too large" : "No space left on device";
  }
};

// One writer: its file's old bytes, what the program does that saves it
// (objects made before the disk fills up; the saving itself while it is
// full), and what the user must have been told.
struct TWriterCase {
  const char *Name;
  std::function<QString()> Path;
  QByteArray Old; // empty: no file before
  std::function<std::function<void()>()> Prepare;
  const char *Reported;
};

TEST_P(FullDiskTest, EveryWriterKeepsTheOldFileAndSaysSo) {
  TSmallTmpfs tmpfs;
  const QStringList roots = UserFolders(tmpfs);
  if (roots.isEmpty()) GTEST_SKIP() << "mounting a tmpfs needs the superuser";

  TTestServer server;
  ASSERT_TRUE(server.IsListening());
  TNetworkSettings network;
  network.TimeoutMs = 10000;
  const QByteArray downloaded = MottoLines(400).replace("Old", "New"); // over the 16 KB of a write buffer
  server.Route("/Quillane.mot", TReply::Ok(downloaded));
  server.Route("/releases/Quillane.ver", TReply::Ok("[CurrentVersions]\r\nOrvatide=99.0.0.0\r\n"
                                                    "[DownloadURL]\r\nOrvatide=https://host.invalid/q\r\n"));
  SetSystemOffsetSource([] { return 0.0L; });

  const TWriterCase cases[] = {
      {"settings", [] { return SettingsFolderFile("Orvatide.dat"); },
       "[MainForm]\r\nLocation.Text=Rome\r\n[Other]\r\nKeep=this\r\n",
       []() -> std::function<void()> {
         auto form = std::make_shared<TOneFieldForm>();
         form->Location->setText("Paris");
         form->show();
         return [form] { form->close(); }; // every close request saves
       },
       "Cannot write the settings file"},
      {"motto store", [] { return MottoStoreFileName(); }, MottoLines(400),
       []() -> std::function<void()> {
         auto lists = std::make_shared<TMottoLists>();
         lists->Load(MottoStoreFileName());
         (*lists)[1] << MottoEntry("Shine", "Helios");
         return [lists] { Guarded(nullptr, [&] { lists->Save(MottoStoreFileName()); }); };
       },
       "Cannot write the motto file"},
      {"start-up entry, replaced", [] { return AutostartEntryPath(); }, "[Desktop Entry]\nExec=older\n",
       []() -> std::function<void()> {
         return
             [] { Guarded(nullptr, [] { CreateShortcut(AutostartEntryPath(), "/opt/orvatide/orvatide"); }); };
       },
       "Cannot write the start-up entry"},
      {"start-up entry, made by the rule", [] { return AutostartEntryPath(); }, QByteArray(),
       []() -> std::function<void()> {
         QDir().mkpath(QFileInfo(AutostartEntryPath()).absolutePath());
         return [] {
           Guarded(nullptr, [] { ApplyStartupRule(true, AutostartEntryPath(), "/opt/orvatide/orvatide"); });
         };
       },
       "Cannot write the start-up entry"},
      {"downloaded mottos", [] { return SettingsFolderFile("Quillane.mot"); }, MottoLines(3),
       [&]() -> std::function<void()> {
         return [&] {
           TMottoLists lists;
           const int added = DownloadMottos(lists, nullptr, [&](const QString &, const QString &file) {
             return DownloadFile(server.Url("/Quillane.mot"), file, network);
           });
           EXPECT_EQ(added, -1);
           EXPECT_EQ(lists.Count(), 0);
           EXPECT_TRUE(Fake.Messages.isEmpty()) << Fake.Messages.join('|').toStdString();
         };
       },
       "Cannot write the downloaded file"},
      {"version file", [] { return SettingsFolderFile("Orvatide.ver"); },
       "[CurrentVersions]\r\nOrvatide=1.0.0.0\r\n",
       [&]() -> std::function<void()> {
         auto main = std::make_shared<TMainForm>();
         auto form = std::make_shared<TSetupForm>(main.get());
         form->WebUpgrade->setURLCurrVerFile(server.Url("/releases/Quillane.ver"));
         return [this, main, form] {
           form->BitBtn1->click();
           EXPECT_TRUE(WaitUntil([&] { return form->WebUpgrade->RunningChecks() == 0; }));
           QCoreApplication::processEvents();
           EXPECT_NE(form->BitBtn1->text(), TSetupForm::LatestVersionCaption());
           EXPECT_EQ(form->BitBtn1->text(), TSetupForm::LookForVersionCaption());
           EXPECT_TRUE(Fake.Questions.isEmpty()); // no new version announced from a file not kept
           form->ApplyBtn->setEnabled(false);
         };
       },
       "Cannot write the downloaded file"},
  };
  for (const TWriterCase &c : cases) {
    SCOPED_TRACE(c.Name);
    Fake.Errors.clear();
    Fake.Messages.clear();
    const QString path = c.Path();
    ASSERT_FALSE(path.isEmpty());
    QFile::remove(path);
    if (!c.Old.isNull()) WriteText(path, c.Old);
    std::function<void()> save = c.Prepare();
    const QMap<QString, QByteArray> before = FilesIn(roots);
    {
      TFailingWrites failing(GetParam(), tmpfs.Path());
      ASSERT_TRUE(failing.Ok());
      save();
    }
    // The old bytes, no new file, no temporary file left.
    EXPECT_EQ(FilesIn(roots), before);
    if (c.Old.isNull()) {
      EXPECT_FALSE(QFileInfo::exists(path));
    }
    EXPECT_EQ(Fake.Errors.size(), 1) << Fake.Errors.join('|').toStdString();
    if (!Fake.Errors.isEmpty()) {
      EXPECT_TRUE(Fake.Errors[0].startsWith(c.Reported)) << Fake.Errors[0].toStdString();
      EXPECT_TRUE(Fake.Errors[0].endsWith(":\n" + Reason())) << Fake.Errors[0].toStdString();
    }
    save = nullptr;
    QFile::remove(tmpfs.Path() + "/filler");
  }
  SetSystemOffsetSource({});
}

// "Exit" while nothing more fits: the error is shown once, the window stays
// with everything in memory, and the files keep their old bytes (the mottos
// are not even tried after the settings failed). With room again, the next
// "Exit" saves both and ends. With room for the settings but not for the
// mottos, the settings are saved and the mottos wait.
TEST_P(FullDiskTest, AnExitThatCannotSaveKeepsTheClockUntilThereIsRoom) {
  TSmallTmpfs tmpfs;
  const QStringList roots = UserFolders(tmpfs);
  if (roots.isEmpty()) GTEST_SKIP() << "mounting a tmpfs needs the superuser";
  const QString settings = SettingsFolderFile("Orvatide.dat");
  const QString store = MottoStoreFileName();
  const QByteArray oldSettings = "[MainForm]\r\nClock.Latitude=10\r\n";
  const QByteArray oldMottos = MottoLines(400); // far over the room
  const struct {
    const char *name;
    off_t room;
    const char *reported;
    bool settingsSaved;
  } cases[] = {
      {"nothing fits", 0, "Cannot write the settings file", false},
      {"the settings fit", 8192, "Cannot write the motto file", true},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    Fake.Errors.clear();
    WriteText(settings, oldSettings);
    WriteText(store, oldMottos);
    TMainForm form;
    QSignalSpy closed(&form, &TMainForm::Closed);
    form.show();
    form.Clock->setProperty("Latitude", 48.5);
    form.Mottos[1] << MottoEntry("Shine", "Helios");
    const QMap<QString, QByteArray> before = FilesIn(roots);
    {
      TFailingWrites failing(GetParam(), tmpfs.Path(), c.room);
      ASSERT_TRUE(failing.Ok());
      form.MenuItem4->trigger();
    }
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(closed.count(), 0);
    ASSERT_EQ(Fake.Errors.size(), 1) << Fake.Errors.join('|').toStdString();
    EXPECT_TRUE(Fake.Errors[0].startsWith(c.reported)) << Fake.Errors[0].toStdString();
    EXPECT_TRUE(Fake.Errors[0].endsWith(":\n" + Reason())) << Fake.Errors[0].toStdString();
    if (c.settingsSaved) {
      EXPECT_EQ(TIniFile(settings).ReadString("MainForm", "Clock.Latitude", ""), "48.5");
      QMap<QString, QByteArray> expected = before;
      expected.remove(settings);
      QMap<QString, QByteArray> after = FilesIn(roots);
      after.remove(settings);
      EXPECT_EQ(after, expected);
    } else {
      EXPECT_EQ(FilesIn(roots), before);
    }

    // Room again.
    QFile::remove(tmpfs.Path() + "/filler");
    form.MenuItem4->trigger();
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(closed.count(), 1);
    EXPECT_EQ(Fake.Errors.size(), 1) << Fake.Errors.join('|').toStdString();
    EXPECT_EQ(TIniFile(settings).ReadString("MainForm", "Clock.Latitude", ""), "48.5");
    EXPECT_EQ(ReadText(store), QString::fromLatin1(oldMottos + "\"Sun\",\"Shine\",\"Helios\"\r\n"));
  }
}

INSTANTIATE_TEST_SUITE_P(Saves, FullDiskTest, ::testing::Values(TWayToFail::SizeLimit, TWayToFail::FullTmpfs),
                         [](const auto &info) {
                           return info.param == TWayToFail::SizeLimit ? std::string("SizeLimit")
                                                                      : std::string("FullTmpfs");
                         });

// Under a file size limit (ulimit -f) a save past it fails and is reported
// like one on a full disk, with its reason, the old file kept, once the
// program's start-up function has run; without it, the limit's signal ends
// the process first. In a process of its own, which runs the start-up
// function alone. (That the program's start runs it is seen by the test of
// the real program, x11_program_test.cpp.)
using FileSizeLimitTest = ShellTest;

TEST_F(FileSizeLimitTest, ASavePastTheLimitIsReportedAndTheProcessGoesOn) {
  const QString store = MottoStoreFileName();
  WriteText(store, MottoLines(3));
  ExpectZeroInOwnProcessWithFolders([&] {
    TolerateFileSizeLimit();
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = 1024;
    CHECK_IN_OWN_PROCESS(setrlimit(RLIMIT_FSIZE, &limit) == 0);
    TMottoLists lists;
    lists.Load(store);
    for (int i = 0; i < 400; ++i) lists[1] << MottoEntry("Motto number " + QString::number(i), "Author");
    CHECK_IN_OWN_PROCESS(!Guarded(nullptr, [&] { lists.Save(store); }));
    CHECK_IN_OWN_PROCESS(Fake.Errors.size() == 1);
    CHECK_IN_OWN_PROCESS(Fake.Errors[0].startsWith("Cannot write the motto file"));
    CHECK_IN_OWN_PROCESS(Fake.Errors[0].endsWith(":\nFile too large"));
    CHECK_IN_OWN_PROCESS(ReadText(store) == QString::fromLatin1(MottoLines(3)));
    return 0;
  });
}

} // namespace
