/*
 * Connects the online services to the program's message helpers and gives the place lookup the map
 * API key from the settings file.
 */
#include "app/onlineservices.h"

#include "app/persistentform.h"
#include "app/services.h"
#include "online/geoservices.h"
#include "online/onlinemessages.h"

void RouteOnlineMessages() {
  SetOnlineMessageSink([](QWidget *Parent, TOnlineMessageKind Kind, const QString &Text) {
    if (Kind == TOnlineMessageKind::Error)
      ReportError(Parent, Text);
    else
      Services().ShowMessage(Parent, Text);
  });
}

void UnrouteOnlineMessages() { SetOnlineMessageSink({}); }

void LoadMapApiKey() {
  // Starts from the current defaults, so only the key changes.
  TGeoServiceConfig Config = DefaultGeoServiceConfig();
  Config.ApiKey = ReadMapApiKey(SettingsFileName());
  SetDefaultGeoServiceConfig(Config);
}
