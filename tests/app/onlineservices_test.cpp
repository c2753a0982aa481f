// The online services hooked into the program: their messages reach the
// program's message helpers and the map API key comes from the settings file.
#include "app/onlineservices.h"
#include "app/persistentform.h"
#include "online/geoservices.h"
#include "online/onlinemessages.h"
#include "testsupport.h"

namespace {

class OnlineServices : public ShellTest {
protected:
  void SetUp() override {
    ShellTest::SetUp();
    FConfig = DefaultGeoServiceConfig();
  }
  void TearDown() override {
    SetDefaultGeoServiceConfig(FConfig);
    UnrouteOnlineMessages();
    ShellTest::TearDown();
  }

private:
  TGeoServiceConfig FConfig;
};

} // namespace

TEST_F(OnlineServices, NoticesAndErrorsReachTheMessageHelpers) {
  RouteOnlineMessages();
  ShowOnlineMessage(nullptr, TOnlineMessageKind::Notice, QStringLiteral("Location Not Found: No results"));
  ShowOnlineMessage(nullptr, TOnlineMessageKind::Error,
                    QStringLiteral("The map service did not answer in time."));
  EXPECT_EQ(Fake.Messages, QStringList{QStringLiteral("Location Not Found: No results")});
  EXPECT_EQ(Fake.Errors, QStringList{QStringLiteral("The map service did not answer in time.")});
}

TEST_F(OnlineServices, ApiKeyFromTheProgramsSectionOfTheSettingsFile) {
  LoadMapApiKey();
  EXPECT_EQ(DefaultGeoServiceConfig().ApiKey, QString()); // no settings file yet

  WriteText(SettingsFolderFile(ApplicationTitle() + QStringLiteral(".dat")),
            "[MainForm]\nMapApiKey=not this one\n[Orvatide]\nMapApiKey=AIzaTestKey\n");
  LoadMapApiKey();
  EXPECT_EQ(DefaultGeoServiceConfig().ApiKey, QStringLiteral("AIzaTestKey"));
  EXPECT_EQ(DefaultGeoServiceConfig().ProbeTimeoutMs, 5000); // the rest as it was
}
