// A shown clock driven second by second through the moments of a day that
// change its picture: after every tick the picture it keeps, and what
// reached its window, must equal a picture built from scratch for the same
// instant: a face drawn by a new clock, the Moon shaded anew, the hands
// drawn whole. Twenty minutes are run second by second around civil and solar
// midnight, sunrise, transit and sunset (each begins a temporal hour, and
// the period ruler changes several times within it), with a change of style
// and language and resizes (of both sides, of the height alone and of the
// width alone) between ticks; a whole day is run in uneven steps of nearly
// five minutes, so that every hour of the day is seen too, as a clock sees
// it after a pause. Each stretch runs in pieces side by side: a piece is a
// clock of its own that starts at the piece's first second with the
// settings in force then, so that together they tick through every second
// of the stretch.
#include "clock_fixture.h"
#include "clockpixels.h"
#include "clockview.h"
#include "facegeometry.h"
#include "facelayer.h"
#include "handslayer.h"
#include "moonlayer.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QPainter>
#include <QScreen>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

using namespace clocktest;
using DTPlanetaryClock::LocalDateTime;

namespace {

constexpr double kLatitude = 45.0, kLongitude = 30.0, kZoneHours = 2.0;
const QColor kBackground(48, 52, 58);

LocalDateTime Plus(LocalDateTime t, int seconds) {
  // Whole days stay within the month of these tests.
  int s = t.Hour * 3600 + t.Minute * 60 + t.Second + seconds;
  int days = 0;
  while (s >= 86400) {
    s -= 86400;
    ++days;
  }
  t.Day += days;
  if (t.Month == 3 && t.Day > 31) {
    t.Month = 4;
    t.Day -= 31;
  }
  t.Hour = s / 3600;
  t.Minute = (s / 60) % 60;
  t.Second = s % 60;
  return t;
}

// What the face shows.
using FaceKey = std::tuple<QSize, int, int, QString, unsigned, int, QString, unsigned, int, int, int>;

FaceKey FaceKeyOf(const TDTPlanetaryClock &c) {
  return {c.size(),
          int(c.Style()),
          int(c.Language()),
          c.HourRulerName(),
          c.HourRulerColor(),
          c.PlanetaryRuler(),
          c.PlanetaryRulerName(),
          c.PlanetaryRulerColor(),
          c.Month(),
          c.Day(),
          c.WeekDay()};
}

// The picture of a clock built from scratch.
class Reference {
public:
  // Face, Moon and hands for the clock's current values at instant now.
  void Build(const TDTPlanetaryClock &clock, const LocalDateTime &now) {
    const QSize size = clock.size();
    const FaceKey key = FaceKeyOf(clock);
    if (key != faceKey_) {
      // A new clock at the same instant, place and settings draws the face.
      auto source = std::make_unique<DTPlanetaryClock::FixedTimeSource>(now, kZoneHours / 24.0L);
      TDTPlanetaryClock fresh(nullptr, std::move(source), std::make_unique<RecordingBells>(bells_));
      fresh.resize(size);
      fresh.SetTimeZone(kZoneHours);
      fresh.SetSystemTimeZone(false);
      fresh.SetLatitude(kLatitude);
      fresh.SetLongitude(kLongitude);
      fresh.SetStyle(clock.Style());
      fresh.SetLanguage(clock.Language());
      face = orvatide::ClockView(fresh).FaceLayer();
      ASSERT_EQ(FaceKeyOf(fresh), key);
      faceKey_ = key;
    }

    const int cx = size.width() / 2, cy = size.height() / 2, r = std::min(cx, cy);
    const double m = 0.15 * r;
    moon = QImage(size, QImage::Format_ARGB32_Premultiplied);
    moon.fill(Qt::transparent);
    {
      QPainter p(&moon);
      p.drawImage(orvatide::nint(cx - 0.4 * r - m), orvatide::nint(cy - m),
                  orvatide::ShadeMoon(orvatide::MoonDisc(m), m, clock.MoonPhase()));
    }

    // The time the hands show, from the astronomy itself.
    DTPlanetaryClock::RecalcInput in;
    in.Now = now;
    in.Latitude = kLatitude;
    in.Longitude = kLongitude;
    in.Zone = kZoneHours / 24.0L;
    in.Language = int(clock.Language());
    const DTPlanetaryClock::RecalcResult res = DTPlanetaryClock::Recalculate(in);
    orvatide::HandsPicture shown;
    shown.hour = res.Hour;
    shown.minute = res.Minute;
    shown.second = res.Second;
    shown.sun = QString::fromStdString(res.SunPosition);
    shown.civil = QString::fromStdString(res.CivilTimeText);
    hands = handsPainter_.Layer(orvatide::FaceGeometry::For(size), shown);

    // Composed by the painter: the face, then the Moon and the hands over it.
    composed = face.copy();
    {
      QPainter p(&composed);
      p.drawImage(0, 0, moon);
      p.drawImage(0, 0, hands);
    }
  }

  QImage face, moon, hands, composed;

private:
  std::shared_ptr<BellLog> bells_ = std::make_shared<BellLog>();
  FaceKey faceKey_;
  orvatide::HandsPainter handsPainter_;
};

// The first pixel where two pictures differ, as text.
std::string FirstDifference(const QImage &a, const QImage &b) {
  if (a.size() != b.size()) return "sizes differ";
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x)
      if (a.pixel(x, y) != b.pixel(x, y))
        return "at " + std::to_string(x) + "," + std::to_string(y) + ": " + std::to_string(a.pixel(x, y)) +
               " instead of " + std::to_string(b.pixel(x, y));
  return "no difference";
}

struct Stretch {
  const char *name;
  LocalDateTime start;
  int seconds;
  int stride = 1;           // seconds per tick
  bool settings = false;    // style, language and size change on the way
  int minPeriods, minHours; // changes the stretch must hold
  int piece = 200;          // seconds of a piece, a whole number of ticks
};

// The changes of a stretch with settings, made between ticks at these
// seconds of the stretch, before the tick of that second.
struct SettingChange {
  int step;
  void (*make)(TDTPlanetaryClock &);
};
const SettingChange kSettingChanges[] = {
    {400, [](TDTPlanetaryClock &c) { c.SetStyle(TDTCustomPlanetaryClock::stlSunrise); }},
    {407, [](TDTPlanetaryClock &c) { c.SetLanguage(TDTCustomPlanetaryClock::clGerman); }},
    {900, [](TDTPlanetaryClock &c) { c.resize(280, 250); }},
    {1000, [](TDTPlanetaryClock &c) { c.resize(300, 300); }},
    {1050, [](TDTPlanetaryClock &c) { c.resize(300, 260); }}, // the height alone
    {1100, [](TDTPlanetaryClock &c) { c.resize(260, 260); }}, // the width alone
};

// When the Sun rises (0), transits (1) or sets (2) on 2015-04-01 at the
// test's place, to the whole minute, in civil time.
LocalDateTime SunEvent(int which) {
  DTPlanetaryClock::RecalcInput in;
  in.Now = At(2015, 4, 1, 12, 0, 0);
  in.Latitude = kLatitude;
  in.Longitude = kLongitude;
  in.Zone = kZoneHours / 24.0L;
  const DTPlanetaryClock::RecalcResult r = DTPlanetaryClock::Recalculate(in);
  const Extended angle = which == 0 ? r.Sunrise : which == 1 ? r.Transit : r.Sunset;
  const int minutes =
      int(std::nearbyint(double(angle / (2.0L * 3.14159265358979323846264338327950288L)) * 1440.0));
  return At(2015, 4, 1, minutes / 60, minutes % 60, 0);
}

// Ten minutes before t (within the day).
LocalDateTime Before(LocalDateTime t) {
  const int minutes = t.Hour * 60 + t.Minute - 10;
  t.Hour = minutes / 60;
  t.Minute = minutes % 60;
  return t;
}

// Wednesday 2015-04-01 at 45 N, 30 E: civil midnight and solar midnight
// (about four minutes later), sunrise, transit and sunset, and the day (301
// ticks, in pieces of 43).
std::vector<Stretch> Stretches() {
  return {Stretch{"Midnight", At(2015, 3, 31, 23, 52, 0), 1200, 1, false, 3, 1},
          Stretch{"Sunrise", Before(SunEvent(0)), 1200, 1, false, 3, 1},
          Stretch{"Transit", Before(SunEvent(1)), 1200, 1, true, 3, 1},
          Stretch{"Sunset", Before(SunEvent(2)), 1200, 1, false, 3, 1},
          Stretch{"Day", At(2015, 4, 1, 0, 0, 0), 86399, 287, false, 100, 20, 43 * 287}};
}

void PrintTo(const Stretch &stretch, std::ostream *os) { *os << stretch.name; }

// The seconds (from, to] of a stretch.
struct Piece {
  Stretch stretch;
  int from, to;
  int First() const { return from + stretch.stride; }
  int Last() const { return to - (to - from) % stretch.stride; }
};

std::vector<Piece> Pieces() {
  std::vector<Piece> pieces;
  for (const Stretch &s : Stretches())
    for (int from = 0; from + s.stride <= s.seconds; from += s.piece)
      pieces.push_back(Piece{s, from, std::min(from + s.piece, s.seconds)});
  return pieces;
}

void PrintTo(const Piece &piece, std::ostream *os) {
  *os << piece.stretch.name << ", seconds " << piece.First() << " to " << piece.Last();
}

// Transit_Seconds401To600: the seconds of the stretch its ticks show.
std::string PieceName(const ::testing::TestParamInfo<Piece> &info) {
  const Piece &p = info.param;
  return std::string(p.stretch.name) + "_Seconds" + std::to_string(p.First()) + "To" +
         std::to_string(p.Last());
}

// A 300 by 300 clock in window at the test's zone, its time from a fixed
// source (returned in time) starting at start.
CountingClock *ClockIn(QWidget &window, const LocalDateTime &start,
                       DTPlanetaryClock::FixedTimeSource *&time) {
  auto source = std::make_unique<DTPlanetaryClock::FixedTimeSource>(start, kZoneHours / 24.0L);
  time = source.get();
  auto *clock = new CountingClock(&window, std::move(source),
                                  std::make_unique<RecordingBells>(std::make_shared<BellLog>()));
  clock->setGeometry(0, 0, 300, 300);
  clock->SetTimeZone(kZoneHours);
  clock->SetSystemTimeZone(false);
  return clock;
}

class ClockDay : public ::testing::TestWithParam<Piece> {};

TEST_P(ClockDay, TheKeptPictureIsAlwaysTheOneBuiltFromScratch) {
  const Stretch &stretch = GetParam().stretch;
  const int from = GetParam().from, to = GetParam().to;
  QWidget window(nullptr, Qt::FramelessWindowHint);
  window.setFixedSize(300, 300);
  QPalette palette = window.palette();
  palette.setColor(QPalette::Window, kBackground);
  window.setPalette(palette);

  DTPlanetaryClock::FixedTimeSource *time = nullptr;
  CountingClock *clock = ClockIn(window, Plus(stretch.start, from), time);
  clock->SetLatitude(kLatitude);
  clock->SetLongitude(kLongitude);
  // The settings made before the piece's first second.
  int changes = 0;
  if (stretch.settings)
    for (const SettingChange &change : kSettingChanges)
      if (change.step <= from) change.make(*clock);
  window.show();
  QApplication::processEvents();
  clock->ResetCounts();

  Reference reference;
  int faceRebuilds = 0, periods = 0, hours = 0, dates = 0, moons = 0, ticks = 0;
  for (int step = GetParam().First(); step <= to; step += stretch.stride) {
    const LocalDateTime now = Plus(stretch.start, step);
    ++ticks;
    // Between ticks, as the setup window and the desktop do them.
    if (stretch.settings)
      for (const SettingChange &change : kSettingChanges)
        if (change.step == step) {
          change.make(*clock);
          ++changes;
        }

    const int period = clock->PlanetaryRuler(), hour = clock->HourRuler(), day = clock->Day();
    time->Set(now);
    clock->Tick();
    QApplication::processEvents(); // the repaint of what changed
    periods += clock->PlanetaryRuler() != period;
    hours += clock->HourRuler() != hour;
    dates += clock->Day() != day;

    reference.Build(*clock, now);
    const QImage kept = orvatide::ClockView(*clock).ComposedImage();
    if (kept != reference.composed) {
      // Which layer went wrong says more than the composed picture.
      EXPECT_EQ(orvatide::ClockView(*clock).FaceLayer(), reference.face)
          << FirstDifference(orvatide::ClockView(*clock).FaceLayer(), reference.face);
      EXPECT_EQ(orvatide::ClockView(*clock).MoonLayer(), reference.moon)
          << FirstDifference(orvatide::ClockView(*clock).MoonLayer(), reference.moon);
      EXPECT_EQ(orvatide::ClockView(*clock).HandsLayer(), reference.hands)
          << FirstDifference(orvatide::ClockView(*clock).HandsLayer(), reference.hands);
      FAIL() << "the kept picture differs " << FirstDifference(kept, reference.composed) << " after "
             << now.Hour << ":" << now.Minute << ":" << now.Second << " (step " << step << ")";
    }

    // What the window shows after every tick (Qt painted the changed
    // rectangles into the window's store): the picture over the window's
    // background.
    const QImage screen = window.screen()->grabWindow(window.winId()).toImage();
    QImage expected(screen.size(), screen.format());
    expected.fill(kBackground);
    {
      QPainter p(&expected);
      p.drawImage(clock->pos(), kept);
    }
    ASSERT_EQ(screen, expected) << FirstDifference(screen, expected) << " after " << now.Hour << ":"
                                << now.Minute << ":" << now.Second << " (step " << step << ")";
  }
  faceRebuilds = clock->faces;
  moons = clock->moons;
  // The face and Moon were redrawn no more often than they changed, and
  // once more for each change of a setting.
  EXPECT_LE(faceRebuilds, periods + hours + dates + changes);
  EXPECT_LE(moons, std::min(ticks, (to - from) / 60) + changes);
  RecordProperty("face_rebuilds", faceRebuilds);
  RecordProperty("moon_rebuilds", moons);
}

INSTANTIATE_TEST_SUITE_P(SecondBySecond, ClockDay, ::testing::ValuesIn(Pieces()), PieceName);

// Each stretch holds the changes it is there for: the clock's own rulers,
// ticked through the stretch without being shown.
class ClockDayStretch : public ::testing::TestWithParam<Stretch> {};

TEST_P(ClockDayStretch, HoldsTheChangesOfRulersItIsFor) {
  const Stretch &stretch = GetParam();
  DTPlanetaryClock::FixedTimeSource *time = nullptr;
  QWidget window;
  CountingClock *clock = ClockIn(window, stretch.start, time);
  clock->SetLatitude(kLatitude);
  clock->SetLongitude(kLongitude);
  int periods = 0, hours = 0;
  for (int step = stretch.stride; step <= stretch.seconds; step += stretch.stride) {
    const int period = clock->PlanetaryRuler(), hour = clock->HourRuler();
    time->Set(Plus(stretch.start, step));
    clock->Tick();
    periods += clock->PlanetaryRuler() != period;
    hours += clock->HourRuler() != hour;
  }
  EXPECT_GE(periods, stretch.minPeriods);
  EXPECT_GE(hours, stretch.minHours);
}

INSTANTIATE_TEST_SUITE_P(SecondBySecond, ClockDayStretch, ::testing::ValuesIn(Stretches()),
                         [](const ::testing::TestParamInfo<Stretch> &info) {
                           return std::string(info.param.name);
                         });

} // namespace

namespace {

// A tick repaints only what changed; a widget above the clock, beside it or
// in it must still show over it. After some ticks the window must hold what
// painting every widget anew gives.
enum class Cover { Nothing, SiblingOver, SiblingBeside, Child };

// Whether the screen comes to show expected in window within a deadline (an
// X server shows a flush only once it has handled it); says where it
// differs when not.
::testing::AssertionResult ScreenShows(QWidget &window, const QImage &expected) {
  QDeadlineTimer deadline(30000);
  QImage screen;
  QImage want;
  do {
    QApplication::processEvents();
    screen = window.screen()->grabWindow(window.winId()).toImage();
    want = expected.convertToFormat(screen.format());
    if (screen == want) return ::testing::AssertionSuccess();
    QTest::qWait(20);
  } while (!deadline.hasExpired());
  return ::testing::AssertionFailure() << FirstDifference(screen, want);
}

class ClockUnder : public ::testing::TestWithParam<Cover> {};

TEST_P(ClockUnder, TheWindowShowsWhatAWholeRepaintShows) {
  QWidget window(nullptr, Qt::FramelessWindowHint);
  window.setFixedSize(340, 300);
  QPalette palette = window.palette();
  palette.setColor(QPalette::Window, kBackground);
  palette.setColor(QPalette::Base, Qt::darkRed);
  window.setPalette(palette);
  const LocalDateTime start = At(2015, 4, 1, 9, 59, 50);
  DTPlanetaryClock::FixedTimeSource *time = nullptr;
  CountingClock *clock = ClockIn(window, start, time);
  QWidget *other = nullptr;
  switch (GetParam()) {
    case Cover::Nothing:
      break;
    case Cover::SiblingOver:
      other = new QWidget(&window);
      other->setGeometry(120, 150, 100, 150);
      break;
    case Cover::SiblingBeside:
      other = new QWidget(&window);
      other->setGeometry(300, 0, 40, 300);
      break;
    case Cover::Child:
      other = new QWidget(clock);
      other->setGeometry(100, 180, 100, 60);
      break;
  }
  if (other) {
    other->setAutoFillBackground(true);
    other->setBackgroundRole(QPalette::Base);
  }
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  QApplication::processEvents();
  for (int step = 1; step <= 20; ++step) {
    time->Set(Plus(start, step));
    clock->Tick();
    QApplication::processEvents();
  }
  const QImage whole = window.grab().toImage();
  EXPECT_TRUE(ScreenShows(window, whole));
  // Shown again, the window shows what its store holds, ticks included.
  window.hide();
  QApplication::processEvents();
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  EXPECT_TRUE(ScreenShows(window, whole));
}

void PrintTo(Cover cover, std::ostream *os) { *os << int(cover); }

std::string CoverName(const ::testing::TestParamInfo<Cover> &info) {
  static const char *const names[] = {"Nothing", "SiblingOver", "SiblingBeside", "Child"};
  return names[int(info.param)];
}

INSTANTIATE_TEST_SUITE_P(Widgets, ClockUnder,
                         ::testing::Values(Cover::Nothing, Cover::SiblingOver, Cover::SiblingBeside,
                                           Cover::Child),
                         CoverName);

} // namespace
