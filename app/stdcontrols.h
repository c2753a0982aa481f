#pragma once
// Thin standard controls whose class names and property names are the ones
// the settings file uses ("TEdit.Text", "TCheckBox.Checked",
// "TComboBox.ItemIndex", "TComboBox.Text").
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

class TEdit : public QLineEdit {
  Q_OBJECT
  Q_PROPERTY(QString Text READ text WRITE setText)
public:
  using QLineEdit::QLineEdit;
};

class TCheckBox : public QCheckBox {
  Q_OBJECT
  Q_PROPERTY(bool Checked READ isChecked WRITE setChecked)
public:
  using QCheckBox::QCheckBox;
};

// ItemIndex: the chosen item, -1 for none; setting an index that names no
// item (a stored value out of range) leaves the chosen item as it is, so
// the box never loses its item to a stored value. Text: the chosen item's
// text; setting it chooses the item of that text (or, when the box is
// editable, puts the text into its edit field).
class TComboBox : public QComboBox {
  Q_OBJECT
  Q_PROPERTY(int ItemIndex READ currentIndex WRITE SetItemIndex)
  Q_PROPERTY(QString Text READ currentText WRITE setCurrentText)
public:
  using QComboBox::QComboBox;
  void SetItemIndex(int Index) {
    if (Index >= 0 && Index < count()) setCurrentIndex(Index);
  }
};

// A label that reports a click of the left mouse button (pictures and
// notices that open a web page).
class TClickLabel : public QLabel {
  Q_OBJECT
public:
  using QLabel::QLabel;
signals:
  void Clicked();

protected:
  void mousePressEvent(QMouseEvent *event) override;
  void mouseReleaseEvent(QMouseEvent *event) override;

private:
  bool FPressed = false;
};
