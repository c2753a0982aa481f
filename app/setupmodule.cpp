// The entry of the setup library for the program that loads it by name.
#include "app/deferredsetup.h"
#include "app/onlineservices.h"
#include "app/setupform.h"

extern "C" Q_DECL_EXPORT TSetupWindowParts OrvatideMakeSetupWindow(TMainForm *Main) {
  // The place lookup's notices and errors go through the program's message
  // helpers, and it uses the key of the settings file as it is now.
  RouteOnlineMessages();
  LoadMapApiKey();
  auto *window = new TSetupForm(Main);
  return {window, window};
}
