#pragma once
// Key clicks for the tables of the edits' tests: a named key or a typed
// character, sent as QTest does.
#include <QApplication>
#include <QFocusEvent>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>
#include <cstddef>
#include <ostream>
#include <sstream>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "maskededit.h"

struct Key {
  Qt::Key code = Qt::Key_unknown;
  char ch = 0;
};
inline constexpr Key Up{Qt::Key_Up};
inline constexpr Key Down{Qt::Key_Down};
inline constexpr Key Del{Qt::Key_Delete};
inline constexpr Key Backspace{Qt::Key_Backspace};
inline constexpr Key Esc{Qt::Key_Escape};
constexpr Key Ch(char c) { return {Qt::Key_unknown, c}; }

inline void Press(QWidget *w, Key k) {
  if (k.ch)
    QTest::keyClick(w, k.ch);
  else
    QTest::keyClick(w, k.code);
}

inline std::ostream &operator<<(std::ostream &os, Key k) {
  if (k.ch) return os << "'" << k.ch << "'";
  switch (k.code) {
    case Qt::Key_Up:
      return os << "Up";
    case Qt::Key_Down:
      return os << "Down";
    case Qt::Key_Delete:
      return os << "Delete";
    case Qt::Key_Backspace:
      return os << "Backspace";
    case Qt::Key_Escape:
      return os << "Escape";
    default:
      return os << "key " << int(k.code);
  }
}

// Gives the edit the focus as far as the edit itself can tell (the widget
// need not be shown): it selects the character at the caret from now on.
inline void Enter(QWidget *w) {
  QFocusEvent focus(QEvent::FocusIn, Qt::OtherFocusReason);
  QApplication::sendEvent(w, &focus);
}

// One row: the starting text and caret, the key, the resulting text and
// caret (-1: the caret is not checked).
struct KeyRow {
  const char *start;
  int caret;
  Key key;
  const char *text;
  int caretAfter = -1;
};

inline std::string Describe(const KeyRow &row) {
  std::ostringstream os;
  os << row.start << " caret " << row.caret << " key " << row.key;
  return os.str();
}

// Sets the start, presses the key and checks text and caret, and that the
// edit announced a change exactly when its text changed.
inline void RunRow(TMaskedEdit &edit, const KeyRow &row) {
  SCOPED_TRACE(Describe(row));
  Enter(&edit);
  edit.SetText(QString::fromLatin1(row.start));
  ASSERT_EQ(edit.Text().toStdString(), row.start);
  edit.SetSelStart(row.caret);
  QSignalSpy changed(&edit, &TMaskedEdit::Changed);
  Press(&edit, row.key);
  EXPECT_EQ(edit.Text().toStdString(), row.text);
  EXPECT_EQ(changed.count(), std::string_view(row.start) == row.text ? 0 : 1) << "changes announced";
  if (row.caretAfter >= 0) {
    EXPECT_EQ(edit.SelStart(), row.caretAfter);
  }
  if (edit.SelStart() < edit.Text().size()) {
    EXPECT_EQ(edit.selectedText().size(), 1) << "one character selected";
  }
}

// Runs each row on the edit; after each, whatever the keys did, the edit's
// value is the one its text reads as.
template <class Edit, class Owner, std::size_t N>
void RunRows(Edit &edit, const KeyRow (&rows)[N], long double (Owner::*value)() const,
             long double (*read)(std::string_view)) {
  for (const KeyRow &row : rows) {
    RunRow(edit, row);
    SCOPED_TRACE(Describe(row));
    EXPECT_EQ((edit.*value)(), read(edit.Text().toStdString()));
  }
}
