#pragma once
// The offset edit (an offset of civil time from Universal Time, "+05:30")
// and the time-of-day edit ("12:00:00"), each kept in step with its angle
// (2π per 24 hours) and that angle in days, hours, minutes and seconds.
//
// Up and Down (or "+" and "-") step the place under the caret by tens or
// units; on the offset's sign they set the sign. A digit is taken only when
// the text it makes reads and formats back to itself. Delete and Backspace
// delete nothing; Escape brings back the text the edit held when it
// received the focus. Stepping also works in a read-only edit; typing never
// changes one, and Escape goes on to its window.
#include <optional>
#include <string>
#include <string_view>

#include <QString>

#include "maskededit.h"

// What the two edits share: the values and the stepping.
class TTimeAngleEdit : public TValueEdit {
  Q_OBJECT
  Q_PROPERTY(double radians READ radians STORED false)
  Q_PROPERTY(double AsHours READ AsHours STORED false)
  Q_PROPERTY(double AsMinutes READ AsMinutes STORED false)
  Q_PROPERTY(double AsSeconds READ AsSeconds STORED false)
  Q_PROPERTY(double AsDayFraction READ AsDayFraction STORED false)

public:
  long double radians() const { return radians_; }
  long double AsHours() const { return asHours_; }
  long double AsMinutes() const { return asMinutes_; }
  long double AsSeconds() const { return asSeconds_; }
  long double AsDayFraction() const { return asDayFraction_; }

  struct Layout {
    long double (*read)(std::string_view);
    std::string (*write)(long double);
    // The text after a step at caret p ("+" when up); nothing where p has
    // no step.
    std::optional<std::string> (*step)(const std::string &text, int p, bool up);
    int lastDigit; // the caret behind the last digit counts here
  };

protected:
  TTimeAngleEdit(const Layout &layout, QWidget *parent);

  void Change() override;
  void StepAt(int p, bool up) override;

private:
  const Layout &layout_;
  long double radians_ = 0, asHours_ = 0, asMinutes_ = 0, asSeconds_ = 0, asDayFraction_ = 0;
};

class TTimeZone : public TTimeAngleEdit {
  Q_OBJECT
public:
  explicit TTimeZone(QWidget *parent = nullptr);
};

class TADTimeEdit : public TTimeAngleEdit {
  Q_OBJECT
public:
  explicit TADTimeEdit(QWidget *parent = nullptr);
};
