/*
 * Splits a file's bytes into lines that each keep their own line end, and decodes one line's bytes
 * as UTF-8 or else Latin-1.
 */
#include "online/textlines.h"

#include <QStringDecoder>

QList<TTextLine> SplitTextLines(const QByteArray &Bytes) {
  QList<TTextLine> lines;
  const qsizetype n = Bytes.size();
  qsizetype start = 0;
  for (qsizetype i = 0; i < n; ++i) {
    const char c = Bytes[i];
    if (c != '\r' && c != '\n') continue;
    // CR LF counts as one two-byte ending, so "a\r\nb" gives "a" with "\r\n", then "b" with no
    // ending.
    const qsizetype endLength = c == '\r' && i + 1 < n && Bytes[i + 1] == '\n' ? 2 : 1;
    lines.append({Bytes.mid(start, i - start), Bytes.mid(i, endLength)});
    i += endLength - 1;
    start = i + 1;
  }
  if (start < n) lines.append({Bytes.mid(start), QByteArray()});
  return lines;
}

QString DecodeTextLine(const QByteArray &Bytes) {
  // A byte order mark inside a file is a character like any other.
  QStringDecoder utf8(QStringDecoder::Utf8,
                      QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
  QString text = utf8.decode(Bytes);
  // Any invalid UTF-8 sequence turns the whole line to Latin-1, which maps each byte to one
  // character.
  if (utf8.hasError()) return QString::fromLatin1(Bytes);
  return text;
}
