/*
 * Reads RTF bytes into a flat model of paragraphs, format runs and a colour table, then builds a
 * QTextDocument from it. TParser walks the bytes once, pushing its group state at each '{' and
 * popping it at '}', so that control words change only the format, alignment and destination of
 * the group they occur in. Characters go to the current destination: text runs, the colour table,
 * or nowhere. The TRtfLimits bounds (bytes, depth, runs, paragraphs, colours) stop the parse with
 * a status, and ParseRtf hands the document over only when the status is Ok. LoadRtfFile reads the
 * file, parses it and builds the target.
 */
#include "app/rtfreader.h"

#include <QFile>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <string_view>

namespace {

// U+FFFD, the Unicode replacement character; it stands for code page bytes without a character and
// for unpaired surrogates.
constexpr char16_t Replacement = 0xFFFD;

// Windows Latin (code page 1252): 0x80 .. 0x9F; 0 where the code page has
// no character.
constexpr char16_t Cp1252High[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                     0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                     0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                     0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Bytes outside 0x80..0x9F keep their own value as the code point; a gap in the table gives
// Replacement.
char16_t FromCp1252(unsigned char byte) {
  if (byte < 0x80 || byte >= 0xA0) return byte;
  const char16_t c = Cp1252High[byte - 0x80];
  return c ? c : Replacement;
}

// Text collects runs into paragraphs, Skip drops everything (only \bin is still honoured),
// ColorTable turns \red, \green, \blue and ';' into colour entries.
enum class TDest { Text, Skip, ColorTable };

// Saved at '{' and restored at '}', so in "{\b bold} plain" the bold ends with its group.
struct TGroupState {
  TRtfCharFormat Format;
  TRtfAlignment Alignment = TRtfAlignment::Left;
  int Uc = 1; // characters that stand in for each \uN
  TDest Dest = TDest::Text;
};

// Destinations whose contents are not text of the document.
bool IsSkippedDestination(std::string_view word) {
  // Words are compared with their letter case; a word longer than 32 letters arrives empty and
  // matches none.
  static constexpr std::string_view skipped[] = {"fonttbl",
                                                 "stylesheet",
                                                 "pict",
                                                 "info",
                                                 "header",
                                                 "headerl",
                                                 "headerr",
                                                 "headerf",
                                                 "footer",
                                                 "footerl",
                                                 "footerr",
                                                 "footerf",
                                                 "footnote",
                                                 "annotation",
                                                 "object",
                                                 "objdata",
                                                 "fldinst",
                                                 "listtable",
                                                 "listoverridetable",
                                                 "revtbl",
                                                 "rsidtbl",
                                                 "generator",
                                                 "xmlnstbl",
                                                 "themedata",
                                                 "colorschememapping",
                                                 "latentstyles",
                                                 "datastore",
                                                 "filetbl",
                                                 "bkmkstart",
                                                 "bkmkend",
                                                 "txe",
                                                 "xe",
                                                 "tc",
                                                 "template",
                                                 "author",
                                                 "operator",
                                                 "title",
                                                 "subject",
                                                 "keywords",
                                                 "comment",
                                                 "doccomm",
                                                 "pn",
                                                 "shp",
                                                 "shpinst",
                                                 "sp",
                                                 "nonshppict",
                                                 "userprops",
                                                 "pgdsctbl",
                                                 "mmathPr",
                                                 "background",
                                                 "ftnsep",
                                                 "ftnsepc",
                                                 "ftncn",
                                                 "aftnsep",
                                                 "aftnsepc",
                                                 "aftncn",
                                                 "atnid",
                                                 "atnauthor",
                                                 "company",
                                                 "category",
                                                 "manager",
                                                 "hlinkbase",
                                                 "docvar",
                                                 "passwordhash",
                                                 "private",
                                                 "nextfile",
                                                 "protusertbl"};
  return std::find(std::begin(skipped), std::end(skipped), word) != std::end(skipped);
}

// Keeps references to the data, the limits and the document, which must outlive it; one Run per
// object.
class TParser {
public:
  TParser(const QByteArray &data, const TRtfLimits &limits, TRtfDocument &doc)
      : FData(data), FLimits(limits), FDoc(doc) {}

  TRtfStatus Run() {
    const qsizetype n = FData.size();
    // The data must begin with exactly "{\rtf"; anything else is NotRtf before a byte is parsed.
    if (!FData.startsWith("{\\rtf")) return TRtfStatus::NotRtf;
    while (FPos < n) {
      // Character and EndParagraph only set FTooLong, so the loop checks it before every step.
      if (FTooLong) return TRtfStatus::TooLong;
      const unsigned char c = static_cast<unsigned char>(FData[FPos]);
      if (c == '{') {
        ++FPos;
        // With MaxDepth 2 the document's group is depth 1, one nested group depth 2, and a third
        // '{' gives TooDeep.
        if (FDepth + 1 > FLimits.MaxDepth) return TRtfStatus::TooDeep;
        FStack.append(FState);
        ++FDepth;
        FSkipChars = 0;
        FStarPending = false;
        FFirstInGroup = true;
        continue;
      }
      if (c == '}') {
        ++FPos;
        FSkipChars = 0;
        FStarPending = false;
        FFirstInGroup = false;
        if (FStack.isEmpty()) break; // an unmatched brace ends the document
        FState = FStack.takeLast();
        --FDepth;
        if (FDepth == 0) break; // the document's own group is closed
        continue;
      }
      if (c == '\\') {
        ++FPos;
        ControlWordOrSymbol();
        FFirstInGroup = false;
        continue;
      }
      ++FPos;
      FFirstInGroup = false;
      // Bare line breaks are only layout in RTF; other control bytes below space are dropped, the
      // tab kept.
      if (c == '\r' || c == '\n') continue;
      if (c == '\t') {
        Character(u'\t');
        continue;
      }
      if (c < 0x20) continue;
      Character(FromCp1252(c));
    }
    // Flushes the last paragraph; it is dropped there when it has no runs.
    EndParagraph(true);
    if (FTooLong) return TRtfStatus::TooLong;
    // Runs only on success, after the last paragraph was added.
    FixSurrogates();
    return TRtfStatus::Ok;
  }

private:
  // FPos is just past the backslash; a non-letter is a control symbol of one character.
  void ControlWordOrSymbol() {
    const qsizetype n = FData.size();
    if (FPos >= n) return;
    const char symbol = FData[FPos];
    if (!IsLetter(symbol)) {
      ++FPos;
      // Only \* sets the flag, and any other control symbol clears it.
      FStarPending = symbol == '*';
      Symbol(symbol);
      return;
    }
    const qsizetype start = FPos;
    while (FPos < n && IsLetter(FData[FPos])) ++FPos;
    // A word longer than any the format has is nobody's word.
    const qsizetype length = FPos - start;
    const std::string_view word =
        length <= 32 ? std::string_view(FData.constData() + start, size_t(length)) : std::string_view();
    bool hasParam = false;
    long long param = 0;
    bool negative = false;
    // A '-' counts as a sign only when a digit follows it.
    if (FPos < n && FData[FPos] == '-' && FPos + 1 < n && IsDigit(FData[FPos + 1])) {
      negative = true;
      ++FPos;
    }
    while (FPos < n && IsDigit(FData[FPos])) {
      hasParam = true;
      // Digits go on being read once the value reaches this bound but no longer add to it, so a
      // long parameter cannot overflow.
      if (param < 100000000000LL) param = param * 10 + (FData[FPos] - '0');
      ++FPos;
    }
    if (negative) param = -param;
    // One space after a control word is its delimiter and is consumed with it.
    if (FPos < n && FData[FPos] == ' ') ++FPos;
    // Captured before Word so that a \* applies only to the word right after it.
    const bool star = FStarPending;
    const bool first = FFirstInGroup;
    FStarPending = false;
    Word(word, hasParam, param, star, first);
  }

  static bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
  static bool IsDigit(char c) { return c >= '0' && c <= '9'; }
  // Clamps in long long before narrowing, so a huge parameter cannot wrap.
  static int Clamp(long long v, int lo, int hi) { return int(std::clamp<long long>(v, lo, hi)); }

  void Symbol(char c) {
    switch (c) {
      case '\\':
      case '{':
      case '}':
        Character(char16_t(c));
        break;
      // \'hh needs two hex digits: "\'e9" gives byte 0xE9, while "\'4" consumes the '4' and gives
      // nothing.
      case '\'': {
        const qsizetype n = FData.size();
        int value = 0, digits = 0;
        while (digits < 2 && FPos < n) {
          const int d = HexDigit(FData[FPos]);
          if (d < 0) break;
          value = value * 16 + d;
          ++digits;
          ++FPos;
        }
        if (digits == 2) Character(FromCp1252(static_cast<unsigned char>(value)));
        break;
      }
      case '~':
        Character(u'\u00A0');
        break;
      case '_':
        Character(u'\u2011');
        break;
      case '\r':
      case '\n':
        if (Skipping()) break;
        if (FState.Dest == TDest::Text) EndParagraph(false);
        break;
      default:
        break; // \- optional hyphen, \* (noted above), \: and others
    }
  }

  static int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  }

  // A fallback character after \uN is being passed over.
  bool Skipping() {
    if (FSkipChars <= 0) return false;
    --FSkipChars;
    return true;
  }

  void Word(std::string_view w, bool hasParam, long long param, bool star, bool firstInGroup) {
    // Checked before the destination, so binary data is jumped in every destination; the count is
    // bounded by the data size, and a missing or non-positive one skips nothing.
    if (w == "bin") {
      // Raw bytes follow; never read as text.
      const qsizetype count = hasParam && param > 0 ? qsizetype(std::min<long long>(param, FData.size())) : 0;
      FPos = std::min(FData.size(), FPos + count);
      return;
    }
    if (FState.Dest == TDest::Skip) return;
    // A destination opens its group; one marked \* that is unknown is skipped.
    if (firstInGroup || star) {
      if (w == "colortbl" && !star) {
        FState.Dest = TDest::ColorTable;
        FColor = TRtfColor();
        return;
      }
      if (star || IsSkippedDestination(w)) {
        FState.Dest = TDest::Skip;
        return;
      }
    }
    // A component not given keeps its default; an entry with none stays Auto, and a ';' ends each
    // entry.
    if (FState.Dest == TDest::ColorTable) {
      const int v = Clamp(param, 0, 255);
      if (w == "red") {
        FColor.Auto = false;
        FColor.Red = v;
      } else if (w == "green") {
        FColor.Auto = false;
        FColor.Green = v;
      } else if (w == "blue") {
        FColor.Auto = false;
        FColor.Blue = v;
      }
      return;
    }
    if (w == "u") {
      const long long v = param < 0 ? param + 65536 : param;
      if (v >= 0 && v <= 0xFFFF) Character(char16_t(v), true);
      FSkipChars = FState.Uc;
      return;
    }
    // Every control word from here on, formatting included, counts as one fallback character.
    if (Skipping()) return;
    TRtfCharFormat &f = FState.Format;
    // No parameter, or a nonzero one, turns a toggle on: \b sets bold, \b0 clears it.
    const bool on = !hasParam || param != 0;
    if (w == "par" || w == "sect" || w == "page")
      EndParagraph(false);
    else if (w == "line")
      Character(u'\u2028');
    else if (w == "tab")
      Character(u'\t');
    else if (w == "emdash")
      Character(u'\u2014');
    else if (w == "endash")
      Character(u'\u2013');
    else if (w == "emspace")
      Character(u'\u2003');
    else if (w == "enspace")
      Character(u'\u2002');
    else if (w == "qmspace")
      Character(u'\u2005');
    else if (w == "bullet")
      Character(u'\u2022');
    else if (w == "lquote")
      Character(u'\u2018');
    else if (w == "rquote")
      Character(u'\u2019');
    else if (w == "ldblquote")
      Character(u'\u201C');
    else if (w == "rdblquote")
      Character(u'\u201D');
    else if (w == "b")
      f.Bold = on;
    else if (w == "i")
      f.Italic = on;
    else if (w == "ul" || w == "uld" || w == "uldb" || w == "uldash" || w == "ulth" || w == "ulw" ||
             w == "ulwave")
      f.Underline = on;
    else if (w == "ulnone")
      f.Underline = false;
    else if (w == "fs")
      f.HalfPoints = hasParam && param > 0 ? Clamp(param, 2, 800) : 24;
    else if (w == "cf")
      f.Color = Clamp(param, 0, 1 << 20);
    else if (w == "plain")
      f = TRtfCharFormat();
    else if (w == "pard")
      FState.Alignment = TRtfAlignment::Left;
    else if (w == "ql")
      FState.Alignment = TRtfAlignment::Left;
    else if (w == "qc")
      FState.Alignment = TRtfAlignment::Center;
    else if (w == "qr")
      FState.Alignment = TRtfAlignment::Right;
    else if (w == "qj")
      FState.Alignment = TRtfAlignment::Justify;
    else if (w == "uc")
      FState.Uc = Clamp(param, 0, 255);
  }

  void Character(char16_t c, bool fromUnicode = false) {
    if (!fromUnicode && Skipping()) return;
    switch (FState.Dest) {
      case TDest::Skip:
        return;
      case TDest::ColorTable:
        if (c == u';') {
          // Entries past MaxColors are dropped, though each ';' still starts a fresh entry.
          if (FDoc.Colors.size() < FLimits.MaxColors) FDoc.Colors.append(FColor);
          FColor = TRtfColor();
        }
        return;
      case TDest::Text:
        break;
    }
    // Characters that would break the document's structure.
    if (c == u'\u2029') {
      EndParagraph(false);
      return;
    }
    // Drops C0 controls but tab, DEL and C1 controls, the object replacement character and the
    // listed noncharacters.
    if ((c < 0x20 && c != u'\t') || (c >= 0x7F && c < 0xA0) || c == 0xFFFC || c == 0xFDD0 || c == 0xFDD1 ||
        c == 0xFFFE || c == 0xFFFF)
      return;
    // Characters join the last run while the format is unchanged; FRuns counts runs across all
    // paragraphs and exceeding MaxRuns sets FTooLong.
    if (FParagraph.Runs.isEmpty() || !(FParagraph.Runs.last().Format == FState.Format)) {
      if (++FRuns > FLimits.MaxRuns) {
        FTooLong = true;
        return;
      }
      FParagraph.Runs.append(TRtfRun{QString(), FState.Format});
    }
    FParagraph.Runs.last().Text.append(QChar(c));
  }

  // The paragraph takes the alignment in force at its end, not at its start.
  void EndParagraph(bool atEnd) {
    FParagraph.Alignment = FState.Alignment;
    // The file's last paragraph mark closes the last paragraph; nothing follows it.
    if (atEnd && FParagraph.Runs.isEmpty()) return;
    // An empty paragraph from \par is kept as a blank line and counts towards MaxParagraphs.
    if (FDoc.Paragraphs.size() >= FLimits.MaxParagraphs) {
      FTooLong = true;
      return;
    }
    FDoc.Paragraphs.append(FParagraph);
    FParagraph = TRtfParagraph();
  }

  // A surrogate without its partner becomes U+FFFD, so that the text is
  // well-formed UTF-16 (pairs may span runs).
  void FixSurrogates() {
    for (TRtfParagraph &p : FDoc.Paragraphs) {
      QChar *pendingHigh = nullptr;
      for (TRtfRun &r : p.Runs) {
        for (qsizetype i = 0; i < r.Text.size(); ++i) {
          QChar &ch = r.Text[i];
          if (ch.isHighSurrogate()) {
            // A high surrogate followed by another high one loses its chance of a partner.
            if (pendingHigh) *pendingHigh = QChar(Replacement);
            pendingHigh = &ch;
          } else if (ch.isLowSurrogate()) {
            if (pendingHigh)
              pendingHigh = nullptr;
            else
              ch = QChar(Replacement);
          } else if (pendingHigh) {
            *pendingHigh = QChar(Replacement);
            pendingHigh = nullptr;
          }
        }
      }
      // Pairs never span paragraphs: a high surrogate left at a paragraph's end is replaced.
      if (pendingHigh) *pendingHigh = QChar(Replacement);
    }
  }

  const QByteArray &FData;
  const TRtfLimits &FLimits;
  TRtfDocument &FDoc;
  qsizetype FPos = 0;
  int FDepth = 0;
  QList<TGroupState> FStack;
  TGroupState FState;
  TRtfParagraph FParagraph;
  TRtfColor FColor;
  int FSkipChars = 0;
  int FRuns = 0;
  bool FTooLong = false;
  bool FStarPending = false;
  // True from a '{' until the next token, which is how Word knows a destination word.
  bool FFirstInGroup = false;
};

} // namespace

QString TRtfParagraph::Text() const {
  QString text;
  for (const TRtfRun &r : Runs) text += r.Text;
  return text;
}

// Paragraphs are joined by U+2029, with none before the first or after the last.
QString TRtfDocument::Text() const {
  QString text;
  for (qsizetype i = 0; i < Paragraphs.size(); ++i) {
    if (i > 0) text += QChar(QChar::ParagraphSeparator);
    text += Paragraphs[i].Text();
  }
  return text;
}

// The caller's document is cleared first, so on any failure it is empty; parsing goes into a local
// document.
TRtfStatus ParseRtf(const QByteArray &Data, TRtfDocument &Document, const TRtfLimits &Limits) {
  Document = TRtfDocument();
  if (Data.size() > Limits.MaxBytes) return TRtfStatus::TooLarge;
  TRtfDocument read;
  const TRtfStatus status = TParser(Data, Limits, read).Run();
  if (status == TRtfStatus::Ok) Document = std::move(read);
  return status;
}

// The cleared document already holds one block; the first paragraph takes its format and each
// later one inserts a block.
void BuildRtfDocument(const TRtfDocument &Document, QTextDocument &Target) {
  Target.clear();
  QTextCursor cursor(&Target);
  cursor.beginEditBlock();
  for (qsizetype i = 0; i < Document.Paragraphs.size(); ++i) {
    const TRtfParagraph &p = Document.Paragraphs[i];
    QTextBlockFormat block;
    switch (p.Alignment) {
      case TRtfAlignment::Left:
        block.setAlignment(Qt::AlignLeft);
        break;
      case TRtfAlignment::Center:
        block.setAlignment(Qt::AlignHCenter);
        break;
      case TRtfAlignment::Right:
        block.setAlignment(Qt::AlignRight);
        break;
      case TRtfAlignment::Justify:
        block.setAlignment(Qt::AlignJustify);
        break;
    }
    if (i == 0)
      cursor.setBlockFormat(block);
    else
      cursor.insertBlock(block);
    for (const TRtfRun &r : p.Runs) {
      QTextCharFormat f;
      f.setFontWeight(r.Format.Bold ? QFont::Bold : QFont::Normal);
      f.setFontItalic(r.Format.Italic);
      f.setFontUnderline(r.Format.Underline);
      // Half-points to points: \fs24 gives 12.0.
      f.setFontPointSize(r.Format.HalfPoints / 2.0);
      // Index 0 and indexes past the table keep the default foreground, as does an Auto entry.
      if (r.Format.Color > 0 && r.Format.Color < Document.Colors.size()) {
        const TRtfColor &c = Document.Colors[r.Format.Color];
        if (!c.Auto) f.setForeground(QColor(c.Red, c.Green, c.Blue));
      }
      cursor.insertText(r.Text, f);
    }
  }
  cursor.endEditBlock();
}

// Target is changed only when parsing succeeds.
TRtfStatus LoadRtfFile(const QString &FileName, QTextDocument &Target, const TRtfLimits &Limits) {
  QByteArray data;
  {
    QFile file(FileName);
    if (!file.open(QIODevice::ReadOnly)) return TRtfStatus::Unreadable;
    // A sequential device has no known size: reading at most MaxBytes + 1 bytes lets ParseRtf's
    // size check still catch a device that is too large.
    if (!file.isSequential() && file.size() > Limits.MaxBytes) return TRtfStatus::TooLarge;
    data = file.read(Limits.MaxBytes + 1);
    // A read error counts as Unreadable even when some bytes arrived.
    if (file.error() != QFileDevice::NoError) return TRtfStatus::Unreadable;
  } // closed here, whatever follows
  TRtfDocument document;
  const TRtfStatus status = ParseRtf(data, document, Limits);
  if (status == TRtfStatus::Ok) BuildRtfDocument(document, Target);
  return status;
}
