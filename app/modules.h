#pragma once
// The parts of the program that are loaded when first needed (the setup
// window, the bells), from the program's own folder.
#include "clock/bellsink.h"

#include <QString>
#include <QtGlobal>

#include <memory>

// The function of that name in the library file (for example
// "liborvatide_setup.so"), loaded once and kept to the end; nullptr, with
// the reason in error, when the library or the function cannot be found.
QFunctionPointer LoadModuleFunction(const QString &file, const char *function, QString &error);

// A bell sink that loads the bells library (liborvatide_bells.so) at the
// first bell and rings through it; a library that cannot be loaded is
// reported once through the clock's error sink, and the bells stay silent.
std::unique_ptr<orvatide::BellSink> MakeBellSinkFromLibrary();
