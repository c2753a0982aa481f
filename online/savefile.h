#pragma once
// Replacing one of the user's files in one step: a reader sees the old file
// or the new one, never a cut one, and a write that fails leaves the old
// file exactly as it was.
//
// QSaveFile keeps small writes in its buffer, and commit() puts the
// temporary file in place even when those buffered bytes could not be
// written (a full disk): every writer of the program commits through
// CommitSaveFile, which flushes first and commits only when every byte
// reached the temporary file.
#include <QByteArray>
#include <QString>

class QSaveFile;

// Commits File (open for writing) when every byte written to it reached its
// temporary file; otherwise cancels it, so that the old file stays. False on
// failure, with the reason in Error.
bool CommitSaveFile(QSaveFile &File, QString &Error);

// Replaces FileName by Bytes in one step, creating its folder when missing.
// Raises EFileError on failure, naming the file as What ("settings file",
// "motto file", ...); the old file is then left as it was.
void SaveFileBytes(const QString &FileName, const QByteArray &Bytes, const QString &What);

// The message of a file that could not be written.
QString FileWriteErrorMessage(const QString &FileName, const QString &What, const QString &Reason);
