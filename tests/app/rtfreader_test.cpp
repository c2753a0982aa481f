// The help page's rich-text reader: what it keeps of a document, what it
// skips, and the files it refuses.
#include "app/rtfreader.h"
#include "testsupport.h"

#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace {

// Parses the source under the given limits. A status other than the expected one fails the test,
// with the source in the message. The document is still returned, so a caller can check what a
// refused parse kept.
TRtfDocument Parse(const QByteArray &rtf, TRtfStatus expected = TRtfStatus::Ok,
                   const TRtfLimits &limits = {}) {
  TRtfDocument doc;
  EXPECT_EQ(ParseRtf(rtf, doc, limits), expected) << rtf.constData();
  return doc;
}

// The text with paragraphs joined by '|'.
QString Text(const TRtfDocument &doc) {
  // Text() separates paragraphs with U+2029, and '|' makes the expected strings readable: the
  // paragraphs "one" and "two" give "one|two".
  QString t = doc.Text();
  t.replace(QChar(QChar::ParagraphSeparator), QLatin1Char('|'));
  return t;
}

TEST(RtfReader, TextOfSmallDocuments) {
  const struct {
    const char *rtf;
    const char16_t *text;
  } cases[] = {
      {"{\\rtf1 Hello}", u"Hello"},
      {"{\\rtf1 one\\par two\\par}", u"one|two"},
      {"{\\rtf1 one\\par\\par two}", u"one||two"},
      {"{\\rtf1\r\n a\r\nb}", u" ab"},
      {"{\\rtf1 \\\\ \\{ \\}}", u"\\ { }"},
      {"{\\rtf1 caf\\'e9 \\'80 \\'9f}", u"caf\u00e9 \u20ac \u0178"},
      {"{\\rtf1\\uc1 \\u8364? \\u-3?x}", u"\u20ac \ufffdx"},
      {"{\\rtf1\\uc2 \\u233\\'65\\'65 x}", u"\u00e9 x"},
      {"{\\rtf1\\uc0 \\u233 x}", u"\u00e9x"},
      {"{\\rtf1 \\u-10179?\\u-8704?}", u"\U0001F600"},
      {"{\\rtf1 a\\line b\\tab c\\~d\\emdash e}", u"a\u2028b\tc\u00a0d\u2014e"},
      {"{\\rtf1{\\fonttbl{\\f0\\fswiss Arial;}{\\f1 Times;}}{\\stylesheet{\\s0 Normal;}}Text}", u"Text"},
      {"{\\rtf1{\\info{\\title T}{\\author A}}{\\*\\generator W;}{\\*\\unknown x}Body}", u"Body"},
      {"{\\rtf1 a{\\pict\\pngblip 89504e47}b}", u"ab"},
      {"{\\rtf1 a{\\pict\\bin3 }}}}b}", u"ab"},
      {"{\\rtf1{\\field{\\*\\fldinst HYPERLINK x}{\\fldrslt link}}}", u"link"},
      {"{\\rtf1\\uc0 a\\u8233 b\\u0 \\'07c}", u"a|bc"},
  };
  // Each failure is tagged with its source, so the failing case is named.
  for (const auto &c : cases) EXPECT_EQ(Text(Parse(c.rtf)), QString::fromUtf16(c.text)) << c.rtf;
}

TEST(RtfReader, FormatsAndColours) {
  // The table's empty first entry is the automatic colour. \pard resets only the paragraph, so the
  // body keeps \fs32 from the title. \plain resets the run to colour 0 and 24 half-points.
  const TRtfDocument doc = Parse(
      "{\\rtf1{\\colortbl;\\red255\\green0\\blue0;\\red0\\green0\\blue128;}"
      "\\qc\\b\\fs32 Title\\b0\\par\\pard plain {\\i it}{\\ul ul}\\ulnone "
      "{\\cf1 red}{\\cf2\\plain back}{\\cf9 none}\\par}");
  ASSERT_EQ(doc.Colors.size(), 3);
  EXPECT_TRUE(doc.Colors[0].Auto);
  EXPECT_FALSE(doc.Colors[1].Auto);
  EXPECT_EQ(doc.Colors[1].Red, 255);
  EXPECT_EQ(doc.Colors[2].Blue, 128);
  ASSERT_EQ(doc.Paragraphs.size(), 2);
  const TRtfParagraph &title = doc.Paragraphs[0];
  EXPECT_EQ(title.Alignment, TRtfAlignment::Center);
  ASSERT_EQ(title.Runs.size(), 1);
  EXPECT_TRUE(title.Runs[0].Format.Bold);
  EXPECT_EQ(title.Runs[0].Format.HalfPoints, 32);
  const TRtfParagraph &body = doc.Paragraphs[1];
  EXPECT_EQ(body.Alignment, TRtfAlignment::Left);
  QStringList runs;
  for (const TRtfRun &r : body.Runs)
    runs << r.Text + QStringLiteral("/") + (r.Format.Bold ? "b" : "") + (r.Format.Italic ? "i" : "") +
                (r.Format.Underline ? "u" : "") + QString::number(r.Format.Color) + "/" +
                QString::number(r.Format.HalfPoints);
  EXPECT_EQ(runs, QStringList({"plain /0/32", "it/i0/32", "ul/u0/32", "red/1/32", "back/0/24", "none/9/32"}));

  QTextDocument target;
  BuildRtfDocument(doc, target);
  EXPECT_EQ(target.toPlainText(), "Title\nplain itulredbacknone");
  const QTextBlock first = target.firstBlock();
  EXPECT_EQ(first.blockFormat().alignment(), Qt::AlignHCenter);
  QTextCursor c(&target);
  c.setPosition(first.position() + 1);
  EXPECT_EQ(c.charFormat().fontWeight(), QFont::Bold);
  // \fs32 is 32 half-points, shown as 16 points.
  EXPECT_EQ(c.charFormat().fontPointSize(), 16.0);
  // "plain itulr" is 11 characters long, so the cursor lands inside "red", which has table entry
  // 1.
  c.setPosition(first.next().position() + QStringLiteral("plain itulr").size());
  EXPECT_EQ(c.charFormat().foreground().color(), QColor(255, 0, 0));
  c.setPosition(first.next().position() + QStringLiteral("plain itulredbackn").size());
  // \cf9 points past the three-entry table. The run keeps index 9, but the built text gets no
  // foreground of its own.
  EXPECT_FALSE(c.charFormat().hasProperty(QTextFormat::ForegroundBrush)); // no such colour: the default
}

TEST(RtfReader, TruncatedDocumentsGiveWhatWasRead) {
  // Text read before the input ends is kept. An unfinished escape, such as \'e, a bare backslash
  // or a \bin longer than the bytes left, drops only itself.
  EXPECT_EQ(Text(Parse("{\\rtf1{\\b{\\i{\\ul deep")), "deep");
  EXPECT_EQ(Text(Parse("{\\rtf1 one\\par tw")), "one|tw");
  EXPECT_EQ(Text(Parse("{\\rtf1 caf\\'e")), "caf");
  EXPECT_EQ(Text(Parse("{\\rtf1 a\\")), "a");
  EXPECT_EQ(Text(Parse("{\\rtf1 a\\bin999999")), "a");
  // Whatever follows the document's closing brace is not part of it.
  EXPECT_EQ(Text(Parse("{\\rtf1 a} b")), "a");
}

TEST(RtfReader, RefusedInput) {
  TRtfLimits limits;
  // The \rtf1 group plus seven more braces reach depth 8 and are read; one more brace is TooDeep,
  // and nothing is kept.
  limits.MaxDepth = 8;
  limits.MaxBytes = 64;
  QByteArray nested = "{\\rtf1 ";
  for (int i = 0; i < 7; ++i) nested += '{';
  EXPECT_EQ(Text(Parse(nested + "x", TRtfStatus::Ok, limits)), "x");
  EXPECT_TRUE(Parse(nested + "{x", TRtfStatus::TooDeep, limits).Paragraphs.isEmpty());
  // Deep nesting far beyond the limit costs nothing.
  EXPECT_TRUE(Parse("{\\rtf1 " + QByteArray(1000000, '{'), TRtfStatus::TooDeep).Paragraphs.isEmpty());
  // 7 + 60 = 67 bytes is over MaxBytes 64.
  EXPECT_TRUE(Parse("{\\rtf1 " + QByteArray(60, 'a'), TRtfStatus::TooLarge, limits).Paragraphs.isEmpty());
  Parse("Hello", TRtfStatus::NotRtf);
  Parse("", TRtfStatus::NotRtf);
  // Even a leading space before the first brace makes the input NotRtf.
  Parse(" {\\rtf1 x}", TRtfStatus::NotRtf);
}

// Paragraphs and runs cost a text document far more than their bytes: a
// file with more of them than the limits is refused as a whole (the
// built-in help stays), one at the limits is read; colours past their limit
// are left out.
TEST(RtfReader, ParagraphsRunsAndColoursAreBounded) {
  TRtfLimits limits;
  // The small limits let each boundary be reached in a few bytes. Three paragraphs pass; a
  // trailing \par closes c but does not open a fourth, while four \par marks do. Four runs pass; a
  // fifth fails even when the runs are spread over several paragraphs.
  limits.MaxParagraphs = 3;
  limits.MaxRuns = 4;
  limits.MaxColors = 2;
  const struct {
    const char *rtf;
    TRtfStatus status;
    const char16_t *text;
  } cases[] = {
      {"{\\rtf1 a\\par b\\par c}", TRtfStatus::Ok, u"a|b|c"},
      {"{\\rtf1 a\\par b\\par c\\par}", TRtfStatus::Ok, u"a|b|c"}, // the last mark closes c
      {"{\\rtf1 a\\par b\\par c\\par d}", TRtfStatus::TooLong, u""},
      {"{\\rtf1 \\par\\par\\par\\par}", TRtfStatus::TooLong, u""},
      {"{\\rtf1 a{\\b b}c{\\i d}}", TRtfStatus::Ok, u"abcd"},
      {"{\\rtf1 a{\\b b}c{\\i d}e}", TRtfStatus::TooLong, u""},
      {"{\\rtf1 a\\par{\\b b}\\par c{\\i d}e}", TRtfStatus::TooLong, u""}, // runs of all paragraphs
  };
  for (const auto &c : cases) {
    const TRtfDocument doc = Parse(c.rtf, c.status, limits);
    EXPECT_EQ(Text(doc), QString::fromUtf16(c.text)) << c.rtf;
    if (c.status != TRtfStatus::Ok) {
      // A refused document comes back wholly empty, colours included.
      EXPECT_TRUE(doc.Paragraphs.isEmpty() && doc.Colors.isEmpty());
    }
  }
  const TRtfDocument colours =
      Parse("{\\rtf1{\\colortbl;\\red1;\\red2;\\red3;}\\cf2 a\\cf3 b}", TRtfStatus::Ok, limits);
  // MaxColors 2 keeps the automatic entry and \red1. The later entries are dropped, but the parse
  // is still Ok.
  ASSERT_EQ(colours.Colors.size(), 2);
  EXPECT_EQ(colours.Colors[1].Red, 1);
  // A help.rtf of nothing but paragraph marks, up to the size limit.
  QByteArray marks = "{\\rtf1 ";
  while (marks.size() < TRtfLimits().MaxBytes - 8) marks += "\\par";
  // Under the default limits, a file of \par marks just under MaxBytes breaks the paragraph limit
  // first.
  EXPECT_TRUE(Parse(marks + "}", TRtfStatus::TooLong).Paragraphs.isEmpty());
}

TEST(RtfReader, FilesThatCannotBeReadLeaveTheDocumentAlone) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  QTextDocument doc;
  doc.setPlainText("built-in");
  // LoadRtfFile changes the text document only on Ok. A missing file, a folder, a file that is too
  // large and one that is not RTF each leave "built-in" in place.
  EXPECT_EQ(LoadRtfFile(dir.filePath("missing.rtf"), doc), TRtfStatus::Unreadable);
  EXPECT_EQ(LoadRtfFile(dir.path(), doc), TRtfStatus::Unreadable); // a folder
  const auto write = [&](const char *name, const QByteArray &bytes) {
    QFile f(dir.filePath(QString::fromLatin1(name)));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return f.fileName();
  };
  TRtfLimits small;
  small.MaxBytes = 100;
  // 208 bytes is over the 100 set in small.MaxBytes.
  EXPECT_EQ(LoadRtfFile(write("big.rtf", "{\\rtf1 " + QByteArray(200, 'x') + "}"), doc, small),
            TRtfStatus::TooLarge);
  EXPECT_EQ(LoadRtfFile(write("plain.rtf", "no rich text"), doc), TRtfStatus::NotRtf);
  EXPECT_EQ(doc.toPlainText(), "built-in");
  EXPECT_EQ(LoadRtfFile(write("good.rtf", "{\\rtf1 Help\\par text}"), doc), TRtfStatus::Ok);
  // Each paragraph becomes a block, so toPlainText joins them with a newline.
  EXPECT_EQ(doc.toPlainText(), "Help\ntext");
}

} // namespace
