#pragma once
// A small reader of rich-text (RTF) files, enough for a help page: the text
// in paragraphs, with bold, italic, underline, font size and colour, and the
// characters written as \'hh (Windows Latin) or \uN. The font table, the
// style sheet, pictures, fields' instructions and every other destination are
// skipped. Nothing of the file is ever run or fetched.
//
// Reading is in two steps: ParseRtf turns the bytes into paragraphs of runs
// (no Qt GUI needed), BuildRtfDocument puts them into a QTextDocument. A file
// is refused as a whole when it is larger than the size limit, does not begin
// with "{\rtf", nests groups deeper than the depth limit, or has more
// paragraphs or runs than their limits; the reader never recurses, so no
// input can exhaust the stack. The limits bound the work: a file that is
// read at all is read, and put into a document, in a small fraction of a
// second and a few tens of megabytes at most. A file that ends before its
// groups are closed gives what was read up to its end. Colours beyond the
// colour table's limit are left out (their text has the default colour).
#include <QByteArray>
#include <QList>
#include <QString>

class QTextDocument;

struct TRtfLimits {
  qsizetype MaxBytes = 4 * 1024 * 1024; // larger files are not read
  int MaxDepth = 64;                    // deepest group nesting accepted
  // A document block and a formatted fragment each cost a text document
  // far more than the bytes that make them: a help text has some hundreds.
  int MaxParagraphs = 10000;
  int MaxRuns = 25000; // runs of one format, all paragraphs together
  int MaxColors = 256; // entries of the colour table kept
};

// TooLong: more paragraphs or runs than the limits allow.
enum class TRtfStatus { Ok, TooLarge, NotRtf, TooDeep, TooLong, Unreadable };

// A colour of the file's colour table; Auto for the entry that means "the
// default text colour" (the first, empty one, or one without values).
struct TRtfColor {
  bool Auto = true;
  int Red = 0, Green = 0, Blue = 0;
};

struct TRtfCharFormat {
  bool Bold = false;
  bool Italic = false;
  bool Underline = false;
  int HalfPoints = 24; // font size in half points (\fsN), kept to 2 .. 800
  int Color = 0;       // index into the colour table; 0 or out of range: default
  bool operator==(const TRtfCharFormat &) const = default;
};

enum class TRtfAlignment { Left, Center, Right, Justify };

struct TRtfRun {
  QString Text; // never holds paragraph breaks or control characters other
                // than tab; a line break (\line) is U+2028
  TRtfCharFormat Format;
};

struct TRtfParagraph {
  QList<TRtfRun> Runs;
  TRtfAlignment Alignment = TRtfAlignment::Left;
  QString Text() const;
};

struct TRtfDocument {
  QList<TRtfColor> Colors;
  QList<TRtfParagraph> Paragraphs;
  // The text: the paragraphs' texts joined by U+2029 (as QTextDocument's
  // raw text has them).
  QString Text() const;
};

// Reads Data. On any status but Ok, Document is left empty.
TRtfStatus ParseRtf(const QByteArray &Data, TRtfDocument &Document, const TRtfLimits &Limits = {});

// Replaces Target's contents by the document.
void BuildRtfDocument(const TRtfDocument &Document, QTextDocument &Target);

// Reads the file and, only when it could be read as rich text, replaces
// Target's contents by it. The file is opened for reading only and closed
// again in every case.
TRtfStatus LoadRtfFile(const QString &FileName, QTextDocument &Target, const TRtfLimits &Limits = {});
