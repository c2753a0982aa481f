#include "online/replyscan.h"

#include "online/quotedtext.h"

#include <QStringConverter>

#include <algorithm>

namespace {

// Whether the reader decodes the body as UTF-8: no byte order mark or first
// character of another encoding, and no other encoding declared.
bool IsUtf8(const QByteArray &Body, TReplyReader &Reader) {
  const auto Found = QStringConverter::encodingForData(Body, u'<');
  if (Found && *Found != QStringConverter::Utf8) return false;
  // The first token is the XML declaration (or its absence), read alone.
  if (Reader.readNext() != QXmlStreamReader::StartDocument) return true;
  const QByteArray Declared = Reader.documentEncoding().toLatin1();
  return Declared.isEmpty() ||
         QStringConverter::encodingForName(Declared.constData()) == QStringConverter::Utf8;
}

// The byte pass of ScanReply over a UTF-8 body: false when it stopped at a
// fault, with MarkupEnd where it stopped.
bool ScanMarkup(const QByteArrayView Body, const TReplyLimits &Limits, TReplyScan &Scan) {
  // Just past the next Close from From on, or the end of the body when
  // there is none (where the reader stops too).
  const auto Past = [&Body](qsizetype From, QByteArrayView Close) {
    const qsizetype At = Body.indexOf(Close, From);
    return At < 0 ? Body.size() : At + Close.size();
  };
  const auto Stop = [&Scan](TReplyFault Fault, qsizetype At) {
    Scan.Fault = Fault;
    Scan.MarkupEnd = At;
    return false;
  };
  qsizetype At = 0;
  while ((At = Body.indexOf('<', At)) >= 0) {
    const QByteArrayView Markup = Body.sliced(At);
    if (Markup.startsWith("<!--")) {
      At = Past(At + 4, "-->");
    } else if (Markup.startsWith("<![CDATA[")) {
      At = Past(At + 9, "]]>");
    } else if (Markup.startsWith("<?")) {
      At = Past(At + 2, "?>");
    } else if (Markup.startsWith("<!DOCTYPE")) {
      return Stop(TReplyFault::DocumentType, At);
    } else if (Markup.startsWith("<!") || Markup.startsWith("</")) {
      // An end tag has no attributes; any other declaration is an error of
      // the reader.
      At += 2;
    } else {
      // A start tag, to its ">" outside the quoted values.
      for (++At; At < Body.size() && Body[At] != '>'; ++At) {
        const char Byte = Body[At];
        if (Byte == '"' || Byte == '\'') {
          At = Past(At + 1, QByteArrayView(&Byte, 1)) - 1;
        } else if (Byte == '=' && ++Scan.Attributes > Limits.MaxAttributes) {
          return Stop(TReplyFault::TooManyAttributes, At);
        }
      }
    }
  }
  Scan.MarkupEnd = Body.size();
  return true;
}

} // namespace

TReplyScan ScanReply(const QByteArray &Body, const TReplyLimits &Limits) {
  TReplyScan Scan;
  TReplyReader Reader(Body);
  if (!IsUtf8(Body, Reader)) {
    Scan.Fault = TReplyFault::NotUtf8;
    return Scan;
  }
  if (!ScanMarkup(Body, Limits, Scan)) return Scan;
  int Depth = 0;
  while (!Reader.atEnd()) {
    switch (Reader.readNext()) {
      case QXmlStreamReader::StartElement:
        ++Scan.Elements;
        Scan.Depth = std::max(Scan.Depth, ++Depth);
        if (Depth > Limits.MaxDepth) {
          Scan.Fault = TReplyFault::TooDeep;
          return Scan;
        }
        break;
      case QXmlStreamReader::EndElement:
        --Depth;
        continue;
      case QXmlStreamReader::Characters:
        // Character data is never whitespace to the reader.
        if (Reader.isWhitespace()) continue;
        break;
      case QXmlStreamReader::Comment:
      case QXmlStreamReader::ProcessingInstruction:
      case QXmlStreamReader::EntityReference:
      case QXmlStreamReader::DTD:
        break;
      default:
        continue;
    }
    if (++Scan.Nodes > Limits.MaxNodes) {
      Scan.Fault = TReplyFault::TooManyNodes;
      return Scan;
    }
  }
  if (Reader.hasError()) {
    Scan.Fault = TReplyFault::NotXml;
    // The reader's words repeat what the body wrote (an encoding's name, an
    // entity's): a message quotes them.
    Scan.Error = QuoteOutsideText(Reader.errorString());
    Scan.Line = Reader.lineNumber();
    Scan.Column = Reader.columnNumber();
  }
  return Scan;
}
