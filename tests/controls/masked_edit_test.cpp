// The masked edit beneath the five edits: the mask on assignment, the
// change signal after the values, the ways into the text besides typing,
// Escape, the keys kept from the window, names and sizes.
#include <gtest/gtest.h>
#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QInputMethodEvent>
#include <QMimeData>
#include <QSignalSpy>

#include "angleformats.h"
#include "datetimeedit.h"
#include "keys.h"
#include "latlngedit.h"
#include "timeformats.h"
#include "timezoneedit.h"

namespace {

TEST(MaskedEdit, AssignmentAppliesTheMaskByPosition) {
  struct Row {
    const char *assigned, *text;
  } rows[] = {
      {"45N30'00\"", "45N30'00\""},
      {"45N", "45N__'__\""},           // short: the rest blank
      {"45N30'00\"XYZ", "45N30'00\""}, // long: cut
      {"4xN30'00\"", "4_N30'00\""},    // a character that does not fit
      {"45N30:00-", "45N30'00\""},     // literal slots keep their literal
      {"45n30'00\"", "45n30'00\""},    // the letter slot takes any letter
      {"", "_____'__\""},
  };
  TLatEdit edit;
  for (const Row &row : rows) {
    SCOPED_TRACE(row.assigned);
    edit.SetText(QString::fromLatin1(row.assigned));
    EXPECT_EQ(edit.Text().toStdString(), row.text);
  }
  // Blank slots and lower-case letters do not parse: the value is zero.
  EXPECT_EQ(edit.radians(), 0.0L);

  // Whatever way the text is set, through the property or the line edit's
  // own setter, the mask and the values follow.
  edit.setProperty("Text", QStringLiteral("41N54'00\""));
  EXPECT_EQ(edit.property("Text").toString(), QStringLiteral("41N54'00\""));
  EXPECT_NEAR(edit.radians(), 41.9L * AngleFormats::DegToRad, 1e-15L);
  edit.setText(QStringLiteral("12S"));
  EXPECT_EQ(edit.Text(), QStringLiteral("12S__'__\""));
  EXPECT_EQ(edit.radians(), 0.0L);
}

TEST(MaskedEdit, ChangedArrivesAfterTheValuesForEveryChange) {
  TLatEdit edit;
  int calls = 0;
  bool upToDate = true;
  QObject::connect(&edit, &TMaskedEdit::Changed, &edit, [&] {
    ++calls;
    upToDate = upToDate && edit.radians() == LatEdit::LatTextToRad(edit.Text().toStdString()) &&
               edit.DegMinSec().toStdString() == AngleFormats::FormatDegMinSec(edit.radians());
  });
  edit.SetText(QStringLiteral("45N30'00\""));
  EXPECT_EQ(calls, 1);
  edit.SetText(QStringLiteral("45N30'00\"")); // the same text again: no change
  EXPECT_EQ(calls, 1);
  edit.setText(QStringLiteral("45N30'00\"XYZ")); // masked back to the same text
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(edit.Text(), QStringLiteral("45N30'00\""));
  edit.SetSelStart(1);
  Press(&edit, Up); // stepped
  EXPECT_EQ(calls, 2);
  edit.SetSelStart(0);
  Press(&edit, Ch('2')); // typed
  EXPECT_EQ(calls, 3);
  Press(&edit, Ch('Q')); // refused: no change, no signal
  EXPECT_EQ(calls, 3);
  edit.SetSelStart(0);
  Press(&edit, Ch('2')); // the digit that is there already
  EXPECT_EQ(calls, 3);
  EXPECT_TRUE(upToDate);
  EXPECT_EQ(edit.Text(), QStringLiteral("26N30'00\""));

  TDateTimeEdit era;
  long double seen = 0;
  QObject::connect(&era, &TMaskedEdit::Changed, &era, [&] { seen = era.JulianDay(); });
  era.SetSelStart(12);
  Press(&era, Up);
  EXPECT_EQ(seen, 2451546.0L);
  EXPECT_EQ(seen, era.JulianDay());
}

TEST(MaskedEdit, PasteGoesThroughTheCheck) {
  QClipboard *clipboard = QGuiApplication::clipboard();
  struct Row {
    const char *pasted;
    int caret;
    const char *text;
  } rows[] = {
      {"12S34'56\"", 0, "12S34'56\""}, {" 12s34'56\"\n", 0, "12S34'56\""}, // trimmed, letters upper-cased
      {"95N00'00\"", 0, "45N30'00\""},                                     // does not parse
      {"45N60'00\"", 0, "45N30'00\""}, {"12", 3, "45N12'00\""},            // from the caret on
      {"7X", 3, "45N30'00\""},                                             // a character that does not fit
      {"", 0, "45N30'00\""},
  };
  TLatEdit edit;
  for (const Row &row : rows) {
    SCOPED_TRACE(row.pasted);
    edit.SetText(QStringLiteral("45N30'00\""));
    edit.SetSelStart(row.caret);
    clipboard->setText(QString::fromLatin1(row.pasted));
    QTest::keyClick(&edit, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(edit.Text().toStdString(), row.text);
    EXPECT_EQ(edit.radians(), LatEdit::LatTextToRad(edit.Text().toStdString()));
  }

  // Shift+Insert pastes too; a read-only edit takes nothing.
  TTimeZone zone;
  clipboard->setText(QStringLiteral("-05:30"));
  zone.SetSelStart(0);
  QTest::keyClick(&zone, Qt::Key_Insert, Qt::ShiftModifier);
  EXPECT_EQ(zone.Text(), QStringLiteral("-05:30"));
  EXPECT_NEAR(zone.AsHours(), -5.5L, 1e-15L);
  zone.setReadOnly(true);
  clipboard->setText(QStringLiteral("+01:00"));
  zone.SetSelStart(0);
  QTest::keyClick(&zone, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(zone.Text(), QStringLiteral("-05:30"));

  // The era edit's check includes its bounds.
  TDateTimeEdit era;
  clipboard->setText(QStringLiteral("BC 1500-01-01 00:00:00"));
  era.SetSelStart(0);
  QTest::keyClick(&era, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(era.Text(), QStringLiteral("AD 2000-01-01 12:00:00"));
  clipboard->setText(QStringLiteral("AD 1999-12-31 23:59:59"));
  QTest::keyClick(&era, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(era.Text(), QStringLiteral("AD 1999-12-31 23:59:59"));
}

TEST(MaskedEdit, CopyWorksCutUndoAndRedoChangeNothing) {
  QClipboard *clipboard = QGuiApplication::clipboard();
  TLatEdit edit;
  Enter(&edit);
  edit.SetText(QStringLiteral("45N30'00\""));
  edit.selectAll();
  QTest::keyClick(&edit, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(clipboard->text(), QStringLiteral("45N30'00\""));
  edit.SetSelStart(0);
  Press(&edit, Ch('3'));
  EXPECT_EQ(edit.Text(), QStringLiteral("35N30'00\""));
  QTest::keyClick(&edit, Qt::Key_Z, Qt::ControlModifier);
  QTest::keyClick(&edit, Qt::Key_Y, Qt::ControlModifier);
  QTest::keyClick(&edit, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(edit.Text(), QStringLiteral("35N30'00\""));
  edit.SetSelStart(3);
  QTest::keyClick(&edit, Qt::Key_X, Qt::ControlModifier);
  EXPECT_EQ(edit.Text(), QStringLiteral("35N30'00\""));
  EXPECT_EQ(clipboard->text(), QStringLiteral("3"));
}

TEST(MaskedEdit, DropAndInputMethodGoThroughTheCheck) {
  TLngEdit edit;
  edit.resize(200, 30);
  auto drop = [&edit](const QString &text) {
    QMimeData data;
    data.setText(text);
    // Left of the centred text: position 0. The drag enters first, as
    // Qt delivers a drop only to the widget that took the drag.
    QDragEnterEvent enter(QPoint(1, 15), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton,
                          Qt::NoModifier);
    QApplication::sendEvent(&edit, &enter);
    QDropEvent event(QPointF(1, 15), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&edit, &event);
    return event.isAccepted();
  };
  EXPECT_TRUE(drop(QStringLiteral("012E30'00\"")));
  EXPECT_EQ(edit.Text(), QStringLiteral("012E30'00\""));
  EXPECT_FALSE(drop(QStringLiteral("190E00'00\"")));
  EXPECT_FALSE(drop(QStringLiteral("hello")));
  EXPECT_EQ(edit.Text(), QStringLiteral("012E30'00\""));
  EXPECT_NEAR(edit.radians(), 12.5L * AngleFormats::DegToRad, 1e-15L);

  edit.SetSelStart(0);
  QInputMethodEvent refused(QString(), {});
  refused.setCommitString(QStringLiteral("2"));
  QApplication::sendEvent(&edit, &refused); // 212 degrees
  EXPECT_EQ(edit.Text(), QStringLiteral("012E30'00\""));
  QInputMethodEvent taken(QString(), {});
  taken.setCommitString(QStringLiteral("1"));
  QApplication::sendEvent(&edit, &taken);
  EXPECT_EQ(edit.Text(), QStringLiteral("112E30'00\""));
}

TEST(MaskedEdit, EscapeBringsBackTheEntryText) {
  TLatEdit lat;
  TLngEdit lng;
  TTimeZone zone;
  TADTimeEdit time;
  for (TMaskedEdit *edit : std::initializer_list<TMaskedEdit *>{&lat, &lng, &zone, &time}) {
    SCOPED_TRACE(edit->metaObject()->className());
    const QString entry = edit->Text();
    QFocusEvent focus(QEvent::FocusIn, Qt::TabFocusReason);
    QApplication::sendEvent(edit, &focus);
    EXPECT_EQ(edit->EntryText(), entry);
    edit->SetSelStart(1);
    Press(edit, Up);
    Press(edit, Up);
    ASSERT_NE(edit->Text(), entry);
    Press(edit, Backspace); // restores nothing
    EXPECT_NE(edit->Text(), entry);
    Press(edit, Esc);
    EXPECT_EQ(edit->Text(), entry);
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(edit, &out);
  }
}

TEST(MaskedEdit, KeysTheEditConsumesStayWithIt) {
  TLatEdit lat;
  TDateTimeEdit era;
  era.setReadOnly(true);
  TTimeZone zone;
  zone.setReadOnly(true);
  for (TMaskedEdit *edit : std::initializer_list<TMaskedEdit *>{&lat, &era, &zone}) {
    SCOPED_TRACE(edit->metaObject()->className());
    for (Qt::Key key : {Qt::Key_Up, Qt::Key_Down, Qt::Key_Escape, Qt::Key_Delete, Qt::Key_Backspace,
                        Qt::Key_5, Qt::Key_Left}) {
      // A read-only edit has nothing to bring back: Escape is the window's.
      const bool kept = key != Qt::Key_Escape || !edit->isReadOnly();
      if (key == Qt::Key_Escape) {
        QKeyEvent shortcut(QEvent::ShortcutOverride, key, Qt::NoModifier);
        shortcut.ignore(); // as the shortcut map sends it
        QApplication::sendEvent(edit, &shortcut);
        EXPECT_EQ(shortcut.isAccepted(), kept);
      }
      QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier,
                      key == Qt::Key_5 ? QStringLiteral("5") : QString());
      QApplication::sendEvent(edit, &event);
      EXPECT_EQ(event.isAccepted(), kept) << key;
    }
    // Enter and Tab belong to the window.
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_F5}) {
      QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
      QApplication::sendEvent(edit, &event);
      EXPECT_FALSE(event.isAccepted()) << key;
    }
  }
}

TEST(MaskedEdit, CaretMovesSelectOneCharacter) {
  TLatEdit edit;
  edit.SetSelStart(2);
  EXPECT_TRUE(edit.selectedText().isEmpty()); // no highlight without the focus
  EXPECT_EQ(edit.SelStart(), 2);
  Enter(&edit);
  EXPECT_EQ(edit.selectedText(), QStringLiteral("N"));
  edit.SetSelStart(0);
  const Key keys[] = {{Qt::Key_Right}, {Qt::Key_Right}, {Qt::Key_Left},
                      {Qt::Key_End},   {Qt::Key_Left},  {Qt::Key_Home}};
  const int carets[] = {1, 2, 1, 9, 8, 0};
  for (int i = 0; i < 6; ++i) {
    Press(&edit, keys[i]);
    EXPECT_EQ(edit.SelStart(), carets[i]);
    EXPECT_EQ(edit.selectedText().size(), carets[i] < 9 ? 1 : 0);
  }
  // Leaving keeps the caret; coming back by Tab starts on the first
  // character, coming back from the context menu keeps the caret.
  edit.SetSelStart(4);
  QFocusEvent popup(QEvent::FocusOut, Qt::PopupFocusReason);
  QApplication::sendEvent(&edit, &popup);
  EXPECT_EQ(edit.selectedText(), QStringLiteral("0"));
  QFocusEvent back(QEvent::FocusIn, Qt::PopupFocusReason);
  QApplication::sendEvent(&edit, &back);
  EXPECT_EQ(edit.SelStart(), 4);
  QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
  QApplication::sendEvent(&edit, &out);
  EXPECT_TRUE(edit.selectedText().isEmpty());
  EXPECT_EQ(edit.SelStart(), 4);
  edit.selectAll(); // what the line edit does on Tab
  QFocusEvent tab(QEvent::FocusIn, Qt::TabFocusReason);
  QApplication::sendEvent(&edit, &tab);
  EXPECT_EQ(edit.SelStart(), 0);
  EXPECT_EQ(edit.selectedText().size(), 1);
}

TEST(MaskedEdit, NoSelectionShownWhileTheWindowIsInactive) {
  // A read-only field whose text the window rewrites every second, and an
  // editable one: while their window is inactive neither shows a selection,
  // whatever is written meanwhile. Coming back brings the caret's mark (or
  // the user's wider selection) back and is not entering anew.
  TDateTimeEdit era;
  era.setReadOnly(true);
  TTimeZone zone;
  for (TMaskedEdit *edit : std::initializer_list<TMaskedEdit *>{&era, &zone}) {
    SCOPED_TRACE(edit->metaObject()->className());
    Enter(edit);
    edit->SetSelStart(4);
    const QString entry = edit->EntryText();
    ASSERT_EQ(edit->selectedText().size(), 1);
    QFocusEvent away(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    QApplication::sendEvent(edit, &away);
    EXPECT_TRUE(edit->selectedText().isEmpty());
    EXPECT_EQ(edit->SelStart(), 4);
    edit->SetText(edit->Text());
    EXPECT_TRUE(edit->selectedText().isEmpty());
    QFocusEvent back(QEvent::FocusIn, Qt::ActiveWindowFocusReason);
    QApplication::sendEvent(edit, &back);
    EXPECT_EQ(edit->SelStart(), 4);
    EXPECT_EQ(edit->selectedText().size(), 1);
    EXPECT_EQ(edit->EntryText(), entry);

    edit->setSelection(1, 3); // the user's own selection, with Shift
    QApplication::sendEvent(edit, &away);
    EXPECT_TRUE(edit->selectedText().isEmpty());
    QApplication::sendEvent(edit, &back);
    EXPECT_EQ(edit->selectionStart(), 1);
    EXPECT_EQ(edit->selectedText().size(), 3);

    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(edit, &out);
    EXPECT_TRUE(edit->selectedText().isEmpty());
    edit->SetText(edit->Text());
    EXPECT_TRUE(edit->selectedText().isEmpty());
  }
}

TEST(MaskedEdit, ClicksPutTheCaretOnTheCharacterClicked) {
  TLngEdit edit;
  edit.resize(220, 30);
  edit.SetText(QStringLiteral("012E30'00\""));
  Enter(&edit);
  const int y = edit.height() / 2;
  // The first x at which the line edit puts the caret before character k.
  auto leftOf = [&](int k) {
    for (int x = 0; x < edit.width(); ++x)
      if (edit.cursorPositionAt(QPoint(x, y)) == k) return x;
    return -1;
  };
  for (int k : {0, 3, 8, 5}) {
    SCOPED_TRACE(k);
    const int x = leftOf(k);
    ASSERT_GE(x, 0);
    QTest::mouseClick(&edit, Qt::LeftButton, Qt::NoModifier, QPoint(x + 1, y));
    EXPECT_EQ(edit.SelStart(), k);
    EXPECT_EQ(edit.selectedText().size(), 1);
    QTest::mouseDClick(&edit, Qt::LeftButton, Qt::NoModifier, QPoint(x + 1, y));
    EXPECT_EQ(edit.SelStart(), k);
    EXPECT_EQ(edit.selectedText().size(), 1);
  }
  // A click puts the caret where typing goes on.
  QTest::mouseClick(&edit, Qt::LeftButton, Qt::NoModifier, QPoint(leftOf(1) + 1, y));
  Press(&edit, Ch('7'));
  EXPECT_EQ(edit.Text(), QStringLiteral("072E30'00\""));

  // The X11 selection pasted with the middle button goes through the check.
  QClipboard *clipboard = QGuiApplication::clipboard();
  if (clipboard->supportsSelection()) {
    clipboard->setText(QStringLiteral("999E00'00\""), QClipboard::Selection);
    QTest::mouseClick(&edit, Qt::MiddleButton, Qt::NoModifier, QPoint(leftOf(0) + 1, y));
    EXPECT_EQ(edit.Text(), QStringLiteral("072E30'00\""));
    clipboard->setText(QStringLiteral("100W00'00\""), QClipboard::Selection);
    QTest::mouseClick(&edit, Qt::MiddleButton, Qt::NoModifier, QPoint(leftOf(0) + 1, y));
    EXPECT_EQ(edit.Text(), QStringLiteral("100W00'00\""));
  }
}

TEST(MaskedEdit, ClassNamesAndSizes) {
  TLatEdit lat;
  TLngEdit lng;
  TTimeZone zone;
  TADTimeEdit time;
  TDateTimeEdit era;
  struct Row {
    TMaskedEdit *edit;
    const char *name;
    int width, height;
  } rows[] = {{&lat, "TLatEdit", 66, 23},
              {&lng, "TLngEdit", 74, 23},
              {&zone, "TTimeZone", 52, 23},
              {&time, "TADTimeEdit", 66, 19},
              {&era, "TDateTimeEdit", 146, 23}};
  for (const Row &row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_STREQ(row.edit->metaObject()->className(), row.name);
    EXPECT_GE(row.edit->width(), row.width);
    EXPECT_GE(row.edit->height(), row.height);
    EXPECT_EQ(row.edit->alignment() & Qt::AlignHCenter, Qt::AlignHCenter);
    // Even at its design size the whole text fits between the frame's
    // margins.
    row.edit->resize(row.width, row.height);
    const QRect inside = row.edit->contentsRect();
    // The line edit keeps 2 pixels a side inside its frame.
    EXPECT_GE(inside.width() - 4, QFontMetrics(row.edit->font()).horizontalAdvance(row.edit->Text()));
    // A larger font widens the edit.
    QFont big = row.edit->font();
    big.setPointSize(big.pointSize() * 2);
    row.edit->setFont(big);
    row.edit->resize(row.width, row.height);
    EXPECT_GE(row.edit->contentsRect().width() - 4, QFontMetrics(big).horizontalAdvance(row.edit->Text()));
  }

  // The values are published under their names as read-only properties.
  lat.SetText(QStringLiteral("45S30'00\""));
  EXPECT_DOUBLE_EQ(lat.property("radians").toDouble(), static_cast<double>(lat.radians()));
  EXPECT_EQ(lat.property("DegMin").toString(), QStringLiteral("-45°30'"));
  EXPECT_FALSE(lat.setProperty("radians", 1.0));
  zone.SetText(QStringLiteral("+05:30"));
  EXPECT_DOUBLE_EQ(zone.property("AsHours").toDouble(), 5.5);
  EXPECT_DOUBLE_EQ(era.property("JulianDay").toDouble(), 2451545.0);
  EXPECT_EQ(era.property("WeekDay").toInt(), 7);
  EXPECT_EQ(era.property("Calendar").toString(), QStringLiteral("Gregorian"));
  EXPECT_DOUBLE_EQ(lng.property("AsDayFraction").toDouble(), 0.0);
}

} // namespace
