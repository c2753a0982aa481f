#include "app/setupchoices.h"

int TDesignSetupChoices::ClockStyleIndex() const { return 2; }
int TDesignSetupChoices::FaceLanguageIndex() const { return 1; }
bool TDesignSetupChoices::StartupChecked() const { return true; }

QStringList ClockStyleItems() {
  return {QStringLiteral("True Midnight/Hindu-arabic numerals"),
          QStringLiteral("True Sunrise/Hindu-arabic numerals"),
          QStringLiteral("True Midnight/Roman numerals"), QStringLiteral("True Sunrise/Roman Numerals")};
}

QStringList FaceLanguageItems() {
  return {QStringLiteral("Latin"), QStringLiteral("English"), QStringLiteral("French"),
          QStringLiteral("German"), QStringLiteral("Spanish")};
}
