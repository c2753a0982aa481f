/*
 * Gives each shell test its own environment. SetUp points the XDG data and config homes at the
 * test's temporary folders, fixes the locale and swaps in the recorded services, which TearDown
 * puts back. main runs every test under one application. The own-process helpers run a body in a
 * child and clear both folders there.
 */
#include "testsupport.h"

#include "app/persistentform.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

void ShellTest::SetUp() {
  ASSERT_TRUE(FData.isValid() && FConfig.isValid());
  qputenv("XDG_DATA_HOME", QFile::encodeName(FData.path()));
  qputenv("XDG_CONFIG_HOME", QFile::encodeName(FConfig.path()));
  QLocale::setDefault(QLocale(QStringLiteral("en_US")));
  // The services in place before are kept so TearDown can restore them.
  FPrevious = SetServices(&Fake);
}

void ShellTest::TearDown() {
  SetServices(FPrevious);
  // A test that changed the default locale must not pass it on to the next test.
  QLocale::setDefault(QLocale(QStringLiteral("en_US")));
}

QString ShellTest::SettingsDir() const {
  return FData.path() + QLatin1Char('/') + ProgramFileBaseName() + "/Data";
}

QString ShellTest::ReadText(const QString &fileName) {
  QFile f(fileName);
  // A missing or unreadable file reads as an empty string, just as an empty file does.
  if (!f.open(QIODevice::ReadOnly)) return QString();
  return QString::fromUtf8(f.readAll());
}

void ShellTest::WriteText(const QString &fileName, const QByteArray &bytes) {
  // Parent folders are made first, so a file can be written into a folder that does not exist yet.
  QDir().mkpath(QFileInfo(fileName).absolutePath());
  QFile f(fileName);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  ASSERT_EQ(f.write(bytes), bytes.size());
}

int main(int argc, char **argv) {
  // Listing and running the tests needs no display.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Orvatide"));
  // Closing a test's last window must not end the application that every test shares.
  QApplication::setQuitOnLastWindowClosed(false);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}

void ShellTest::ExpectZeroInOwnProcessWithFolders(const std::function<int()> &Body) {
  ExpectZeroInOwnProcess([&] {
    const int failed = Body();
    // The child's _exit would leave the test's folders behind.
    QDir(DataHome()).removeRecursively();
    QDir(ConfigHome()).removeRecursively();
    return failed;
  });
}

void ShellTest::ExpectChecksInOwnProcessWithFolders(const std::function<void(TOwnProcessChecks &)> &Body) {
  ExpectChecksInOwnProcess([&](TOwnProcessChecks &Checks) {
    Body(Checks);
    // As in the function above, this clears the folders the child's exit would leave behind.
    QDir(DataHome()).removeRecursively();
    QDir(ConfigHome()).removeRecursively();
  });
}
