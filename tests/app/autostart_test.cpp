// The start-at-log-on entry: the rule's four cases, where it goes and how
// its Exec line is quoted.
#include "app/autostart.h"
#include "app/persistentform.h"
#include "testsupport.h"

#include <QDir>
#include <QFileInfo>

namespace {

class AutostartTest : public ShellTest {};

TEST_F(AutostartTest, TheRuleFollowsTheTickBox) {
  const QString path = AutostartEntryPath();
  EXPECT_EQ(path, ConfigHome() + "/autostart/" + ProgramFileBaseName() + ".desktop");
  const QString program = "/opt/orvatide/orvatide";
  struct Case {
    bool ticked, existsBefore, existsAfter, ownContent;
  } cases[] = {
      {false, true, false, false}, // unticked: an existing entry is deleted
      {false, false, false, false},
      {true, false, true, true}, // ticked: a missing one is created (folder too)
      {true, true, true, false}, // ticked: an existing one is left as it is
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << "ticked " << c.ticked << ", exists " << c.existsBefore);
    QDir(ConfigHome() + "/autostart").removeRecursively();
    if (c.existsBefore) WriteText(path, "older entry");
    ApplyStartupRule(c.ticked, path, program);
    EXPECT_EQ(QFileInfo::exists(path), c.existsAfter);
    if (c.existsAfter) {
      EXPECT_EQ(ReadText(path) == DesktopEntryText(program), c.ownContent);
    }
  }
  // No autostart folder known: nothing is written or deleted.
  ApplyStartupRule(true, QString(), program);
  ApplyStartupRule(false, QString(), program);
  EXPECT_TRUE(QFileInfo::exists(path));
}

TEST_F(AutostartTest, TheEntryStartsTheProgramFromItsFolder) {
  const QString text = DesktopEntryText("/opt/my clock/orvatide");
  EXPECT_TRUE(text.startsWith("[Desktop Entry]\nType=Application\n"));
  EXPECT_TRUE(text.contains("\nExec=\"/opt/my clock/orvatide\"\n"));
  EXPECT_TRUE(text.contains("\nPath=/opt/my clock\n"));
  EXPECT_TRUE(text.contains("\nName=Orvatide\n"));
}

TEST_F(AutostartTest, ExecQuotingFollowsTheDesktopEntryRules) {
  struct Case {
    const char *program, *exec;
  } cases[] = {
      {"/usr/bin/orvatide", R"("/usr/bin/orvatide")"},
      {"/opt/a b/orvatide", R"("/opt/a b/orvatide")"},
      {"/opt/say\"hi\"/o", R"("/opt/say\\"hi\\"/o")"},
      {"/opt/$HOME/o", R"("/opt/\\$HOME/o")"},
      {"/opt/`x`/o", R"("/opt/\\`x\\`/o")"},
      {"/opt/back\\slash/o", R"("/opt/back\\\\slash/o")"},
      {"/opt/100%/o", R"("/opt/100%%/o")"},
      {"/opt/line\nbreak/o", R"("/opt/line\nbreak/o")"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(DesktopEntryExecValue(QString::fromUtf8(c.program)), c.exec) << c.program;
}

} // namespace
