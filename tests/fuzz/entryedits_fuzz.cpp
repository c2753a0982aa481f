// The entry edits under arbitrary assignments, pastes and key strokes.
//
// Input: the first byte picks the edit (low 3 bits) and the caret; the
// second byte says what the rest is: a text assigned from code, a text
// pasted, or key strokes (one byte each: the arrow keys, Delete, Backspace,
// Escape, the caret keys, or a typed character).
//
// Properties, checked after every operation:
//  - the text has the mask's length and every literal slot holds its literal;
//  - the values belong to the text (they equal the reading of the text);
//  - a typed or pasted change leaves a text that reads and formats back to
//    itself (the era edit: also within its bounds); a step of a coordinate
//    or time-of-day edit does too.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include <QApplication>
#include <QKeyEvent>

#include "angleformats.h"
#include "datetimecalendar.h"
#include "datetimeedit.h"
#include "fuzzsupport.h"
#include "latlngedit.h"
#include "timeformats.h"
#include "timezoneedit.h"

namespace {

struct Edits {
  TLatEdit lat;
  TLngEdit lng;
  TTimeZone zone;
  TADTimeEdit time;
  TDateTimeEdit era;
};

Edits &Instances() {
  static int argc = 1;
  static char name[] = "entryedits_fuzz";
  static char *argv[] = {name, nullptr};
  static QApplication *app = [] {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return new QApplication(argc, argv);
  }();
  (void)app;
  static Edits *edits = new Edits;
  return *edits;
}

bool RoundTrips(int which, const std::string &t, const TDateTimeEdit &era) {
  switch (which) {
    case 0:
      return LatEdit::RadToLatText(LatEdit::LatTextToRad(t)) == t;
    case 1:
      return LngEdit::RadToLngText(LngEdit::LngTextToRad(t)) == t;
    case 2:
      return TimeFormats::RadToOffsetText(TimeZone::OffsetTextToRad(t)) == t;
    case 3:
      return TimeFormats::RadToTimeText(ADTimeEdit::TimeTextToRad(t)) == t;
    default: {
      const long double J = DateTimeEdit::TextToJulianDay(t);
      return era.MinVal() <= J && J <= era.MaxVal() && DateTimeEdit::JulianDayToText(J) == t;
    }
  }
}

void CheckValues(int which, Edits &e) {
  switch (which) {
    case 0:
      FUZZ_CHECK(e.lat.radians() == LatEdit::LatTextToRad(e.lat.Text().toStdString()));
      break;
    case 1:
      FUZZ_CHECK(e.lng.radians() == LngEdit::LngTextToRad(e.lng.Text().toStdString()));
      break;
    case 2:
      FUZZ_CHECK(e.zone.radians() == TimeZone::OffsetTextToRad(e.zone.Text().toStdString()));
      break;
    case 3:
      FUZZ_CHECK(e.time.radians() == ADTimeEdit::TimeTextToRad(e.time.Text().toStdString()));
      break;
    default:
      FUZZ_CHECK(e.era.JulianDay() == DateTimeEdit::TextToJulianDay(e.era.Text().toStdString()));
      break;
  }
}

TMaskedEdit &Pick(int which, Edits &e) {
  switch (which) {
    case 0:
      return e.lat;
    case 1:
      return e.lng;
    case 2:
      return e.zone;
    case 3:
      return e.time;
    default:
      return e.era;
  }
}

void CheckMask(TMaskedEdit &edit, const QString &initialShape) {
  const QString text = edit.Text();
  FUZZ_CHECK(text.size() == edit.MaskLength());
  // The literal slots of the initial text (the separators) never change.
  for (int i = 0; i < text.size(); ++i) {
    const QChar c = initialShape[i];
    const bool literal = c == u'\'' || c == u'"' || c == u':' || (c == u'-' && i > 0) || (c == u' ' && i > 0);
    if (literal) FUZZ_CHECK(text[i] == c);
  }
}

void SendKey(TMaskedEdit &edit, unsigned char byte) {
  static const Qt::Key named[] = {Qt::Key_Up,        Qt::Key_Down,   Qt::Key_Delete,
                                  Qt::Key_Backspace, Qt::Key_Escape, Qt::Key_Left,
                                  Qt::Key_Right,     Qt::Key_Home,   Qt::Key_End};
  if (byte < sizeof named / sizeof named[0]) {
    QKeyEvent event(QEvent::KeyPress, named[byte], Qt::NoModifier);
    QApplication::sendEvent(&edit, &event);
    return;
  }
  const QString text(QChar(static_cast<char16_t>(byte)));
  QKeyEvent event(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, text);
  QApplication::sendEvent(&edit, &event);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  if (size < 2) return 0;
  Edits &e = Instances();
  const int which = (data[0] & 7) % 5;
  TMaskedEdit &edit = Pick(which, e);
  static const QString shapes[] = {QStringLiteral("00N00'00\""), QStringLiteral("000E00'00\""),
                                   QStringLiteral("+00:00"), QStringLiteral("12:00:00"),
                                   QStringLiteral("AD 2000-01-01 12:00:00")};
  const QString &shape = shapes[which];
  edit.setReadOnly(data[1] & 0x80);
  edit.SetText(shape);
  edit.SetSelStart(data[0] >> 3);
  const std::string rest(reinterpret_cast<const char *>(data + 2), size - 2);
  const QString restText = QString::fromLatin1(rest.data(), static_cast<qsizetype>(rest.size()));

  switch (data[1] & 3) {
    case 0: // assigned from code: anything goes, but masked and valued
      edit.SetText(restText);
      CheckMask(edit, shape);
      CheckValues(which, e);
      break;
    case 1: { // pasted
      const QString before = edit.Text();
      const bool taken = edit.PasteText(restText);
      CheckMask(edit, shape);
      CheckValues(which, e);
      FUZZ_CHECK(taken || edit.Text() == before);
      FUZZ_CHECK(!taken || !edit.isReadOnly());
      if (edit.Text() != before) FUZZ_CHECK(RoundTrips(which, edit.Text().toStdString(), e.era));
      break;
    }
    default: // key strokes
      for (const unsigned char byte : rest) {
        const QString before = edit.Text();
        SendKey(edit, byte);
        CheckMask(edit, shape);
        CheckValues(which, e);
        const QString after = edit.Text();
        if (after == before) continue;
        const bool step = byte < 2 || byte == '+' || byte == '-';
        const bool typed = !step && byte >= 32;
        const bool eraKey = which == 4 && (byte == 'A' || byte == 'B' || byte == 'a' || byte == 'b');
        // Typing never changes a read-only edit, nor does anything change a
        // read-only era edit.
        FUZZ_CHECK(!(typed && edit.isReadOnly()));
        FUZZ_CHECK(!(which == 4 && edit.isReadOnly()));
        // The era keys make texts outside the round trip by design, and so do
        // the offset's steps (a sign set on its own, or a sum that rounds to
        // -00:00).
        if (!eraKey && (typed || (step && which != 2 && which != 4)))
          FUZZ_CHECK(RoundTrips(which, after.toStdString(), e.era));
      }
      break;
  }
  return 0;
}
