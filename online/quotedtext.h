#pragma once
// Outside text (a reply, a file, a service's words) as a message quotes it.
// Whatever the outside sent, the quote is one short line, so that the
// message that holds it stays the size of a message.
#include <QString>

// The most characters (UTF-16 code units) of a quote, its mark of a cut
// included: a line or two of a message box.
inline constexpr qsizetype MaxQuoteLength = 200;

// The mark that stands for what a quote leaves out.
inline constexpr char16_t QuoteCutMark = u'\u2026'; // "…"

// Text as a message quotes it: each control character, line or paragraph
// separator and mark that changes the direction of the text after it a
// blank, a lone surrogate U+FFFD; a text longer than MaxQuoteLength keeps
// its beginning and its end with QuoteCutMark between them, cut between
// whole characters (never inside a surrogate pair). A text that needs
// neither comes back as it is; so does a quote, quoted again.
QString QuoteOutsideText(const QString &Text);
