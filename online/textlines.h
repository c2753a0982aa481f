#pragma once
// Lines of the user's text files, kept as their bytes.
//
// A file is split at CR LF, LF and CR; each line keeps its own bytes and its
// own line end, so a line that nobody changes is written back exactly as it
// was read. A line is shown as UTF-8 when it is valid UTF-8 and as Latin-1
// otherwise, one line at a time: one line of an older 8-bit program in a
// UTF-8 file does not change how the other lines read.
#include <QByteArray>
#include <QList>
#include <QString>

struct TTextLine {
  QByteArray Bytes;  // without the line end
  QByteArray Ending; // "\r\n", "\n", "\r", or empty for a last line without one
};

// The lines of a file's bytes. A final line end gives no empty line after it.
QList<TTextLine> SplitTextLines(const QByteArray &Bytes);

// The text of a line's bytes: UTF-8 when they are valid UTF-8, else Latin-1.
// A byte order mark is kept as the character U+FEFF: the caller removes the
// one that starts a file.
QString DecodeTextLine(const QByteArray &Bytes);
