#include "app/setupchoices.h"

int TDesignSetupChoices::ClockStyleIndex() const { return 2; }
int TDesignSetupChoices::FaceLanguageIndex() const { return 1; }
bool TDesignSetupChoices::StartupChecked() const { return true; }
