// Offset and time-of-day texts, their readers and steppers.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "angleformats.h"
#include "timeformats.h"

namespace {

using AngleFormats::Pi;
using AngleFormats::TwoPi;

// Converts hours to radians at π/12 per hour, so Hours(6) is π/2; Hms adds minutes and seconds as
// fractions of an hour.
long double Hours(long double h) { return h * Pi / 12.0L; }
long double Hms(int h, int m, long double s) { return Hours(h + m / 60.0L + s / 3600.0L); }

TEST(OffsetTexts, ReadsOffsets) {
  EXPECT_EQ(TimeZone::OffsetTextToRad("+05:30"), 5.5L * Pi / 12.0L);
  EXPECT_EQ(TimeZone::OffsetTextToRad("-03:00"), -3.0L * Pi / 12.0L);
  // Without a leading sign the text reads as zero, while letters before the sign are skipped.
  EXPECT_EQ(TimeZone::OffsetTextToRad("05:30"), 0.0L);
  EXPECT_EQ(TimeZone::OffsetTextToRad("UTC+05:30"), 5.5L * Pi / 12.0L);
  // An unfilled digit slot makes the whole text read as zero.
  EXPECT_EQ(TimeZone::OffsetTextToRad("+_5:30"), 0.0L);
  EXPECT_EQ(TimeZone::OffsetTextToRad("-00:00"), 0.0L);
  // Reading sets no limit on the fields: 99 h and 99 min read as 100.65 h, and "+24:00" stays
  // unreduced.
  EXPECT_NEAR(TimeZone::OffsetTextToRad("+99:99") * 12.0L / Pi, 100.65L, 1e-15L);
  EXPECT_EQ(TimeZone::OffsetTextToRad("+24:00"), 24.0L * Pi / 12.0L);
}

TEST(OffsetTexts, FormatsOffsets) {
  // The expected outcomes: 24 h wraps to "+00:00" but -24 h gives "-00:00"; -13 h keeps its sign
  // while 25 h wraps to "+01:00"; minutes round half up (1 min 30 s gives "+00:02", 23:59:40 rolls
  // over to "+00:00"); NaN and infinities give "+00:00".
  struct {
    long double angle;
    const char *text;
  } const cases[] = {
      {0.0L, "+00:00"},
      {-0.0L, "+00:00"},
      {Hours(5.5L), "+05:30"},
      {Hours(-24), "-00:00"},
      {Hours(24), "+00:00"},
      {Hours(25), "+01:00"},
      {Hours(-13), "-13:00"},
      {Hms(23, 59, 40), "+00:00"},
      {Hours(12), "+12:00"},
      {Hms(0, 0, -20), "-00:00"},
      {Hms(0, 1, 30), "+00:02"},
      {std::numeric_limits<long double>::quiet_NaN(), "+00:00"},
      {-std::numeric_limits<long double>::infinity(), "+00:00"},
  };
  for (const auto &c : cases) EXPECT_EQ(TimeFormats::RadToOffsetText(c.angle), c.text) << c.text;
}

// What the offset edit's typed-digit check sees: a text read and formatted
// again.
TEST(OffsetTexts, ReadAndFormattedAgain) {
  struct {
    const char *typed;
    const char *formatted;
  } const cases[] = {
      {"+05:30", "+05:30"}, {"+99:99", "+04:39"}, {"-00:00", "+00:00"}, {"+25:30", "+01:30"},
      {"+05:70", "+06:10"}, {"+15:30", "+15:30"}, {"-01:00", "-01:00"}, {"5+05:30", "+05:30"},
  };
  // "+99:99" reads as 100 h 39 min and shows as "+04:39" after four whole days are dropped;
  // "+05:70" carries to "+06:10"; a digit before the sign is skipped.
  for (const auto &c : cases)
    EXPECT_EQ(TimeFormats::RadToOffsetText(TimeZone::OffsetTextToRad(c.typed)), c.formatted) << c.typed;
}

TEST(TimeTexts, ReadsAndFormatsTimesOfDay) {
  EXPECT_EQ(ADTimeEdit::TimeTextToRad("12:00:00"), 12.0L * Pi / 12.0L);
  // Compared with a tolerance because 24 h times π/12 need not equal TwoPi in the last bit.
  EXPECT_NEAR(ADTimeEdit::TimeTextToRad("24:00:00"), TwoPi, 1e-18L);
  // A text with only hours and minutes reads as zero.
  EXPECT_EQ(ADTimeEdit::TimeTextToRad("12:00"), 0.0L);
  EXPECT_EQ(ADTimeEdit::TimeTextToRad("at 06:30:00 h"), 6.5L * Pi / 12.0L);

  // Seconds round half up, so 23:59:59.5 wraps to midnight; a negative angle wraps back into the
  // day, and tiny negative and infinite angles give midnight.
  struct {
    long double angle;
    const char *text;
  } const cases[] = {
      {Hms(23, 59, 59.6L), "00:00:00"},
      {Hms(23, 59, 59.5L), "00:00:00"},
      {Hms(23, 59, 58.4L), "23:59:58"},
      {Hms(0, 0, -1), "23:59:59"},
      {Hours(12), "12:00:00"},
      {Hours(25), "01:00:00"},
      {-1e-30L, "00:00:00"},
      {std::numeric_limits<long double>::infinity(), "00:00:00"},
  };
  for (const auto &c : cases) EXPECT_EQ(TimeFormats::RadToTimeText(c.angle), c.text) << c.text;

  struct {
    const char *typed;
    const char *formatted;
  } const read[] = {
      {"24:00:00", "00:00:00"}, {"29:00:00", "05:00:00"}, {"00:60:00", "01:00:00"},
      {"13:00:00", "13:00:00"}, {"23:59:59", "23:59:59"}, {"__:00:00", "00:00:00"},
  };
  // Fields beyond their range carry when formatted: 29 h wraps to 05:00:00 and 60 min becomes
  // 01:00:00.
  for (const auto &c : read)
    EXPECT_EQ(TimeFormats::RadToTimeText(ADTimeEdit::TimeTextToRad(c.typed)), c.formatted) << c.typed;
}

TEST(TimeTexts, HoursToRad) {
  // An hour is 15 degrees; the time-of-day and offset conversions must give the same radians.
  EXPECT_EQ(TimeZone::HoursToRad(2.0L), (2.0L * 15.0L) * (Pi / 180.0L));
  EXPECT_EQ(ADTimeEdit::HoursToRad(-1.5L), TimeZone::HoursToRad(-1.5L));
}

using Stepper = std::function<std::string(std::string_view, std::int32_t)>;

struct StepCase {
  const char *what;
  Stepper step;
  const char *text;
  std::int32_t n;
  const char *result;
};

TEST(Steppers, StepOffsetTexts) {
  // Offsets wrap at 24 h, so "-23:00" minus 1 h gives "-00:00". A negative n counts by its
  // magnitude, and even INT_MIN does: 2147483648 h is 8 h past whole days, so +05:00 gives +13:00.
  // An unreadable text steps from zero.
  const StepCase cases[] = {
      {"+23:00 + 1 h", TimeZone::AddHours, "+23:00", 1, "+00:00"},
      {"+00:30 - 1 h", TimeZone::SubHours, "+00:30", 1, "-00:30"},
      {"-00:30 + 1 h", TimeZone::AddHours, "-00:30", 1, "+00:30"},
      {"+05:00 + 10 h", TimeZone::AddHours, "+05:00", 10, "+15:00"},
      {"+15:00 + 10 h", TimeZone::AddHours, "+15:00", 10, "+01:00"},
      {"-23:00 - 1 h", TimeZone::SubHours, "-23:00", 1, "-00:00"},
      {"+00:59 + 1 min", TimeZone::AddMinutes, "+00:59", 1, "+01:00"},
      {"+05:59 + 1 min", TimeZone::AddMinutes, "+05:59", 1, "+06:00"},
      {"+05:00 - 10 h", TimeZone::SubHours, "+05:00", 10, "-05:00"},
      {"+05:30 - 10 min", TimeZone::SubMinutes, "+05:30", 10, "+05:20"},
      {"unreadable + 10 h", TimeZone::AddHours, "+_5:30", 10, "+10:00"},
      {"n = -10 as 10", TimeZone::AddHours, "+05:00", -10, "+15:00"},
      {"n = -1 min as 1", TimeZone::SubMinutes, "+05:00", -1, "+04:59"},
      {"n = 0", TimeZone::AddHours, "+05:00", 0, "+05:00"},
      {"most negative n", TimeZone::AddHours, "+05:00", INT_MIN, "+13:00"},
  };
  for (const auto &c : cases) EXPECT_EQ(c.step(c.text, c.n), c.result) << c.what;
}

TEST(Steppers, StepTimesOfDay) {
  // Times of day wrap around midnight in both directions; the unreadable "1_:00:00" steps from
  // 00:00:00.
  const StepCase cases[] = {
      {"23:59:59 + 1 s", ADTimeEdit::AddSeconds, "23:59:59", 1, "00:00:00"},
      {"00:00:00 - 1 s", ADTimeEdit::SubSeconds, "00:00:00", 1, "23:59:59"},
      {"20:00:00 + 10 h", ADTimeEdit::AddHours, "20:00:00", 10, "06:00:00"},
      {"05:00:00 - 10 h", ADTimeEdit::SubHours, "05:00:00", 10, "19:00:00"},
      {"12:59:00 + 1 min", ADTimeEdit::AddMinutes, "12:59:00", 1, "13:00:00"},
      {"12:00:00 - 10 min", ADTimeEdit::SubMinutes, "12:00:00", 10, "11:50:00"},
      {"12:00:00 + 10 s", ADTimeEdit::AddSeconds, "12:00:00", 10, "12:00:10"},
      {"n = -10 as 10", ADTimeEdit::SubHours, "05:00:00", -10, "19:00:00"},
      {"unreadable + 1 h", ADTimeEdit::AddHours, "1_:00:00", 1, "01:00:00"},
  };
  for (const auto &c : cases) EXPECT_EQ(c.step(c.text, c.n), c.result) << c.what;
}

TEST(Steppers, OverwriteChars) {
  // Both editors must overwrite alike: the position is 1-based, a zero or negative count writes
  // nothing, and no more than the source's characters are written, nor any past the end of the
  // text.
  for (const auto overwrite : {TimeZone::OverwriteChars, DateTimeEdit::OverwriteChars}) {
    EXPECT_EQ(overwrite("+05:30", 1, 1, "-"), "-05:30");
    EXPECT_EQ(overwrite("AD 2000-01-01 12:00:00", 1, 2, "BC"), "BC 2000-01-01 12:00:00");
    EXPECT_EQ(overwrite("+05:30", 6, 3, "789"), "+05:37"); // nothing behind the end
    EXPECT_EQ(overwrite("+05:30", 2, 0, "9"), "+05:30");
    EXPECT_EQ(overwrite("+05:30", 2, -1, "9"), "+05:30");
    EXPECT_EQ(overwrite("+05:30", 2, 3, "9"), "+95:30"); // no more than the source
  }
}

} // namespace
