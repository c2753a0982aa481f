/*
 * Loads functions from shared libraries beside the executable and builds a bell sink that waits
 * until the first bell to load its library. LoadModuleFunction returns the resolved function, or
 * nullptr with the reason in error. The sink calls it once and keeps whatever sink the library's
 * factory made.
 */
#include "app/modules.h"

#include "clock/dtplanetaryclock.h"

#include <QCoreApplication>
#include <QLibrary>

QFunctionPointer LoadModuleFunction(const QString &file, const char *function, QString &error) {
  // Beside the program.
  const QString path = QCoreApplication::applicationDirPath() + QLatin1Char('/') + file;
  QLibrary library(path);
  // Kept to the end: its objects and handlers live as long as the program.
  library.setLoadHints(QLibrary::PreventUnloadHint);
  if (!library.load()) {
    error = library.errorString();
    return nullptr;
  }
  // A library that loads but lacks the symbol still gives nullptr, and error then names both the
  // file and the function.
  if (const QFunctionPointer f = library.resolve(function)) return f;
  error = QStringLiteral("%1 has no %2.").arg(file, QString::fromLatin1(function));
  return nullptr;
}

namespace {

class TLibraryBellSink final : public orvatide::BellSink {
public:
  void Play(const QString &name) override {
    // The load is tried at most once, even when it fails, so a missing library is reported once
    // and every later bell is silent.
    if (!FTried) {
      FTried = true;
      using TMake = orvatide::BellSink *(*)();
      QString error;
      const auto make = reinterpret_cast<TMake>(
          LoadModuleFunction(QStringLiteral("liborvatide_bells.so"), "OrvatideMakeBellSink", error));
      if (make)
        FSink.reset(make());
      else
        orvatide::ReportClockError(QStringLiteral("The bells could not be loaded: ") + error);
    }
    if (FSink) FSink->Play(name);
  }

private:
  bool FTried = false;
  std::unique_ptr<orvatide::BellSink> FSink;
};

} // namespace

std::unique_ptr<orvatide::BellSink> MakeBellSinkFromLibrary() { return std::make_unique<TLibraryBellSink>(); }
