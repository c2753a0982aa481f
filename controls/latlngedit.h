#pragma once
// The latitude and longitude edits: a latitude text "45N30'00"" or a
// longitude text "012E30'00"" kept in step with its angle in radians and
// the degree, hour and zodiac texts of that angle.
//
// Up and Down (or "+" and "-") step the field under the caret; a digit or a
// hemisphere letter is taken only when the text it makes reads and formats
// back to itself. Delete and Backspace delete nothing; Escape brings back
// the text the edit held when it received the focus. Stepping also works
// in a read-only edit; typing never changes one, and Escape goes on to its
// window.
#include <cstdint>

#include <QString>

#include "angleformats.h"
#include "maskededit.h"

// Steps of an angle by degrees, arc minutes and arc seconds, each single
// step reduced into [0, 2π). The n-fold forms apply the single step n times
// in a row (nothing for n ≤ 0), so ten steps are not one step of ten units.
namespace AngleSteps {

// π/180, π/10800 and π/648000, each stored as its extended value.
inline constexpr long double OneDegree = 0.0174532925199432957691L;
inline constexpr long double OneArcMinute = 0.000290888208665721596147L;
inline constexpr long double OneArcSecond = 0.00000484813681109535993576L;

long double IncDegree(long double x);
long double IncMinute(long double x);
long double IncSecond(long double x);
long double DecDegree(long double x);
long double DecMinute(long double x);
long double DecSecond(long double x);

long double IncDegrees(std::int32_t n, long double x);
long double IncMinutes(std::int32_t n, long double x);
long double IncSeconds(std::int32_t n, long double x);
long double DecDegrees(std::int32_t n, long double x);
long double DecMinutes(std::int32_t n, long double x);
long double DecSeconds(std::int32_t n, long double x);

} // namespace AngleSteps

namespace LatEdit {
using namespace AngleSteps;
} // namespace LatEdit

namespace LngEdit {
using namespace AngleSteps;
} // namespace LngEdit

// What the two coordinate edits share: the values every change recomputes
// and the stepping by the caret position.
class TCoordinateEdit : public TValueEdit {
  Q_OBJECT
  Q_PROPERTY(double radians READ radians STORED false)
  Q_PROPERTY(QString DegMin READ DegMin STORED false)
  Q_PROPERTY(QString DegMinSec READ DegMinSec STORED false)
  Q_PROPERTY(QString HourMin READ HourMin STORED false)
  Q_PROPERTY(QString HourMinSec READ HourMinSec STORED false)

public:
  long double radians() const { return radians_; }
  QString DegMin() const { return degMin_; }
  QString DegMinSec() const { return degMinSec_; }
  QString HourMin() const { return hourMin_; }
  QString HourMinSec() const { return hourMinSec_; }

  // One step of the table by caret position: the unit and the count.
  enum class Unit { None, Degree, Minute, Second };
  struct StepRow {
    Unit unit;
    std::int32_t count;
  };
  struct Layout {
    long double (*read)(std::string_view);
    std::string (*write)(long double);
    char positive, negative; // hemisphere letters
    int lastDigit;           // the caret on or after the closing sign counts here
    const StepRow *steps;    // lastDigit + 1 rows
  };

protected:
  TCoordinateEdit(const Layout &layout, QWidget *parent);

  void Change() override;
  void StepAt(int p, bool up) override;
  bool TypesLetter(QChar c) const override;

  // The values beyond the common ones (the longitude's).
  virtual void ChangeMore() {}

private:
  const Layout &layout_;
  long double radians_ = 0;
  QString degMin_, degMinSec_, hourMin_, hourMinSec_;
};

class TLatEdit : public TCoordinateEdit {
  Q_OBJECT
public:
  explicit TLatEdit(QWidget *parent = nullptr);
};

class TLngEdit : public TCoordinateEdit {
  Q_OBJECT
  Q_PROPERTY(double AsDayFraction READ AsDayFraction STORED false)
  Q_PROPERTY(QString ZodiacMin READ ZodiacMin STORED false)
  Q_PROPERTY(QString ZodiacMinSec READ ZodiacMinSec STORED false)

public:
  explicit TLngEdit(QWidget *parent = nullptr);

  long double AsDayFraction() const { return asDayFraction_; }
  QString ZodiacMin() const { return zodiacMin_; }
  QString ZodiacMinSec() const { return zodiacMinSec_; }

protected:
  void ChangeMore() override;

private:
  long double asDayFraction_ = 0;
  QString zodiacMin_, zodiacMinSec_;
};
