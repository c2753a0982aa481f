#include "online/quotedtext.h"

namespace {

// Whether a character would break the quote's line or turn the text that
// follows it around.
bool IsBreaking(char16_t C) {
  const QChar Char(C);
  if (Char.category() == QChar::Other_Control) return true;
  if (C == u'\u2028' || C == u'\u2029') return true; // line and paragraph separators
  return (C >= u'\u202A' && C <= u'\u202E') || (C >= u'\u2066' && C <= u'\u2069');
}

// The piece with each breaking character a blank and each lone surrogate
// U+FFFD.
void Clean(QString &Piece) {
  const qsizetype Size = Piece.size();
  for (qsizetype I = 0; I < Size; ++I) {
    const QChar C = Piece.at(I);
    if (C.isHighSurrogate() && I + 1 < Size && Piece.at(I + 1).isLowSurrogate()) {
      ++I;
    } else if (C.isSurrogate()) {
      Piece[I] = QChar::ReplacementCharacter;
    } else if (IsBreaking(C.unicode())) {
      Piece[I] = QLatin1Char(' ');
    }
  }
}

} // namespace

QString QuoteOutsideText(const QString &Text) {
  if (Text.size() <= MaxQuoteLength) {
    QString Quote = Text;
    Clean(Quote);
    return Quote;
  }
  // The beginning gets the larger half; neither end splits a surrogate pair.
  constexpr qsizetype Kept = MaxQuoteLength - 1;
  constexpr qsizetype TailSize = Kept / 2;
  constexpr qsizetype HeadSize = Kept - TailSize;
  QString Head = Text.left(HeadSize);
  if (Head.back().isHighSurrogate() && Text.at(HeadSize).isLowSurrogate()) Head.chop(1);
  QString Tail = Text.right(TailSize);
  if (Tail.front().isLowSurrogate() && Text.at(Text.size() - TailSize - 1).isHighSurrogate())
    Tail.remove(0, 1);
  Clean(Head);
  Clean(Tail);
  return Head + QChar(QuoteCutMark) + Tail;
}
