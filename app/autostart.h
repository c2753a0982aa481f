#pragma once
// Start at log-on: an XDG autostart entry ($XDG_CONFIG_HOME/autostart/
// <program file name>.desktop) that starts the program from its folder.
#include <QString>

// The entry's path; empty when no autostart folder is known.
QString AutostartEntryPath();
// The Exec value that starts Program: the path quoted by the Desktop Entry
// rules (and '%' doubled), with the string escapes of the format applied.
QString DesktopEntryExecValue(const QString &Program);
// The whole entry for Program.
QString DesktopEntryText(const QString &Program);
// Writes the entry for Program to Path in one step, creating the folder when
// missing. Raises EFileError when it cannot be written; an entry already
// there is then left as it was.
void CreateShortcut(const QString &Path, const QString &Program);
// Keeps the entry in line with the tick box: unticked, an existing entry is
// deleted; ticked, a missing entry is created (an existing one is left as it
// is). Nothing happens when Path is empty. Raises EFileError when the entry
// cannot be created or deleted.
void ApplyStartupRule(bool Ticked, const QString &Path, const QString &Program);
