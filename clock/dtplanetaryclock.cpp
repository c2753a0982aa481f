#include "dtplanetaryclock.h"

#include "clockpainting.h"
#include "media.h"

#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <exception>

using namespace orvatide;
using DTPlanetaryClock::TColor;

namespace {

// Colours of the face (red, green, blue, alpha).
const QColor kRimGrey(175, 175, 175, 255);
const QColor kRimWhite(245, 245, 245, 255);
const QColor kOutline(0, 0, 0, 110);
const QColor kDialBlue(0, 58, 81, 255);
const QColor kMarkBlue(2, 94, 131, 255);
const QColor kGold(255, 215, 0, 255);
const QColor kMarkRim(255, 255, 255, 200);
const QColor kBoxRim(200, 200, 200, 200);
const QColor kBlack(0, 0, 0, 255);
const QColor kWhite(255, 255, 255, 255);
const QColor kHandWhite(245, 245, 245, 255);

const QString kSans = QStringLiteral("Sans");
const QString kTimes = QStringLiteral("Times");

// Height of the rim's light above the face's centre, in radii: low, so that
// the light grazes the rim and the band reads as a grey bezel under white
// text.
constexpr double kLightHeight = 0.15;

constexpr double kDeg = 3.14159265358979323846 / 180.0;

QImage NewLayer(int w, int h) {
  QImage image(std::max(w, 0), std::max(h, 0), QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  return image;
}

void RoundRect(QPainter &p, double x1, double y1, double x2, double y2, double radius, const QColor &pen,
               double penWidth, const QColor &fill) {
  p.setPen(QPen(pen, penWidth));
  p.setBrush(fill);
  p.drawRoundedRect(QRectF(QPointF(x1, y1), QPointF(x2, y2)), radius, radius);
}

void Ellipse(QPainter &p, double x, double y, double radius, const QColor &pen, double penWidth,
             const QColor &fill) {
  p.setPen(QPen(pen, penWidth));
  p.setBrush(fill);
  p.drawEllipse(QPointF(x, y), radius, radius);
}

void FillDisc(QPainter &p, double x, double y, double radius, const QColor &fill) {
  p.setPen(Qt::NoPen);
  p.setBrush(fill);
  p.drawEllipse(QPointF(x, y), radius, radius);
}

orvatide::ClockErrorSink &errorSink() {
  static orvatide::ClockErrorSink sink; // GUI thread only
  return sink;
}

QString UpperAscii(QString s) {
  for (QChar &c : s)
    if (c >= QLatin1Char('a') && c <= QLatin1Char('z')) c = QChar(c.unicode() - 'a' + 'A');
  return s;
}

} // namespace

namespace orvatide {

ClockErrorSink SetClockErrorSink(ClockErrorSink sink) {
  ClockErrorSink previous = std::move(errorSink());
  errorSink() = std::move(sink);
  return previous;
}

void ReportClockError(const QString &message) noexcept {
  try {
    const ClockErrorSink &sink = errorSink();
    if (sink) {
      sink(message);
      return;
    }
  } catch (...) {
    // The sink itself failed: fall back to the log.
  }
  qWarning("Orvatide clock: %s", qUtf8Printable(message));
}

} // namespace orvatide

TDTCustomPlanetaryClock::TDTCustomPlanetaryClock(QWidget *parent)
    : TDTCustomPlanetaryClock(parent, nullptr, nullptr) {}

TDTCustomPlanetaryClock::TDTCustomPlanetaryClock(
    QWidget *parent, std::unique_ptr<DTPlanetaryClock::ClockTimeSource> timeSource,
    std::unique_ptr<orvatide::BellSink> bells)
    : QWidget(parent), FTimeSource(std::move(timeSource)), FBells(std::move(bells)) {
  InitMediaResources();
  if (!FTimeSource) FTimeSource = std::make_unique<DTPlanetaryClock::SystemTimeSource>();
  if (!FBells) FBells = std::make_unique<SoundEffectBellSink>();
  Construct();
}

void TDTCustomPlanetaryClock::Construct() {
  resize(128, 128);
  FStyle = stlMidNightRoman;
  FLanguage = clEnglish;
  FSystemTimeZone = true;
  DrawFace();
  DrawMoon();
  DrawHands();
  FTimer = new QTimer(this);
  FTimer->setInterval(1000);
  FTimer->setTimerType(Qt::PreciseTimer);
  connect(FTimer, &QTimer::timeout, this, &TDTCustomPlanetaryClock::TimerTick);
  UpdateTimer();
}

TDTCustomPlanetaryClock::~TDTCustomPlanetaryClock() {
  if (FTimer) {
    FTimer->stop();
    FTimer->disconnect(this);
  }
}

// ---------------------------------------------------------------------------
// Property writers: compare, store, act.

void TDTCustomPlanetaryClock::SetEnabled(bool value) {
  if (value == FEnabled) return;
  FEnabled = value;
  UpdateTimer();
}

void TDTCustomPlanetaryClock::SetLatitude(Extended value) {
  if (value == FLatitude) return;
  FLatitude = value;
  DrawHands();
}

void TDTCustomPlanetaryClock::SetLongitude(Extended value) {
  if (value == FLongitude) return;
  FLongitude = value;
  DrawHands();
}

void TDTCustomPlanetaryClock::SetSystemTimeZone(bool value) {
  if (value == FSystemTimeZone) return;
  FSystemTimeZone = value;
  DrawHands();
}

void TDTCustomPlanetaryClock::SetStyle(TClockStyle value) {
  if (value == FStyle) return;
  FStyle = value;
  DrawFace();
}

void TDTCustomPlanetaryClock::SetLanguage(TClockLanguage value) {
  if (value == FLanguage) return;
  FLanguage = value;
  DrawFace();
}

// Internal writers of the recalculation.

void TDTCustomPlanetaryClock::SetHourRulerName(const QString &value) {
  if (value == FHourRulerName) return;
  FHourRulerName = value;
  DrawFace();
}

void TDTCustomPlanetaryClock::SetHourRulerColor(TColor value) {
  if (value == FHourRulerColor) return;
  FHourRulerColor = value;
  DrawFace();
}

void TDTCustomPlanetaryClock::SetPlanetaryRulerName(const QString &value) {
  if (value == FPlanetaryRulerName) return;
  FPlanetaryRulerName = value;
  DrawFace();
  RingAlarm();
}

void TDTCustomPlanetaryClock::SetPlanetaryRulerColor(TColor value) {
  if (value == FPlanetaryRulerColor) return;
  FPlanetaryRulerColor = value;
  DrawFace();
}

void TDTCustomPlanetaryClock::SetMonth(int value) {
  if (value == FMonth) return;
  FMonth = value;
  DrawFace();
}

void TDTCustomPlanetaryClock::SetDay(int value) {
  if (value == FDay) return;
  FDay = value;
  DrawFace();
}

void TDTCustomPlanetaryClock::SetWeekDay(int value) {
  if (value == FWeekDay) return;
  FWeekDay = value;
  DrawFace();
}

void TDTCustomPlanetaryClock::SetMoonPhase(Extended value) {
  if (value == FMoonPhase) return;
  FMoonPhase = value;
  DrawMoon();
}

// The bell of a new period ruler whose alarm is ticked: Bell1 when the
// period ruler is also the hour's ruler, Bell0 otherwise.
void TDTCustomPlanetaryClock::RingAlarm() {
  const QString sound = FHourRuler == FPlanetaryRuler ? QStringLiteral("Bell1") : QStringLiteral("Bell0");
  bool wanted = false;
  switch (FPlanetaryRuler) {
  case 1: wanted = FSunAlarm; break;
  case 2: wanted = FMoonAlarm; break;
  case 3: wanted = FMercuryAlarm; break;
  case 4: wanted = FVenusAlarm; break;
  case 5: wanted = FMarsAlarm; break;
  case 6: wanted = FJupiterAlarm; break;
  case 7: wanted = FSaturnAlarm; break;
  default: break;
  }
  if (wanted) PlayBell(sound);
}

void TDTCustomPlanetaryClock::PlayBell(const QString &name) {
  if (FBells) FBells->Play(name);
}

void TDTCustomPlanetaryClock::SetTimeSource(std::unique_ptr<DTPlanetaryClock::ClockTimeSource> source) {
  if (source) FTimeSource = std::move(source);
}

void TDTCustomPlanetaryClock::SetBellSink(std::unique_ptr<orvatide::BellSink> sink) {
  FBells = std::move(sink);
}

void TDTCustomPlanetaryClock::UpdateTimer() {
  if (!FTimer) return;
  if (FEnabled)
    FTimer->start();
  else
    FTimer->stop();
}

// ---------------------------------------------------------------------------
// Recalculation.

void TDTCustomPlanetaryClock::Recalculate(int &hour, int &minute, int &second) {
  DTPlanetaryClock::RecalcInput in;
  in.Now = FTimeSource->Now();
  in.Latitude = FLatitude;
  in.Longitude = FLongitude;
  in.Zone = FSystemTimeZone ? FTimeSource->SystemOffset() : FTimeZone / 24.0L;
  in.Language = static_cast<int>(FLanguage);
  in.HourRuler = FHourRuler;
  in.PlanetaryRuler = FPlanetaryRuler;
  const DTPlanetaryClock::RecalcResult res = DTPlanetaryClock::Recalculate(in);

  FCivilJulianDay = res.CivilJulianDay;
  FCivilTimeText = QString::fromStdString(res.CivilTimeText);
  FSunPosition = QString::fromStdString(res.SunPosition);
  FSunrise = res.Sunrise;
  FTransit = res.Transit;
  FSunset = res.Sunset;
  FSolarJulianDay = res.SolarJulianDay;
  if (res.Valid) {
    // Both rulers first: the alarm of the period ruler's name compares them.
    FHourRuler = res.HourRuler;
    FPlanetaryRuler = res.PlanetaryRuler;
    SetHourRulerName(QString::fromStdString(res.HourRulerName));
    SetHourRulerColor(res.HourRulerColor);
    SetPlanetaryRulerName(QString::fromStdString(res.PlanetaryRulerName));
    SetPlanetaryRulerColor(res.PlanetaryRulerColor);
  } else {
    SetHourRulerName(QStringLiteral("Civil Time"));
    SetHourRulerColor(0);
  }
  SetMonth(res.Month);
  SetDay(res.Day);
  SetWeekDay(res.WeekDay);
  if (res.MoonPhaseValid) SetMoonPhase(res.MoonPhase);
  DoChange();
  hour = res.Hour;
  minute = res.Minute;
  second = res.Second;
}

void TDTCustomPlanetaryClock::DoChange() { Q_EMIT OnChange(this); }

// ---------------------------------------------------------------------------
// Ticks and painting.

void TDTCustomPlanetaryClock::Tick() {
  DrawHands();
  update();
}

void TDTCustomPlanetaryClock::ReportFailure(QString &last, const QString &message) noexcept {
  try {
    if (message == last) return;
    // Held before the sink runs: a sink that shows a message box runs an
    // event loop in which the timer ticks again.
    last = message;
  } catch (...) {
    return;
  }
  ReportClockError(message);
}

void TDTCustomPlanetaryClock::TimerTick() {
  try {
    Tick();
    FTickError.clear();
  } catch (const std::exception &e) {
    ReportFailure(FTickError, QStringLiteral("The clock could not be updated: %1").arg(QString::fromUtf8(e.what())));
  } catch (...) {
    ReportFailure(FTickError, QStringLiteral("The clock could not be updated."));
  }
}

void TDTCustomPlanetaryClock::RedrawAll() {
  DrawFace();
  DrawMoon();
  DrawHands();
  FRedrawAll = false;
}

bool TDTCustomPlanetaryClock::LayersHaveSize(const QSize &size) const {
  return FFaceLayer.size() == size && FMoonLayer.size() == size && FHandsLayer.size() == size;
}

void TDTCustomPlanetaryClock::resizeEvent(QResizeEvent *event) {
  QWidget::resizeEvent(event);
  // A resize event that arrives after a paint already drew this size (the
  // late event of a hidden widget) needs nothing more.
  if (!LayersHaveSize(event->size())) FRedrawAll = true;
}

void TDTCustomPlanetaryClock::ComposeLayers(QPainter &p) const {
  p.setCompositionMode(QPainter::CompositionMode_SourceOver);
  p.drawImage(0, 0, FFaceLayer);
  p.drawImage(0, 0, FMoonLayer);
  p.drawImage(0, 0, FHandsLayer);
}

QImage TDTCustomPlanetaryClock::ComposedImage() const {
  QImage composite = NewLayer(width(), height());
  QPainter p(&composite);
  ComposeLayers(p);
  return composite;
}

void TDTCustomPlanetaryClock::paintEvent(QPaintEvent *event) {
  try {
    QWidget::paintEvent(event);
    // A size change not yet seen as a resize (a hidden widget's resize is
    // delivered late) counts as one too.
    if (FRedrawAll || !LayersHaveSize(size())) RedrawAll();
    // The layers go over the widget one after the other: source-over gives
    // the same picture as composing them first.
    QPainter p(this);
    ComposeLayers(p);
    FPaintError.clear();
  } catch (const std::exception &e) {
    ReportFailure(FPaintError, QStringLiteral("The clock could not be drawn: %1").arg(QString::fromUtf8(e.what())));
  } catch (...) {
    ReportFailure(FPaintError, QStringLiteral("The clock could not be drawn."));
  }
}

// ---------------------------------------------------------------------------
// The face layer.

void TDTCustomPlanetaryClock::DrawFace() {
  const int W = width(), H = height();
  const int cx = W / 2, cy = H / 2, r = std::min(cx, cy);
  QImage work = NewLayer(W, H);
  if (r > 0) {
    const double R = r;
    {
      QPainter p(&work);
      p.setRenderHint(QPainter::Antialiasing);
      FillDisc(p, cx, cy, 0.99 * R, kRimGrey); // outer disc
    }
    // The rim: a shaded sphere lit from above the centre.
    const int left = nint(cx - 0.98 * R), top = nint(cy - 0.98 * R);
    const int right = nint(cx + 0.98 * R) + 1, bottom = nint(cy + 0.98 * R) + 1;
    DrawPhongSphere(work, QRect(left, top, right - left, bottom - top), QPointF(cx, cy), kLightHeight * R, 4.0,
                    kRimWhite);
    {
      QPainter p(&work);
      p.setRenderHint(QPainter::Antialiasing);
      p.setPen(QPen(kOutline, 1.0));
      p.setBrush(Qt::NoBrush);
      p.drawEllipse(QPointF(cx, cy), 0.99 * R, 0.99 * R); // outline
      FillDisc(p, cx, cy, 0.9 * R, kRimGrey);             // ring
    }
    // The dial glows in the hour ruler's colour.
    FillEllipseRadialGradient(work, QPointF(cx, cy), 0.88 * R, 0.88 * R, kDialBlue, FromTColor(FHourRulerColor));

    QPainter p(&work);
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);

    // Date badge: month over weekday, boxes of equal width.
    int FH = r / 6;
    QFont font = FaceFont(kSans, FH);
    const QString M = UpperAscii(MonthName(FLanguage, FMonth));
    const QString D = UpperAscii(WeekDayName(FLanguage, FWeekDay));
    const QSizeF sM = TextSize(font, M), sD = TextSize(font, D);
    const double w = static_cast<int>(sM.width() + sD.width()) / 2; // integer halves
    const double hM = sM.height(), hD = sD.height();
    RoundRect(p, cx + 0.28 * R - 0.8 * w, cy - 0.01 * R - 1.2 * hM, cx + 0.28 * R + w, cy - 0.01 * R, 0.2 * hM,
              kBoxRim, 2.0, kBlack);
    TextOutCentred(p, font, cx + 0.28 * R, cy - 0.01 * R - 0.6 * hM - FH / 2.0, M, kWhite);
    RoundRect(p, cx + 0.28 * R - 0.8 * w, cy + 0.01 * R, cx + 0.28 * R + w, cy + 0.01 * R + 1.2 * hD, 0.2 * hD,
              kBoxRim, 2.0, kBlack);
    TextOutCentred(p, font, cx + 0.28 * R, cy + 0.01 * R + 0.6 * hD - FH / 2.0, D, kWhite);

    Ellipse(p, cx - 0.4 * R, cy, 0.2 * R, kBoxRim, 2.0, kBlack);  // Moon window
    Ellipse(p, cx + 0.5 * R, cy, 0.11 * R, kBoxRim, 2.0, kBlack); // day circle

    FH = r / 10;
    font = FaceFont(kSans, FH);
    TextOutCentred(p, font, cx + 0.5 * R, cy - FH / 2.0, QString::number(FDay), kWhite);

    // Hour marks and numerals; the period ruler's lucky numbers in gold.
    FH = r / 8;
    font = FaceFont(kTimes, FH);
    const bool sunrise = FStyle == stlSunrise || FStyle == stlSunriseRoman;
    const bool roman = FStyle == stlMidNightRoman || FStyle == stlSunriseRoman;
    for (int i = 1; i <= 12; ++i) {
      const double theta = 30.0 * i * kDeg;
      const double sn = std::sin(theta), cs = std::cos(theta);
      const int xm = cx + nint(0.8 * R * sn), ym = cy - nint(0.8 * R * cs);
      const double k = i <= 7 ? 0.7 : 0.68;
      const int xn = cx + nint(k * R * sn), yn = cy - nint(0.7 * R * cs);
      int n = i;
      if (sunrise) {
        n = (i + 6) % 12;
        if (n == 0) n = 12;
      }
      if (n <= 9 && DTPlanetaryClock::IsLuckyNumber(FPlanetaryRuler, n))
        Ellipse(p, xm, ym, 0.03 * R, kMarkRim, 1.0, kGold);
      else
        Ellipse(p, xm, ym, 0.02 * R, kMarkRim, 2.0, kMarkBlue);
      const QString numeral = roman ? QString::fromStdString(DTPlanetaryClock::IntToRoman(n)) : QString::number(n);
      TextOutCentred(p, font, xn, yn - FH / 1.7, numeral, kRimWhite);
    }
    TextOutCentred(p, font, cx, cy - nint(0.55 * R) - FH / 1.7, FHourRulerName, kRimWhite);

    // The period ruler in its colour, in a box half a letter wider.
    FH = r / 10;
    font = FaceFont(kTimes, FH);
    const QSizeF sP = TextSize(font, FPlanetaryRulerName), sX = TextSize(font, QStringLiteral("X"));
    const double yP = cy - nint(0.38 * R);
    RoundRect(p, cx - sP.width() / 2 - sX.width() / 2, yP - 0.6 * sP.height(), cx + sP.width() / 2 + sX.width() / 2,
              yP + 0.6 * sP.height(), 0.2 * sP.height(), kBoxRim, 2.0, kBlack);
    TextOutCentred(p, font, cx, yP - FH / 1.7, FPlanetaryRulerName, FromTColor(FPlanetaryRulerColor));

    FH = r / 14;
    font = FaceFont(kSans, FH);
    TextOutCentred(p, font, cx, cy - 0.23 * R - FH / 1.7, QStringLiteral("ORVATIDE"), kWhite);
    TextOutCentred(p, font, cx, cy + 0.45 * R - FH / 2.0, QStringLiteral("Civil Time"), kWhite);
    // Product and maker along the bottom of the rim, leaning with it.
    const double yBottom = cy + nint(0.88 * R);
    TextOutAngleCentred(p, font, cx - nint(0.195 * R), yBottom, -160, QStringLiteral("Quillane"), kWhite);
    TextOutAngleCentred(p, font, cx + nint(0.195 * R), yBottom, 160, QStringLiteral("Tessavine"), kWhite);
  }
  FFaceLayer = work;
}

// ---------------------------------------------------------------------------
// The Moon and hands layers.

void TDTCustomPlanetaryClock::DrawMoon() {
  const int W = width(), H = height();
  const int cx = W / 2, cy = H / 2, r = std::min(cx, cy);
  const double m = 0.15 * r;
  QString error;
  const QImage disc = r > 0 ? MoonDisc(m, &error) : QImage();
  if (!error.isEmpty()) {
    // Without the picture the layer stays as it was and the clock runs on.
    // Only a layer of another size (the clock was resized) is emptied, so
    // that no Moon is drawn out of its window.
    ReportFailure(FMoonError, error);
    if (FMoonLayer.size() != QSize(W, H)) FMoonLayer = NewLayer(W, H);
    return;
  }
  FMoonError.clear();
  QImage work = NewLayer(W, H);
  if (!disc.isNull()) {
    const QImage moon = ShadeMoon(disc, m, FMoonPhase);
    QPainter p(&work);
    p.drawImage(nint(cx - 0.4 * r - m), nint(cy - m), moon);
  }
  FMoonLayer = work;
}

void TDTCustomPlanetaryClock::DrawHands() {
  int hour = 0, minute = 0, second = 0;
  Recalculate(hour, minute, second);

  const int W = width(), H = height();
  const int cx = W / 2, cy = H / 2, r = std::min(cx, cy);
  QImage work = NewLayer(W, H);
  if (r > 0) {
    const double R = r;
    auto endPoint = [&](double degrees, double d) {
      const double t = degrees * kDeg;
      return QPointF(cx + nint(d * std::sin(t)), cy - nint(d * std::cos(t)));
    };
    const QPointF secondEnd = endPoint(6.0 * second, 0.78 * R);
    const QPointF minuteEnd = endPoint(6.0 * minute, 0.68 * R);
    const QPointF hourEnd = endPoint(30.0 * hour + minute / 2.0, 0.5 * R);

    QPainter p(&work);
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    const int FH = r / 6;
    const QFont font = FaceFont(kSans, FH);

    const QSizeF sS = TextSize(font, FSunPosition);
    RoundRect(p, cx - 0.6 * sS.width(), cy + 0.33 * R - 0.65 * sS.height(), cx + 0.6 * sS.width(),
              cy + 0.33 * R + 0.65 * sS.height(), 0.2 * sS.height(), kBoxRim, 2.0, kBlack);
    TextOutCentred(p, font, cx, cy + 0.33 * R - FH / 2.0, FSunPosition, kWhite);

    const QSizeF sC = TextSize(font, FCivilTimeText);
    RoundRect(p, cx - 0.6 * sC.width(), cy + 0.56 * R - 0.6 * sC.height(), cx + 0.6 * sC.width(),
              cy + 0.56 * R + 0.6 * sC.height(), 0.2 * sC.height(), kBoxRim, 2.0, kBlack);
    TextOutCentred(p, font, cx, cy + 0.56 * R - FH / 2.0, FCivilTimeText, kWhite);

    const QPointF centre(cx, cy);
    p.setPen(QPen(kHandWhite, 0.035 * R, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(centre, hourEnd);
    p.setPen(QPen(kHandWhite, 0.03 * R, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(centre, minuteEnd);
    p.setPen(QPen(kGold, 0.02 * R, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(centre, secondEnd);
    Ellipse(p, cx, cy, 0.04 * R, kHandWhite, 0.02 * R, kGold); // hub
  }
  FHandsLayer = work;
}
