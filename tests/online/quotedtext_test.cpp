// Outside text as messages quote it: one short line, cut between whole
// characters and marked where it was cut.
#include "online/quotedtext.h"

#include <gtest/gtest.h>
#include <QString>

// Each case gives a text and the exact quote expected; the bound on a quote is 200 UTF-16 units,
// ellipsis included.
TEST(QuotedText, AQuoteIsOneShortLineOfWholeCharacters) {
  const QString A(1, QLatin1Char('a'));
  const QString B(1, QLatin1Char('b'));
  const QString Face = QString::fromUtf8("\xF0\x9F\x98\x80"); // a surrogate pair
  // The mark put where the middle of a long text was cut.
  const QString Cut(1, QChar(u'\u2026'));
  // What each lone surrogate becomes, so that the quote stays valid UTF-16.
  const QString Lone(1, QChar::ReplacementCharacter);
  struct TCase {
    const char *Name;
    QString Text;
    QString Quote;
  };
  // A text over the bound keeps its first 100 units and its last 99 around the ellipsis, 200 in
  // all. A pair that would straddle either cut is dropped whole: 99 'a' plus a two-unit pair would
  // make 101, so the head keeps 99 units; a 99-unit tail would begin inside the pair, so only 98
  // 'b' remain.
  const TCase Cases[] = {
      {"short", QStringLiteral("Encoding UTF-7 is unsupported"),
       QStringLiteral("Encoding UTF-7 is unsupported")},
      {"empty", QString(), QString()},
      {"line breaks and other control characters",
       QStringLiteral("a\nb\r\nc\td\x7f"
                      "e\u0085f\u0000g"),
       QStringLiteral("a b  c d e f g")},
      {"line and paragraph separators", QStringLiteral("a\u2028b\u2029c"), QStringLiteral("a b c")},
      {"marks that turn the text after them", QStringLiteral("a\u202Eb\u2067c\u2069d"),
       QStringLiteral("a b c d")},
      {"lone surrogates", QString(1, QChar(0xD800)) + A + QString(1, QChar(0xDC00)), Lone + A + Lone},
      {"a pair kept", A + Face + B, A + Face + B},
      {"exactly the bound", A.repeated(200), A.repeated(200)},
      {"one over the bound", A.repeated(201), A.repeated(100) + Cut + A.repeated(99)},
      {"a megabyte", A.repeated(1 << 20) + B, A.repeated(100) + Cut + A.repeated(98) + B},
      {"a pair across the beginning's cut", A.repeated(99) + Face + B.repeated(200),
       A.repeated(99) + Cut + B.repeated(99)},
      {"a pair that ends the beginning", A.repeated(98) + Face + B.repeated(200),
       A.repeated(98) + Face + Cut + B.repeated(99)},
      {"a pair across the end's cut", A.repeated(300) + Face + B.repeated(98),
       A.repeated(100) + Cut + B.repeated(98)},
      {"a pair that begins the end", A.repeated(300) + Face + B.repeated(97),
       A.repeated(100) + Cut + Face + B.repeated(97)},
      {"line breaks in both pieces of a long text", QStringLiteral("\n").repeated(5000),
       QStringLiteral(" ").repeated(100) + Cut + QStringLiteral(" ").repeated(99)},
  };
  for (const TCase &Case : Cases) {
    SCOPED_TRACE(Case.Name);
    const QString Quote = QuoteOutsideText(Case.Text);
    EXPECT_EQ(Quote, Case.Quote);
    // Holds for every case, as a second check beside the exact comparison.
    EXPECT_LE(Quote.size(), 200);
    EXPECT_TRUE(Quote.isValidUtf16());
    // A quote needs no more quoting.
    EXPECT_EQ(QuoteOutsideText(Quote), Quote);
  }
}
