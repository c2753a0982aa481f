// The help page's rich-text reader on any bytes. Properties checked:
// - a read that succeeds never makes more characters than the input has
//   bytes (so no input can blow up the document);
// - its text holds no character that would break a text document's
//   structure (paragraph marks, object or frame marks, control characters
//   other than tab) and no surrogate without its partner;
// - put into a QTextDocument, the document's text is exactly that text,
//   one block per paragraph;
// - it holds no more paragraphs, runs and colours than the limits allow;
// - a failed read leaves nothing behind.
#include "app/rtfreader.h"
#include "fuzzsupport.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QTextDocument>

#include <cstdint>

namespace {

bool WellFormed(const QString &text) {
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    const char16_t u = c.unicode();
    if (u < 0x20 && u != u'\t') return false;
    if (u == 0x2029 || u == 0xFFFC || u == 0xFDD0 || u == 0xFDD1) return false;
    if (c.isHighSurrogate()) {
      if (i + 1 >= text.size() || !text[i + 1].isLowSurrogate()) return false;
      ++i;
    } else if (c.isLowSurrogate()) {
      return false;
    }
  }
  return true;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  static QGuiApplication app(*argc, *argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
  TRtfLimits limits;
  limits.MaxDepth = 16;
  limits.MaxParagraphs = 64;
  limits.MaxRuns = 128;
  limits.MaxColors = 8;
  TRtfDocument document;
  const TRtfStatus status = ParseRtf(bytes, document, limits);
  if (status != TRtfStatus::Ok) {
    FUZZ_CHECK(document.Paragraphs.isEmpty() && document.Colors.isEmpty());
    return 0;
  }
  FUZZ_CHECK(bytes.startsWith("{\\rtf"));
  const QString text = document.Text();
  FUZZ_CHECK(text.size() <= bytes.size());
  FUZZ_CHECK(document.Paragraphs.size() <= limits.MaxParagraphs);
  FUZZ_CHECK(document.Colors.size() <= limits.MaxColors);
  qsizetype runs = 0;
  for (const TRtfParagraph &p : document.Paragraphs) {
    FUZZ_CHECK(WellFormed(p.Text()));
    runs += p.Runs.size();
  }
  FUZZ_CHECK(runs <= limits.MaxRuns);

  QTextDocument target;
  BuildRtfDocument(document, target);
  FUZZ_CHECK(target.toRawText() == text);
  const int blocks = document.Paragraphs.isEmpty() ? 1 : int(document.Paragraphs.size());
  FUZZ_CHECK(target.blockCount() == blocks);
  return 0;
}
