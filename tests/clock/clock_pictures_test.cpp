// The layers as pictures, probed pixel by pixel (fonts differ between
// machines, so whole pictures are not compared).
#include "clock_fixture.h"
#include "clockpixels.h"
#include "clockview.h"
#include "facegeometry.h"
#include "facelayer.h"
#include "handslayer.h"
#include "moonlayer.h"

#include <QFontMetricsF>
#include <QPainter>

#include <gtest/gtest.h>

#include <string>
#include <utility>

using namespace clocktest;
using DTPlanetaryClock::LocalDateTime;

namespace {

const QColor kGold(255, 215, 0);
const QColor kMarkBlue(2, 94, 131);
const QColor kDialBlue(0, 58, 81);
const QColor kHandWhite(245, 245, 245);

// Where the face puts its parts, as numbers: the centre (integer halves of
// the size), r the smaller half, the Moon's window and square, the rows of
// the two boxes, the hands and the hub. A square, a wide and an odd size;
// at 181 by 241 the Moon's corner lies on a half pixel, which rounds to even.
TEST(ClockGeometry, ThePartsLieWhereTheirNumbersPutThem) {
  struct Centre {
    int cx, cy, r;
  };
  struct Moon {
    QPointF windowCentre;
    double windowRadius, radius;
    QRect square;
  };
  struct Boxes {
    double sunRow, civilRow;
    int fontHeight;
  };
  struct Hand {
    double length, width;
  };
  struct Hands {
    Hand hour, minute, second;
    double hubRadius, hubPen;
  };
  struct Case {
    QSize size;
    Centre centre;
    Moon moon;
    Boxes boxes;
    Hands hands;
  };
  const Case cases[] = {
      {{300, 300},
       {150, 150, 150},
       {{90, 150}, 30, 22.5, {68, 128, 45, 45}},
       {199.5, 234, 25},
       {{75, 5.25}, {102, 4.5}, {117, 3}, 6, 3}},
      {{300, 200},
       {150, 100, 100},
       {{110, 100}, 20, 15, {95, 85, 30, 30}},
       {133, 156, 16},
       {{50, 3.5}, {68, 3}, {78, 2}, 4, 2}},
      {{181, 241},
       {90, 120, 90},
       {{54, 120}, 18, 13.5, {40, 106, 27, 27}},
       {149.7, 170.4, 15},
       {{45, 3.15}, {61.2, 2.7}, {70.2, 1.8}, 3.6, 1.8}},
  };
  constexpr double kEps = 1e-9;
  for (const Case &k : cases) {
    SCOPED_TRACE(std::to_string(k.size.width()) + "x" + std::to_string(k.size.height()));
    const orvatide::FaceGeometry g = orvatide::FaceGeometry::For(k.size);
    EXPECT_FALSE(g.empty);
    EXPECT_EQ(g.size, k.size);
    EXPECT_EQ(g.cx, k.centre.cx);
    EXPECT_EQ(g.cy, k.centre.cy);
    EXPECT_EQ(g.r, k.centre.r);
    EXPECT_NEAR(g.moonWindowCentre.x(), k.moon.windowCentre.x(), kEps);
    EXPECT_NEAR(g.moonWindowCentre.y(), k.moon.windowCentre.y(), kEps);
    EXPECT_NEAR(g.moonWindowRadius, k.moon.windowRadius, kEps);
    EXPECT_NEAR(g.moonRadius, k.moon.radius, kEps);
    EXPECT_EQ(g.moonSquare, k.moon.square) << "the Moon's square is " << g.moonSquare.width() << " px at "
                                           << g.moonSquare.x() << "," << g.moonSquare.y();
    EXPECT_NEAR(g.sunRow, k.boxes.sunRow, kEps);
    EXPECT_NEAR(g.civilRow, k.boxes.civilRow, kEps);
    EXPECT_EQ(g.boxFontHeight, k.boxes.fontHeight);
    EXPECT_NEAR(g.hourLength, k.hands.hour.length, kEps);
    EXPECT_NEAR(g.hourWidth, k.hands.hour.width, kEps);
    EXPECT_NEAR(g.minuteLength, k.hands.minute.length, kEps);
    EXPECT_NEAR(g.minuteWidth, k.hands.minute.width, kEps);
    EXPECT_NEAR(g.secondLength, k.hands.second.length, kEps);
    EXPECT_NEAR(g.secondWidth, k.hands.second.width, kEps);
    EXPECT_NEAR(g.hubRadius, k.hands.hubRadius, kEps);
    EXPECT_NEAR(g.hubPen, k.hands.hubPen, kEps);
  }
}

TEST(ClockPictures, TransparentOutsideTheDisc) {
  ClockRig rig(At(2015, 4, 1, 9, 0, 0));
  const QImage composed = orvatide::ClockView(*rig.clock).ComposedImage();
  ASSERT_EQ(composed.size(), QSize(300, 300));
  for (QPoint p : {QPoint(0, 0), QPoint(299, 0), QPoint(0, 299), QPoint(299, 299), QPoint(40, 40)})
    EXPECT_EQ(qAlpha(composed.pixel(p)), 0) << p.x() << "," << p.y();
  // Inside the disc everything is opaque: rim, dial.
  for (QPoint p : {QPoint(150, 5), QPoint(150, 30), QPoint(295, 150)})
    EXPECT_EQ(qAlpha(composed.pixel(p)), 255) << p.x() << "," << p.y();
  EXPECT_EQ(qAlpha(orvatide::ClockView(*rig.clock).MoonLayer().pixel(20, 150)), 0);
  EXPECT_EQ(qAlpha(orvatide::ClockView(*rig.clock).HandsLayer().pixel(20, 150)), 0);
}

TEST(ClockPictures, TheDialGlowsInTheHourRulersColour) {
  // Jupiter rules the hour at 09:00; in polar day the centre is black.
  struct Case {
    LocalDateTime at;
    double latitude;
    QColor centre;
  };
  const Case cases[] = {
      {At(2015, 4, 1, 9, 0, 0), 45.0, QColor(187, 0, 187)},
      {At(2015, 6, 21, 9, 0, 0), 80.0, QColor(0, 0, 0)},
  };
  for (const Case &k : cases) {
    ClockRig rig(k.at, k.latitude);
    const QImage &face = orvatide::ClockView(*rig.clock).FaceLayer();
    // Just left of the centre, clear of the date badge and the Moon window.
    EXPECT_TRUE(Near(face.pixel(140, 150), k.centre, 30)) << k.latitude;
    // The dial's edge is dial blue.
    const QRgb edge = face.pixel(150 - 129, 150);
    EXPECT_TRUE(Near(edge, kDialBlue, 25))
        << k.latitude << " " << qRed(edge) << "," << qGreen(edge) << "," << qBlue(edge);
  }
}

TEST(ClockPictures, LuckyNumbersOfThePeriodRulerAreGold) {
  // Period ruler Mars (lucky 9) at 09:00, the Sun (lucky 1 and 4) at 15:00.
  struct Case {
    LocalDateTime at;
    TClockStyle style;
    std::vector<int> goldMarks; // mark i at 30*i degrees
  };
  const Case cases[] = {
      {At(2015, 4, 1, 9, 0, 0), TDTCustomPlanetaryClock::stlMidNight, {9}},
      {At(2015, 4, 1, 9, 0, 0), TDTCustomPlanetaryClock::stlSunriseRoman, {3}},
      {At(2015, 4, 1, 15, 0, 0), TDTCustomPlanetaryClock::stlMidNightRoman, {1, 4}},
      {At(2015, 4, 1, 15, 0, 0), TDTCustomPlanetaryClock::stlSunrise, {7, 10}},
  };
  for (const Case &k : cases) {
    ClockRig rig(k.at);
    rig.clock->SetStyle(k.style);
    const QImage &face = orvatide::ClockView(*rig.clock).FaceLayer();
    for (int i = 1; i <= 12; ++i) {
      const QPoint mark = OnDial(150, 150, 30.0 * i, 0.8 * 150);
      const bool gold = std::find(k.goldMarks.begin(), k.goldMarks.end(), i) != k.goldMarks.end();
      EXPECT_TRUE(Near(face.pixel(mark), gold ? kGold : kMarkBlue, 6))
          << "style " << k.style << " mark " << i << (gold ? " gold" : " blue");
      // The larger gold mark reaches 0.03r (4.5 px) from its centre.
      const QRgb edge = face.pixel(mark + QPoint(0, 3));
      EXPECT_EQ(Near(edge, kGold, 40), gold) << "style " << k.style << " mark " << i;
    }
  }
}

TEST(ClockPictures, TheMoonIsLitOnTheRightSideOfEachPhase) {
  const double m = 0.15 * 150;
  const QImage disc = orvatide::MoonDisc(m);
  ASSERT_FALSE(disc.isNull());
  ASSERT_EQ(disc.size(), QSize(45, 45));
  EXPECT_EQ(qAlpha(disc.pixel(0, 0)), 0); // cut to the disc
  EXPECT_EQ(qAlpha(disc.pixel(22, 22)), 255);
  // Lit (1), dark (0) or not probed (-1) at 0.8 m left of the centre, at
  // the centre and 0.8 m right of it. Waxing Moons are lit on the right.
  struct Case {
    long double phase;
    int left, centre, right;
  };
  const Case cases[] = {
      {0.0L, 0, 0, 0},     {0.1L, 0, 0, 1},   {0.2499L, 0, -1, 1}, {0.25L, 0, -1, 1},
      {0.2501L, 0, -1, 1}, {0.4L, 0, 1, 1},   {0.5L, 1, 1, 1},     {0.6L, 1, 1, 0},
      {0.7499L, 1, -1, 0}, {0.75L, 1, -1, 0}, {0.7501L, 1, -1, 0}, {0.9L, 1, 0, 0},
  };
  for (const Case &k : cases) {
    const QImage moon = orvatide::ShadeMoon(disc, m, k.phase);
    const int y = 22;
    const int xs[3] = {int(m - 0.8 * m), 22, int(m + 0.8 * m)};
    const int want[3] = {k.left, k.centre, k.right};
    for (int i = 0; i < 3; ++i) {
      if (want[i] < 0) continue;
      const int alpha = qAlpha(moon.pixel(xs[i], y));
      if (want[i])
        EXPECT_GT(alpha, 200) << double(k.phase) << " probe " << i;
      else
        EXPECT_LT(alpha, 40) << double(k.phase) << " probe " << i;
    }
  }
  // Near the quarters the halves split at the centre.
  for (long double p : {0.2499L, 0.2501L}) {
    const QImage moon = orvatide::ShadeMoon(disc, m, p);
    EXPECT_GT(qAlpha(moon.pixel(25, 22)), 200) << double(p);
    EXPECT_LT(qAlpha(moon.pixel(19, 22)), 40) << double(p);
  }
}

TEST(ClockPictures, TheMoonPictureIsDecodedAndScaledOnlyOncePerSize) {
  const QImage first = orvatide::MoonDisc(22.5);
  ASSERT_FALSE(first.isNull());
  EXPECT_EQ(orvatide::MoonDisc(22.5).cacheKey(), first.cacheKey()); // kept, not made anew
  const QImage other = orvatide::MoonDisc(15.0);
  EXPECT_EQ(other.size(), QSize(30, 30));
  const QImage again = orvatide::MoonDisc(22.5);
  EXPECT_EQ(again.size(), QSize(45, 45));
  EXPECT_EQ(again, first); // the same picture as before the other size
  // Ticks reuse the kept disc; shading works on a copy of it.
  ClockRig rig(At(2015, 4, 1, 9, 0, 0));
  const qint64 kept = orvatide::MoonDisc(22.5).cacheKey();
  rig.TickAt(At(2015, 4, 1, 9, 0, 1));
  rig.TickAt(At(2015, 4, 1, 9, 0, 2));
  EXPECT_EQ(orvatide::MoonDisc(22.5).cacheKey(), kept);
  EXPECT_EQ(orvatide::MoonDisc(22.5), first);
}

TEST(ClockPictures, TheMoonSitsInItsWindow) {
  ClockRig rig(At(2015, 4, 1, 9, 0, 0)); // a waxing gibbous Moon (phase about 0.4)
  const QImage layer = orvatide::ClockView(*rig.clock).MoonLayer();
  ASSERT_EQ(layer.size(), QSize(300, 300));
  ASSERT_GT(rig.clock->MoonPhase(), 0.3L);
  ASSERT_LT(rig.clock->MoonPhase(), 0.5L);
  // The square is 45 px at (68, 128); the lit right side, the dark left edge.
  EXPECT_GT(qAlpha(layer.pixel(68 + 40, 128 + 22)), 200);
  EXPECT_LT(qAlpha(layer.pixel(68 + 3, 128 + 22)), 40);
  EXPECT_EQ(qAlpha(layer.pixel(66, 150)), 0);
  EXPECT_EQ(qAlpha(layer.pixel(115, 150)), 0);
}

TEST(ClockPictures, HandsPointAtTheTimeShown) {
  // 80 N in midsummer: the hands show civil time. 03:30 and 15:30 look alike.
  for (int hour : {3, 15}) {
    ClockRig rig(At(2015, 6, 21, hour, 30, 0), 80.0, 15.0, 1.0);
    const QImage &hands = orvatide::ClockView(*rig.clock).HandsLayer();
    EXPECT_TRUE(Near(hands.pixel(OnDial(150, 150, 105.0, 0.4 * 150)), kHandWhite, 3)) << hour;  // hour hand
    EXPECT_TRUE(Near(hands.pixel(OnDial(150, 150, 180.0, 0.62 * 150)), kHandWhite, 3)) << hour; // minute hand
    EXPECT_TRUE(Near(hands.pixel(OnDial(150, 150, 0.0, 0.7 * 150)), kGold, 3)) << hour;         // second hand
    EXPECT_TRUE(Near(hands.pixel(150, 150), kGold, 3)) << hour;                                 // hub
    for (double angle : {30.0, 45.0, 300.0})
      EXPECT_EQ(qAlpha(hands.pixel(OnDial(150, 150, angle, 0.4 * 150))), 0) << hour << " at " << angle;
    // Beyond the hands' reach.
    EXPECT_EQ(qAlpha(hands.pixel(OnDial(150, 150, 105.0, 0.56 * 150))), 0) << hour;
    EXPECT_EQ(qAlpha(hands.pixel(OnDial(150, 150, 0.0, 0.82 * 150))), 0) << hour;
  }
  // The seconds move the second hand only.
  ClockRig rig(At(2015, 6, 21, 3, 30, 15), 80.0, 15.0, 1.0);
  EXPECT_TRUE(
      Near(orvatide::ClockView(*rig.clock).HandsLayer().pixel(OnDial(150, 150, 90.0, 0.7 * 150)), kGold, 3));
  EXPECT_TRUE(Near(orvatide::ClockView(*rig.clock).HandsLayer().pixel(OnDial(150, 150, 105.0, 0.4 * 150)),
                   kHandWhite, 3));
}

// The hands lie over the Moon. At 80 N on 2015-07-02 the Moon is full and
// the hands show civil time: at 03:00:45 the second hand crosses the Moon's
// window through its centre (90, 150), the hour and minute hands are far away.
TEST(ClockPictures, TheHandsLieOverTheMoon) {
  ClockRig rig(At(2015, 7, 2, 3, 0, 45), 80.0, 15.0, 1.0);
  ASSERT_EQ(rig.clock->HourRulerName(), QStringLiteral("Civil Time"));
  ASSERT_GT(rig.clock->MoonPhase(), 0.45L);
  ASSERT_LT(rig.clock->MoonPhase(), 0.55L);
  const QPoint onHand(90, 150), offHand(90, 140);
  const QImage moon = orvatide::ClockView(*rig.clock).MoonLayer();
  ASSERT_GT(qAlpha(moon.pixel(onHand)), 200); // the Moon is lit under the hand
  ASSERT_EQ(qAlpha(moon.pixel(offHand)), 255);
  ASSERT_TRUE(Near(orvatide::ClockView(*rig.clock).HandsLayer().pixel(onHand), kGold, 3));
  // The picture a paint composes, and what the control paints.
  const std::pair<const char *, QImage> pictures[] = {
      {"composed", orvatide::ClockView(*rig.clock).ComposedImage()},
      {"painted", rig.clock->grab().toImage()},
  };
  for (const auto &[name, picture] : pictures) {
    EXPECT_TRUE(Near(picture.pixel(onHand), kGold, 3)) << name;
    EXPECT_EQ(picture.pixel(offHand), moon.pixel(offHand)) << name; // beside the hand, the Moon
  }
}

// The hands layer brought up to date second by second equals the layer
// drawn whole: the seconds alone, the minute hand over the seconds, the hour
// hand over the civil time as the minute turns, a narrower control.
TEST(ClockPictures, TheHandsLayerKeptSecondBySecondIsTheWholeLayer) {
  struct Stretch {
    QSize size;
    int hour, minute, second, seconds;
  };
  for (const Stretch &s : {Stretch{{300, 300}, 3, 14, 50, 75}, Stretch{{300, 300}, 6, 28, 55, 15},
                           Stretch{{300, 300}, 5, 58, 50, 80}, Stretch{{260, 300}, 9, 59, 57, 5}}) {
    orvatide::HandsPainter painter, whole;
    orvatide::HandsPicture picture;
    const orvatide::FaceGeometry face = orvatide::FaceGeometry::For(s.size);
    picture.sun = QStringLiteral("10Ar37'05\"");
    auto at = [&](int step) {
      const int t = s.hour * 3600 + s.minute * 60 + s.second + step;
      picture.hour = t / 3600 % 12;
      picture.minute = t / 60 % 60;
      picture.second = t % 60;
      picture.civil = QString::asprintf("%d:%02d:%02d", t / 3600, t / 60 % 60, t % 60);
      return painter.Layout(face, picture);
    };
    orvatide::HandsPainter::Geometry was = at(0);
    QImage layer = orvatide::HandsPainter::Layer(was);
    for (int step = 1; step <= s.seconds; ++step) {
      orvatide::HandsPainter::Geometry now = at(step);
      orvatide::HandsPainter::Update(layer, was, now);
      ASSERT_EQ(layer, whole.Layer(face, picture)) << picture.civil.toStdString();
      was = std::move(now);
    }
  }
}

TEST(ClockPictures, AWideControlKeepsARoundFaceInTheMiddle) {
  ClockRig rig(At(2015, 4, 1, 9, 0, 0));
  rig.clock->resize(400, 200);
  rig.Repaint();
  const QImage &face = orvatide::ClockView(*rig.clock).FaceLayer();
  EXPECT_EQ(qAlpha(face.pixel(60, 100)), 0);
  EXPECT_EQ(qAlpha(face.pixel(340, 100)), 0);
  EXPECT_EQ(qAlpha(face.pixel(200, 3)), 255);
  EXPECT_TRUE(Near(face.pixel(200 - 7, 100), QColor(187, 0, 187), 40));
}

} // namespace
