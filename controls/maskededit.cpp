#include "maskededit.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionFrame>
#include <algorithm>

#include <utility>

namespace {

bool IsAsciiDigit(QChar c) { return c >= u'0' && c <= u'9'; }
bool IsAsciiLetter(QChar c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }

// Counts nested writes of the text, so that the notice of the line edit
// itself is told apart from a change made behind the control's back.
struct WriteGuard {
  int &depth;
  explicit WriteGuard(int &d) : depth(d) { ++depth; }
  ~WriteGuard() { --depth; }
};

} // namespace

TMaskedEdit::TMaskedEdit(QWidget *parent) : QLineEdit(parent) {
  // Input methods would bring preedit text into the line; committed text
  // is taken character by character below.
  setAttribute(Qt::WA_InputMethodEnabled, false);
  setDragEnabled(false);
  setAcceptDrops(true);
  connect(this, &QLineEdit::textChanged, this, &TMaskedEdit::OnTextChangedBehindOurBack);
}

void TMaskedEdit::SetEditMask(const QString &mask) {
  mask_ = mask;
  slots_.clear();
  literals_.clear();
  for (qsizetype i = 0; i < mask.size(); ++i) {
    const QChar c = mask[i];
    if (c == u'\\' && i + 1 < mask.size()) {
      slots_.push_back(Slot::Literal);
      literals_.push_back(mask[++i]);
    } else if (c == u'0') {
      slots_.push_back(Slot::Digit);
      literals_.push_back(QChar());
    } else if (c == u'A') {
      slots_.push_back(Slot::LetterOrDigit);
      literals_.push_back(QChar());
    } else if (c == u'#') {
      slots_.push_back(Slot::DigitOrSign);
      literals_.push_back(QChar());
    } else {
      slots_.push_back(Slot::Literal);
      literals_.push_back(c);
    }
  }
  setMaxLength(std::max(1, MaskLength()));
  WriteText(text());
}

bool TMaskedEdit::IsLiteral(int p) const { return p >= 0 && p < MaskLength() && slots_[p] == Slot::Literal; }

bool TMaskedEdit::Fits(int p, QChar c) const {
  if (p < 0 || p >= MaskLength()) return false;
  switch (slots_[p]) {
    case Slot::Digit:
      return IsAsciiDigit(c);
    case Slot::LetterOrDigit:
      return IsAsciiDigit(c) || IsAsciiLetter(c);
    case Slot::DigitOrSign:
      return IsAsciiDigit(c) || c == u'+' || c == u'-';
    case Slot::Literal:
      return c == literals_[p];
  }
  return false;
}

QString TMaskedEdit::Masked(const QString &text) const {
  QString result(MaskLength(), QChar(Blank));
  for (int i = 0; i < MaskLength(); ++i) {
    if (slots_[i] == Slot::Literal)
      result[i] = literals_[i];
    else if (i < text.size() && Fits(i, text[i]))
      result[i] = text[i];
  }
  return result;
}

QString TMaskedEdit::Replaced(int p, QChar c) const {
  QString candidate = text();
  if (p >= 0 && p < candidate.size()) candidate[p] = c;
  return candidate;
}

void TMaskedEdit::SetText(const QString &text) { WriteText(text); }

void TMaskedEdit::WriteText(const QString &newText) {
  const QString masked = Masked(newText);
  if (masked == text() && masked == announced_) return;
  if (masked != text()) {
    const int caret = SelStart();
    WriteGuard guard(writing_);
    QLineEdit::setText(masked);
    SetSelStart(caret);
  }
  if (!entered_) entryText_ = masked;
  // Only a text other than the one last announced is a change.
  if (masked == announced_) return;
  announced_ = masked;
  Change();
  emit Changed();
}

void TMaskedEdit::OnTextChangedBehindOurBack(const QString &newText) {
  // Someone used the line edit's own setters (setText, insert, …): the text
  // still gets the mask and the values.
  if (writing_ == 0) WriteText(newText);
}

int TMaskedEdit::SelStart() const {
  // A selection the user made (with Shift or the mouse) starts where the
  // caret counts; otherwise the caret is the one kept here, which is also
  // valid while the edit shows no selection (without the focus).
  return hasSelectedText() ? selectionStart() : caret_;
}

void TMaskedEdit::SetSelStart(int p) {
  const int length = static_cast<int>(text().size());
  caret_ = std::clamp(p, 0, length);
  // The character is selected while the edit has the focus; without it the
  // edit shows no highlight, and the caret waits for the focus to return.
  if (marked_ && caret_ < length) {
    setSelection(caret_, 1);
  } else {
    deselect();
    setCursorPosition(caret_);
  }
}

bool TMaskedEdit::AcceptsText(const QString &) const { return true; }

bool TMaskedEdit::PasteText(const QString &pasted) { return PasteText(pasted, SelStart()); }

bool TMaskedEdit::PasteText(const QString &pasted, int at) {
  if (isReadOnly()) return false;
  const QString source = pasted.trimmed();
  if (source.isEmpty()) return false;
  QString candidate = text();
  int p = std::clamp(at, 0, static_cast<int>(candidate.size()));
  for (const QChar c : source) {
    if (p >= candidate.size()) break;
    candidate[p++] = IsAsciiLetter(c) ? c.toUpper() : c;
  }
  // Every character must fit its slot, as a typed one must, and the
  // control must take the whole.
  if (Masked(candidate) != candidate || !AcceptsText(candidate)) return false;
  while (p < candidate.size() && IsLiteral(p)) ++p;
  WriteText(candidate);
  SetSelStart(p);
  return true;
}

void TMaskedEdit::DoEnter() {
  entered_ = true;
  marked_ = true;
  entryText_ = text();
  SetSelStart(hasSelectedText() ? selectionStart() : caret_);
}

void TMaskedEdit::KeyDown(int &key, Qt::KeyboardModifiers shift) {
  const bool mark = shift.testFlag(Qt::ShiftModifier);
  switch (key) {
    case Qt::Key_Escape:
      if (!isReadOnly() && !shift.testFlag(Qt::ShiftModifier)) WriteText(entryText_);
      key = 0;
      break;
    case Qt::Key_Left:
      if (mark)
        cursorBackward(true);
      else
        SetSelStart(SelStart() - 1);
      key = 0;
      break;
    case Qt::Key_Right:
      if (mark)
        cursorForward(true);
      else
        SetSelStart(SelStart() + 1);
      key = 0;
      break;
    case Qt::Key_Home:
      if (mark)
        home(true);
      else
        SetSelStart(0);
      key = 0;
      break;
    case Qt::Key_End:
      if (mark)
        end(true);
      else
        SetSelStart(MaskLength());
      key = 0;
      break;
    default:
      // Up and Down do not move the caret; Delete and Backspace delete
      // nothing here.
      key = 0;
      break;
  }
}

void TMaskedEdit::KeyPress(QChar &key) {
  if (key.isNull() || key.unicode() < 32 || key.unicode() == 127 || isReadOnly()) return;
  const int p = SelStart();
  if (p >= MaskLength() || !Fits(p, key)) return;
  int next = p + 1;
  while (next < MaskLength() && IsLiteral(next)) ++next;
  WriteText(Replaced(p, key));
  SetSelStart(next);
}

void TMaskedEdit::TypeCharacter(QChar c) {
  QChar key = c;
  try {
    KeyPress(key);
  } catch (...) {
    // The character is dropped; the text keeps what it became.
  }
}

void TMaskedEdit::CopySelection() {
  if (hasSelectedText()) QGuiApplication::clipboard()->setText(selectedText());
}

bool TMaskedEdit::event(QEvent *event) {
  // The keys the edit consumes are claimed before any shortcut of the
  // window around it sees them.
  if (event->type() == QEvent::ShortcutOverride) {
    auto *key = static_cast<QKeyEvent *>(event);
    const bool command = key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    switch (command ? 0 : key->key()) {
      case Qt::Key_Escape:
        // A read-only edit restores nothing: Escape is its window's.
        if (isReadOnly()) break;
        event->accept();
        return true;
      case Qt::Key_Up:
      case Qt::Key_Down:
      case Qt::Key_Delete:
      case Qt::Key_Backspace:
        event->accept();
        return true;
      default:
        break;
    }
  }
  return QLineEdit::event(event);
}

void TMaskedEdit::keyPressEvent(QKeyEvent *event) {
  // Clipboard and editing commands: copying works, paste is checked, the
  // rest is refused. Cut copies and removes nothing.
  if (event->matches(QKeySequence::Copy) || event->matches(QKeySequence::Cut)) {
    CopySelection();
    event->accept();
    return;
  }
  if (event->matches(QKeySequence::Paste)) {
    try {
      PasteText(QGuiApplication::clipboard()->text());
    } catch (...) {
    }
    event->accept();
    return;
  }
  if (event->matches(QKeySequence::SelectAll)) {
    selectAll();
    event->accept();
    return;
  }
  if (event->matches(QKeySequence::Undo) || event->matches(QKeySequence::Redo)) {
    event->accept();
    return;
  }

  const int key = event->key();
  if (key == Qt::Key_Escape && isReadOnly()) {
    // Nothing to bring back: Escape goes on to the window (which closes).
    event->ignore();
    return;
  }
  const Qt::KeyboardModifiers mods = event->modifiers();
  const bool command = mods & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
  const bool ownKey = key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_Left ||
                      key == Qt::Key_Right || key == Qt::Key_Home || key == Qt::Key_End ||
                      key == Qt::Key_Escape || key == Qt::Key_Delete || key == Qt::Key_Backspace;
  QString typed;
  if (key == Qt::Key_Backspace)
    typed = QChar(8);
  else if (key == Qt::Key_Escape)
    typed = QChar(27);
  else if (!command && key != Qt::Key_Delete && key != Qt::Key_Return && key != Qt::Key_Enter &&
           key != Qt::Key_Tab && key != Qt::Key_Backtab) {
    for (const QChar c : event->text())
      if (c.isPrint()) typed += c;
  }
  if (!ownKey && typed.isEmpty()) {
    // Enter, Tab, function keys, shortcuts: the window's business.
    event->ignore();
    return;
  }
  event->accept();
  try {
    int k = key;
    KeyDown(k, mods);
  } catch (...) {
  }
  for (const QChar c : typed) TypeCharacter(c);
}

void TMaskedEdit::inputMethodEvent(QInputMethodEvent *event) {
  for (const QChar c : event->commitString()) TypeCharacter(c);
  event->accept();
}

void TMaskedEdit::focusInEvent(QFocusEvent *event) {
  QLineEdit::focusInEvent(event);
  // Coming back from a popup (the context menu) or from another window is
  // not entering the edit anew: the entry text for Escape stays, and the
  // selection the edit had when its window went inactive is shown again.
  if (entered_) {
    const int caret = SelStart();
    const int length = std::exchange(heldSelection_, 0);
    marked_ = true;
    if (length > 1)
      setSelection(caret, length);
    else
      SetSelStart(caret);
  } else {
    DoEnter();
  }
}

void TMaskedEdit::focusOutEvent(QFocusEvent *event) {
  const int caret = SelStart();
  QLineEdit::focusOutEvent(event);
  const Qt::FocusReason reason = event->reason();
  // While the context menu is open the selection stays: it is what Copy
  // takes. Otherwise the edit shows no selection without the focus, also
  // while its window is inactive or hidden; the caret stays where it was.
  if (reason == Qt::PopupFocusReason) return;
  if (reason == Qt::ActiveWindowFocusReason)
    heldSelection_ = static_cast<int>(selectedText().size());
  else
    entered_ = false;
  marked_ = false;
  SetSelStart(caret);
}

void TMaskedEdit::mousePressEvent(QMouseEvent *event) {
  QLineEdit::mousePressEvent(event);
  if (event->button() == Qt::LeftButton && !(event->modifiers() & Qt::ShiftModifier))
    SetSelStart(cursorPositionAt(event->position().toPoint()));
}

void TMaskedEdit::mouseReleaseEvent(QMouseEvent *event) {
  if (event->button() == Qt::MiddleButton) {
    // The X11 selection is pasted like the clipboard, at the click.
    const QClipboard *clipboard = QGuiApplication::clipboard();
    if (clipboard->supportsSelection()) {
      try {
        PasteText(clipboard->text(QClipboard::Selection), cursorPositionAt(event->position().toPoint()));
      } catch (...) {
      }
    }
    event->accept();
    return;
  }
  QLineEdit::mouseReleaseEvent(event);
  if (!hasSelectedText()) SetSelStart(cursorPosition());
}

void TMaskedEdit::mouseDoubleClickEvent(QMouseEvent *event) {
  // A double click selects the character under the pointer, as a click does.
  if (event->button() == Qt::LeftButton) {
    SetSelStart(cursorPositionAt(event->position().toPoint()));
    event->accept();
    return;
  }
  QLineEdit::mouseDoubleClickEvent(event);
}

void TMaskedEdit::contextMenuEvent(QContextMenuEvent *event) {
  QMenu menu(this);
  QAction *copy = menu.addAction(tr("&Copy"));
  copy->setEnabled(hasSelectedText());
  QAction *paste = menu.addAction(tr("&Paste"));
  paste->setEnabled(!isReadOnly() && !QGuiApplication::clipboard()->text().isEmpty());
  menu.addSeparator();
  QAction *all = menu.addAction(tr("Select &All"));
  const QAction *chosen = menu.exec(event->globalPos());
  try {
    if (chosen == copy)
      CopySelection();
    else if (chosen == paste)
      PasteText(QGuiApplication::clipboard()->text());
    else if (chosen == all)
      selectAll();
  } catch (...) {
  }
  event->accept();
}

void TMaskedEdit::dragEnterEvent(QDragEnterEvent *event) {
  if (!isReadOnly() && event->mimeData()->hasText())
    event->acceptProposedAction();
  else
    event->ignore();
}

void TMaskedEdit::dragMoveEvent(QDragMoveEvent *event) {
  if (!isReadOnly() && event->mimeData()->hasText())
    event->acceptProposedAction();
  else
    event->ignore();
}

void TMaskedEdit::dropEvent(QDropEvent *event) {
  bool taken = false;
  try {
    taken = event->mimeData()->hasText() &&
            PasteText(event->mimeData()->text(), cursorPositionAt(event->position().toPoint()));
  } catch (...) {
  }
  if (taken) {
    event->setDropAction(Qt::CopyAction);
    event->accept();
  } else {
    event->ignore();
  }
}

int TMaskedEdit::TextWidth() const {
  const QFontMetrics metrics(font());
  int widestDigit = 0;
  for (char16_t d = u'0'; d <= u'9'; ++d)
    widestDigit = std::max(widestDigit, metrics.horizontalAdvance(QChar(d)));
  const int widestLetter =
      std::max(metrics.horizontalAdvance(QChar(u'W')), metrics.horizontalAdvance(QChar(u'M')));
  int width = 0;
  for (int i = 0; i < MaskLength(); ++i) {
    switch (slots_[i]) {
      case Slot::Digit:
        width += widestDigit;
        break;
      case Slot::LetterOrDigit:
        width += std::max(widestDigit, widestLetter);
        break;
      case Slot::DigitOrSign:
        width += std::max({widestDigit, metrics.horizontalAdvance(QChar(u'+')),
                           metrics.horizontalAdvance(QChar(u'-')), metrics.horizontalAdvance(QChar(Blank))});
        break;
      case Slot::Literal:
        width += metrics.horizontalAdvance(literals_[i]);
        break;
    }
  }
  // The line edit's own margins (2 pixels a side), the caret and a little
  // room for kerning.
  const QMargins margins = textMargins();
  QStyleOptionFrame option;
  initStyleOption(&option);
  const QSize contents(width + 4 + margins.left() + margins.right() + metrics.averageCharWidth(),
                       metrics.height() + 2);
  return style()->sizeFromContents(QStyle::CT_LineEdit, &option, contents, this).width();
}

void TMaskedEdit::SetMinimumBounds(int width, int height) {
  minWidth_ = width;
  minHeight_ = height;
  setMinimumSize(std::max(width, TextWidth()), height);
  resize(std::max(width, TextWidth()), std::max(height, QLineEdit::sizeHint().height()));
}

QSize TMaskedEdit::sizeHint() const {
  const QSize base = QLineEdit::sizeHint();
  return {std::max(minWidth_, TextWidth()), std::max(minHeight_, base.height())};
}

QSize TMaskedEdit::minimumSizeHint() const {
  const QSize base = QLineEdit::minimumSizeHint();
  return {std::max(minWidth_, TextWidth()), std::max(minHeight_, base.height())};
}

void TMaskedEdit::changeEvent(QEvent *event) {
  QLineEdit::changeEvent(event);
  if ((event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) && minWidth_ > 0)
    setMinimumSize(std::max(minWidth_, TextWidth()), minHeight_);
}

// ---------------------------------------------------------------- value edits

TValueEdit::TValueEdit(Format format, int lastField, QWidget *parent)
    : TMaskedEdit(parent), format_(format), lastField_(lastField) {
  setAlignment(Qt::AlignCenter);
}

void TValueEdit::KeyDown(int &key, Qt::KeyboardModifiers shift) {
  QChar step;
  if (KeysActive()) {
    if (key == Qt::Key_Up)
      step = u'+';
    else if (key == Qt::Key_Down)
      step = u'-';
    else if (key == Qt::Key_Delete || key == Qt::Key_Backspace ||
             (key == Qt::Key_Escape && !EscapeRestores()))
      key = 0;
  }
  TMaskedEdit::KeyDown(key, shift);
  if (!step.isNull() && KeysActive()) KeyPress(step);
}

void TValueEdit::KeyPress(QChar &key) {
  if (!KeysActive()) {
    TMaskedEdit::KeyPress(key);
    return;
  }
  SetSelStart(SelStart());
  if (key >= u'a' && key <= u'z') key = key.toUpper();
  try {
    const char16_t c = key.unicode();
    if (c == u'+' || c == u'-') {
      Step(c == u'+');
      key = QChar();
    } else if (Command(key)) {
      // Handled; the character goes on to the plain edit as it stands.
    } else if ((c >= u'0' && c <= u'9') || TypesLetter(key)) {
      if (!AcceptsText(Replaced(SelStart(), key))) key = QChar();
    } else {
      // Anything else, Backspace and Escape included (Escape did its work
      // as a key already), changes nothing.
      key = QChar();
    }
  } catch (...) {
    key = QChar();
  }
  TMaskedEdit::KeyPress(key);
}

bool TValueEdit::AcceptsText(const QString &candidate) const {
  const std::string text = candidate.toStdString();
  const long double x = format_.read(text);
  return InRange(x) && format_.write(x) == text;
}

void TValueEdit::Step(bool up) {
  const int p = std::min(SelStart(), lastField_);
  StepAt(p, up);
  SetSelStart(p);
}
