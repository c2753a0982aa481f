// The pass over a reply of the map services that comes before its tree is
// built, and the bounds it holds a reply to.
#pragma once

#include <QByteArray>
#include <QString>
#include <QXmlStreamReader>

// The bounds of a reply. The services send a few dozen kilobytes of UTF-8
// XML without a document type declaration or attributes: twenty places come
// to about 42 KB of 1,142 elements and 821 texts. Within these bounds,
// reading any body up to MaxReplyBytes takes a moment and a few megabytes,
// whatever its shape.
//
// The longest body fetched from the map services.
inline constexpr qint64 MaxReplyBytes = 1 << 20;
// The deepest nesting of elements that a reply may have (the document
// element is at depth 1); a deeper reply is refused before its tree is built.
inline constexpr int MaxReplyDepth = 32;
// The most nodes of a reply's tree: elements, texts (not the whitespace
// between elements, which the tree leaves out), comments and processing
// instructions.
inline constexpr qint64 MaxReplyNodes = 20000;
// The most attributes of a reply, all its tags together.
inline constexpr qint64 MaxReplyAttributes = 500;

// The limits a scan applies: the program's, unless a test chooses others.
struct TReplyLimits {
  int MaxDepth = MaxReplyDepth;
  qint64 MaxNodes = MaxReplyNodes;
  qint64 MaxAttributes = MaxReplyAttributes;
};

// Why the pass over a reply stopped before its end.
enum class TReplyFault {
  None,              // read to its end: well-formed and within every bound
  NotUtf8,           // a byte order mark or the XML declaration names another encoding
  DocumentType,      // a document type declaration (MarkupEnd is where it starts)
  TooManyAttributes, // the attribute beyond the limit (MarkupEnd is at its "=")
  TooManyNodes,      // the node beyond the limit
  TooDeep,           // the element deeper than the limit
  NotXml,            // not well-formed (Error, Line, Column)
};

// The pass over a reply that comes before its tree is built. It stops at
// the first fault, so that its work is bounded by the limits whatever the
// body holds:
// 1. the encoding: the services send UTF-8, in which every byte of markup
//    is the character it looks like;
// 2. the bytes, before the reader reads past the XML declaration: a
//    document type declaration (outside comments, processing instructions
//    and character data) is refused before anything in it is expanded, and
//    each "=" of a start tag outside its quoted values is one more attribute
//    (the reader checks each attribute of a tag against all earlier ones,
//    so that a tag's work grows with the square of their number and cannot
//    be stopped once begun);
// 3. the reader, with the very settings of the tree (no namespace
//    processing, the same decoding), counting the nodes and the depth of the
//    elements as it meets them.
struct TReplyScan {
  TReplyFault Fault = TReplyFault::None;
  // What was read, up to and with the count that went beyond its limit.
  int Depth = 0;           // the deepest level the reader reached
  qint64 Elements = 0;     // the start tags the reader read
  qint64 Nodes = 0;        // the nodes the reader read, counted as MaxReplyNodes counts them
  qint64 Attributes = 0;   // the attributes the byte pass found
  qsizetype MarkupEnd = 0; // where the byte pass stopped (the body's size at its end)
  // Why a body within the limits could not be read to its end: the reader's
  // words as a message quotes them (QuoteOutsideText).
  QString Error;
  qint64 Line = 0;
  qint64 Column = 0;
};
TReplyScan ScanReply(const QByteArray &Body, const TReplyLimits &Limits = {});

// The reader of both passes over a reply, the scan and the tree: the same
// settings make them read the same tokens. Namespace processing is off, as
// the replies are read by plain element names: with it on, an undeclared
// prefix would stop the reader where the tree reader goes on.
class TReplyReader : public QXmlStreamReader {
public:
  explicit TReplyReader(const QByteArray &Body) : QXmlStreamReader(Body) { setNamespaceProcessing(false); }
};
