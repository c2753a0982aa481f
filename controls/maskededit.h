#pragma once
// The single-line masked edit beneath the coordinate, offset, time-of-day
// and era date-time edits.
//
// The text always has the mask's length. Each position of the mask is a
// slot: a digit ("0"), a letter or digit ("A"), a digit, sign or blank
// ("#"), or a literal (any other character, or any character after a
// backslash). Unfilled slots show "_". Every assignment applies the mask
// position by position: a character that does not fit its slot becomes "_",
// a literal slot always holds its literal.
//
// One character is selected after every caret move (shown while the edit
// has the focus); the caret (SelStart) is the first selected character, or
// the text's length when the caret stands behind the last character. A
// typed character that the control accepts is written over the character at
// the caret, and the caret moves on past literals.
//
// Every change of the text, typed, stepped or set from code, first runs
// Change() (the values of the subclass) and then raises Changed(); a step,
// key or assignment that leaves the text as it was raises nothing. Paste,
// middle-click paste, drops and input-method commits go through the same
// acceptance check as typed characters (AcceptsText); undo and redo are
// refused, cut only copies, copying works. The keys the control consumes (Up, Down,
// Escape, Delete, Backspace and characters) never reach the window around it;
// a read-only control leaves Escape to its window.
//
// The key handling follows a masked edit of the classic kind: KeyDown sees
// the key, then KeyPress sees the character it types. Subclasses override
// both and call the inherited ones.
#include <string>
#include <string_view>

#include <QLineEdit>
#include <QString>
#include <QVector>

class TMaskedEdit : public QLineEdit {
  Q_OBJECT
  Q_PROPERTY(QString Text READ Text WRITE SetText NOTIFY Changed)

public:
  explicit TMaskedEdit(QWidget *parent = nullptr);

  // The blank shown in unfilled slots.
  static constexpr char16_t Blank = u'_';

  // Sets the mask ("0" digit, "A" letter or digit, "#" digit, "+", "-" or
  // blank, "\x" the literal x, anything else a literal) and applies it to
  // the current text.
  void SetEditMask(const QString &mask);
  QString EditMask() const { return mask_; }
  int MaskLength() const { return static_cast<int>(slots_.size()); }

  QString Text() const { return text(); }
  // Applies the mask and assigns the text; Change() and Changed() follow
  // when the text differs from the one the edit held.
  void SetText(const QString &text);

  // The text with the mask applied, as an assignment would leave it.
  QString Masked(const QString &text) const;

  // The caret: the first selected character, or the text's length behind the
  // last one.
  int SelStart() const;
  // Puts the caret on p (clamped to 0 … length) with one character selected
  // (shown while the edit has the focus).
  void SetSelStart(int p);

  // The text the control held when it last received the focus; Escape
  // brings it back (not in a read-only control).
  QString EntryText() const { return entryText_; }

  // Pastes a text at the caret, as the clipboard keys do: the characters
  // are written over the text from the caret on, one slot each; the result
  // is taken only when the control accepts it. False when refused.
  bool PasteText(const QString &pasted);
  bool PasteText(const QString &pasted, int at);

signals:
  // After every change of the text, once the values are recomputed.
  void Changed();

protected:
  enum class Slot { Digit, LetterOrDigit, DigitOrSign, Literal };

  // Recomputes the subclass's values from Text(); runs before Changed().
  virtual void Change() {}
  // Runs when the control receives the focus; remembers the entry text and
  // selects the character at the caret.
  virtual void DoEnter();
  // The key; the control sets it to 0 to have nothing done with it.
  // Handles Escape, the caret keys and the clipboard keys.
  virtual void KeyDown(int &key, Qt::KeyboardModifiers shift);
  // The typed character; writes it over the character at the caret when
  // it fits the slot there and the control is not read-only. The character
  // 0 and control characters change nothing.
  virtual void KeyPress(QChar &key);
  // Whether a text that paste or a drop would leave behind is taken. The
  // plain masked edit takes every masked text.
  virtual bool AcceptsText(const QString &candidate) const;

  // The text with the character at position p replaced by c (the text
  // unchanged when p is behind the last character).
  QString Replaced(int p, QChar c) const;
  bool Fits(int p, QChar c) const;
  bool IsLiteral(int p) const;
  // Writes a text (masked) and, when it differs from the current text,
  // runs Change() and raises Changed().
  void WriteText(const QString &text);

  // Widens the control to at least `width` by `height`, and to the whole
  // text in the current font.
  void SetMinimumBounds(int width, int height);

  bool event(QEvent *event) override;
  void keyPressEvent(QKeyEvent *event) override;
  void inputMethodEvent(QInputMethodEvent *event) override;
  void focusInEvent(QFocusEvent *event) override;
  void focusOutEvent(QFocusEvent *event) override;
  void mousePressEvent(QMouseEvent *event) override;
  void mouseReleaseEvent(QMouseEvent *event) override;
  void mouseDoubleClickEvent(QMouseEvent *event) override;
  void contextMenuEvent(QContextMenuEvent *event) override;
  void dragEnterEvent(QDragEnterEvent *event) override;
  void dragMoveEvent(QDragMoveEvent *event) override;
  void dropEvent(QDropEvent *event) override;
  void changeEvent(QEvent *event) override;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

private:
  int TextWidth() const;
  void CopySelection();
  // Runs the typed character through KeyPress, guarded: an error discards
  // the character.
  void TypeCharacter(QChar c);
  void OnTextChangedBehindOurBack(const QString &text);

  QString mask_;
  QVector<Slot> slots_;
  QVector<QChar> literals_;
  QString entryText_;
  // The text of the last Change() and Changed().
  QString announced_;
  int caret_ = 0;
  // Entered: the edit has had the focus since the entry text was taken
  // (a popup or another window in between does not count as leaving).
  bool entered_ = false;
  // Whether the character at the caret is shown selected: only while the
  // edit has the focus (or its context menu is open).
  bool marked_ = false;
  // The length of the selection held while the window is inactive.
  int heldSelection_ = 0;
  int writing_ = 0;
  int minWidth_ = 0;
  int minHeight_ = 0;
};

// The masked edits whose text stands for one value (an angle, a Julian
// day), read and written by a pair of text functions. Up and Down (or "+"
// and "-") step the field under the caret; a digit, or a letter the edit
// names, is taken only when the text it makes reads and formats back to
// itself with the value in range; Delete and Backspace delete nothing.
class TValueEdit : public TMaskedEdit {
  Q_OBJECT

public:
  struct Format {
    long double (*read)(std::string_view);
    std::string (*write)(long double);
  };

protected:
  // lastField: the caret on or behind it steps the field there.
  TValueEdit(Format format, int lastField, QWidget *parent);

  void KeyDown(int &key, Qt::KeyboardModifiers shift) override;
  void KeyPress(QChar &key) override;
  bool AcceptsText(const QString &candidate) const override;

  // Steps the field at caret p (at most lastField), writing the new text.
  virtual void StepAt(int p, bool up) = 0;
  // Whether the keys step and filter at all; where not, the plain masked
  // edit handles them.
  virtual bool KeysActive() const { return true; }
  // Whether Escape brings back the entry text (else it does nothing).
  virtual bool EscapeRestores() const { return true; }
  // A letter (upper case) that typing may write besides the digits.
  virtual bool TypesLetter(QChar) const { return false; }
  // A character (upper case) that does its own work instead of being
  // checked as typed; true when it was one.
  virtual bool Command(QChar) { return false; }
  // Whether a value read from a typed or pasted text is within range.
  virtual bool InRange(long double) const { return true; }

  long double Read(const QString &text) const { return format_.read(text.toStdString()); }
  static QString FromAscii(const std::string &text) { return QString::fromStdString(text); }

private:
  void Step(bool up);

  const Format format_;
  const int lastField_;
};
