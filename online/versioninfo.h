// The program's own version information, compiled in by the build.
#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <array>

// The names read from the version block, in the order of the list that
// GetVersionInfo returns.
inline constexpr std::array<const char *, 4> VersionKeys = {"FileVersion", "LegalCopyright", "ProductName",
                                                            "ProductVersion"};

// A version block: name -> value. Names outside VersionKeys are ignored.
using TVersionBlock = QHash<QString, QString>;

// The block compiled into this program.
const TVersionBlock &ProgramVersionBlock();

// The version-information list: for each of VersionKeys present in the
// block, in that order, one line "Name:Value".
QStringList GetVersionInfo();
QStringList GetVersionInfo(const TVersionBlock &Block);

// The value of the first line of the list whose name (the text before the
// first ':') equals Name, letter case ignored; empty when there is none.
QString VersionInfoValue(const QStringList &Info, const QString &Name);
