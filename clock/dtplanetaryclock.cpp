#include "dtplanetaryclock.h"

#include "clockpainting.h"
#include "media.h"

#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <QResizeEvent>
#include <QTimer>

#include <algorithm>
#include <array>
#include <cmath>
#include <exception>

using namespace orvatide;
using namespace orvatide::colours;
using DTPlanetaryClock::TColor;

namespace {

const QString kSans = QStringLiteral("Sans");
const QString kTimes = QStringLiteral("Times");

// Height of the rim's light above the face's centre, in radii: low, so that
// the light grazes the rim and the band reads as a grey bezel under white
// text.
constexpr double kLightHeight = 0.15;

constexpr double kDeg = 3.14159265358979323846 / 180.0;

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
  if (!FBells) FBells = MakeDefaultBellSink();
  Construct();
}

void TDTCustomPlanetaryClock::Construct() {
  resize(128, 128);
  FStyle = stlMidNightRoman;
  FLanguage = clEnglish;
  FSystemTimeZone = true;
  // The layers are drawn when first painted or read, at the size the clock
  // has by then; the values are there at once.
  FRedrawAll = true;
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
  InvalidateFace();
}

void TDTCustomPlanetaryClock::SetLanguage(TClockLanguage value) {
  if (value == FLanguage) return;
  FLanguage = value;
  InvalidateFace();
}

// Internal writers of the recalculation.

void TDTCustomPlanetaryClock::SetHourRulerName(const QString &value) {
  if (value == FHourRulerName) return;
  FHourRulerName = value;
  InvalidateFace();
}

void TDTCustomPlanetaryClock::SetHourRulerColor(TColor value) {
  if (value == FHourRulerColor) return;
  FHourRulerColor = value;
  InvalidateFace();
}

void TDTCustomPlanetaryClock::SetPlanetaryRulerName(const QString &value) {
  if (value == FPlanetaryRulerName) return;
  FPlanetaryRulerName = value;
  InvalidateFace();
  RingAlarm();
}

void TDTCustomPlanetaryClock::SetPlanetaryRulerColor(TColor value) {
  if (value == FPlanetaryRulerColor) return;
  FPlanetaryRulerColor = value;
  InvalidateFace();
}

void TDTCustomPlanetaryClock::SetMonth(int value) {
  if (value == FMonth) return;
  FMonth = value;
  InvalidateFace();
}

void TDTCustomPlanetaryClock::SetDay(int value) {
  if (value == FDay) return;
  FDay = value;
  InvalidateFace();
}

void TDTCustomPlanetaryClock::SetWeekDay(int value) {
  if (value == FWeekDay) return;
  FWeekDay = value;
  InvalidateFace();
}

void TDTCustomPlanetaryClock::SetMoonPhase(Extended value) {
  if (value == FMoonPhase) return;
  FMoonPhase = value;
  // The phase moves every second, the picture about every two minutes.
  const int r = std::min(width() / 2, height() / 2);
  if (FMoonFailed || MoonShadeOf(0.15 * r, FMoonPhase) != FMoonShade) InvalidateMoon();
}

void TDTCustomPlanetaryClock::InvalidateFace() {
  FFaceStale = true;
  if (!FHoldRepaints) update();
}

void TDTCustomPlanetaryClock::InvalidateMoon() {
  FMoonStale = true;
  if (!FHoldRepaints) update(MoonRect());
}

// The bell of a new period ruler whose alarm is ticked: Bell1 when the
// period ruler is also the hour's ruler, Bell0 otherwise.
void TDTCustomPlanetaryClock::RingAlarm() {
  const QString sound = FHourRuler == FPlanetaryRuler ? QStringLiteral("Bell1") : QStringLiteral("Bell0");
  bool wanted = false;
  switch (FPlanetaryRuler) {
    case 1:
      wanted = FSunAlarm;
      break;
    case 2:
      wanted = FMoonAlarm;
      break;
    case 3:
      wanted = FMercuryAlarm;
      break;
    case 4:
      wanted = FVenusAlarm;
      break;
    case 5:
      wanted = FMarsAlarm;
      break;
    case 6:
      wanted = FJupiterAlarm;
      break;
    case 7:
      wanted = FSaturnAlarm;
      break;
    default:
      break;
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
  FSunPosition = FSunPositionFrom(res.SunPosition);
  FSunrise = res.Sunrise;
  FTransit = res.Transit;
  FSunset = res.Sunset;
  FSolarJulianDay = res.SolarJulianDay;
  if (res.Valid) {
    // Both rulers first: the alarm of the period ruler's name compares them.
    FHourRuler = res.HourRuler;
    FPlanetaryRuler = res.PlanetaryRuler;
    SetHourRulerName(FHourRulerNameFrom(res.HourRulerName));
    SetHourRulerColor(res.HourRulerColor);
    SetPlanetaryRulerName(FPlanetaryRulerNameFrom(res.PlanetaryRulerName));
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

namespace {

// Holds a flag set for the life of the scope.
class FlagScope {
public:
  explicit FlagScope(bool &flag) : flag_(flag), old_(flag) { flag_ = true; }
  ~FlagScope() { flag_ = old_; }
  FlagScope(const FlagScope &) = delete;
  FlagScope &operator=(const FlagScope &) = delete;

private:
  bool &flag_;
  bool old_;
};

} // namespace

void TDTCustomPlanetaryClock::Tick() {
  {
    // The changed parts are repainted below, not the whole clock.
    FlagScope hold(FHoldRepaints);
    DrawHands();
  }
  // A hidden clock draws nothing; showing it paints it whole. The changed
  // parts are marked for Qt to paint and flush.
  if (isVisible()) Refresh();
}

void TDTCustomPlanetaryClock::Refresh() {
  for (const QRect &r : UpdatePicture()) update(r);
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
    ReportFailure(FTickError,
                  QStringLiteral("The clock could not be updated: %1").arg(QString::fromUtf8(e.what())));
  } catch (...) {
    ReportFailure(FTickError, QStringLiteral("The clock could not be updated."));
  }
}

bool TDTCustomPlanetaryClock::LayersHaveSize(const QSize &size) const {
  return FFaceLayer.size() == size && FMoonArea == MoonRectFor(size) &&
         FMoonSquare.size() == FMoonArea.size() && FHandsLayer.size() == size &&
         FHandsDrawn.picture.size == size;
}

QRect TDTCustomPlanetaryClock::MoonRect() const { return MoonRectFor(size()); }

QRect TDTCustomPlanetaryClock::MoonRectFor(const QSize &size) {
  const int cx = size.width() / 2, cy = size.height() / 2, r = std::min(cx, cy);
  const double m = 0.15 * r;
  const int side = nint(2.0 * m);
  return QRect(nint(cx - 0.4 * r - m), nint(cy - m), side, side).adjusted(-1, -1, 1, 1);
}

QList<QRect> TDTCustomPlanetaryClock::UpdatePicture() {
  const QSize size(std::max(width(), 0), std::max(height(), 0));
  QList<QRect> dirty;
  if (FRedrawAll || !LayersHaveSize(size)) {
    if (FRedrawAll) {
      // A resize: one recalculation, then every layer anew.
      FRedrawAll = false;
      FlagScope hold(FHoldRepaints);
      DrawHands();
    }
    FFaceStale = FMoonStale = false;
    DrawFace();
    DrawMoon();
    UpdateHands(true, dirty);
    dirty = {QRect(QPoint(0, 0), size)};
  } else {
    bool whole = false;
    if (FFaceStale) {
      FFaceStale = false;
      DrawFace();
      whole = true;
    }
    if (FMoonStale) {
      FMoonStale = false;
      DrawMoon();
      dirty << MoonRect();
    }
    UpdateHands(false, dirty);
    if (whole) dirty = {QRect(QPoint(0, 0), size)};
  }
  return dirty;
}

const QImage &TDTCustomPlanetaryClock::FaceLayer() const {
  const_cast<TDTCustomPlanetaryClock *>(this)->Refresh();
  return FFaceLayer;
}

QImage TDTCustomPlanetaryClock::MoonLayer() const {
  const_cast<TDTCustomPlanetaryClock *>(this)->Refresh();
  QImage layer(FFaceLayer.size(), QImage::Format_ARGB32_Premultiplied);
  layer.fill(Qt::transparent);
  QPainter p(&layer);
  p.drawImage(FMoonArea.topLeft(), FMoonSquare);
  return layer;
}

const QImage &TDTCustomPlanetaryClock::HandsLayer() const {
  const_cast<TDTCustomPlanetaryClock *>(this)->Refresh();
  return FHandsLayer;
}

void TDTCustomPlanetaryClock::Compose(QPainter &p) const {
  p.drawImage(0, 0, FFaceLayer);
  p.drawImage(FMoonArea.topLeft(), FMoonSquare);
  p.drawImage(0, 0, FHandsLayer);
}

QImage TDTCustomPlanetaryClock::ComposedImage() const {
  const_cast<TDTCustomPlanetaryClock *>(this)->Refresh();
  QImage composed(FFaceLayer.size(), QImage::Format_ARGB32_Premultiplied);
  composed.fill(Qt::transparent);
  QPainter p(&composed);
  Compose(p);
  return composed;
}

void TDTCustomPlanetaryClock::resizeEvent(QResizeEvent *event) {
  QWidget::resizeEvent(event);
  // A resize event that arrives after a paint already drew this size (the
  // late event of a hidden widget) needs nothing more.
  if (!LayersHaveSize(event->size())) FRedrawAll = true;
}

void TDTCustomPlanetaryClock::paintEvent(QPaintEvent *event) {
  try {
    QWidget::paintEvent(event);
    // Changes not yet drawn (a property written between ticks, a size not
    // yet seen as a resize) are drawn now; what lies outside this paint is
    // painted by the next one.
    QRegion later;
    for (const QRect &r : UpdatePicture()) later += r;
    later -= event->region();
    if (!later.isEmpty()) update(later);
    QPainter p(this);
    Compose(p);
    FPaintError.clear();
  } catch (const std::exception &e) {
    ReportFailure(FPaintError,
                  QStringLiteral("The clock could not be drawn: %1").arg(QString::fromUtf8(e.what())));
  } catch (...) {
    ReportFailure(FPaintError, QStringLiteral("The clock could not be drawn."));
  }
}

// ---------------------------------------------------------------------------
// The face layer.

void TDTCustomPlanetaryClock::DrawFace() {
  const int W = width(), H = height();
  const int cx = W / 2, cy = H / 2, r = std::min(cx, cy);
  // The face is drawn afresh, so the old one goes first.
  FFaceLayer = QImage();
  QImage work(std::max(W, 0), std::max(H, 0), QImage::Format_ARGB32_Premultiplied);
  work.fill(Qt::transparent);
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
    DrawPhongSphere(work, QRect(left, top, right - left, bottom - top), QPointF(cx, cy), kLightHeight * R,
                    4.0, kRimWhite);
    QPainter p(&work);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(kOutline, 1.0));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(cx, cy), 0.99 * R, 0.99 * R); // outline
    FillDisc(p, cx, cy, 0.9 * R, kRimGrey);             // ring
  }
  if (r > 0) {
    const double R = r;
    // The dial glows in the hour ruler's colour.
    FillEllipseRadialGradient(work, QPointF(cx, cy), 0.88 * R, 0.88 * R, kDialBlue,
                              FromTColor(FHourRulerColor));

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
    RoundRect(p, cx + 0.28 * R - 0.8 * w, cy - 0.01 * R - 1.2 * hM, cx + 0.28 * R + w, cy - 0.01 * R,
              0.2 * hM, kBoxRim, 2.0, kBlack);
    TextOutCentred(p, font, cx + 0.28 * R, cy - 0.01 * R - 0.6 * hM - FH / 2.0, M, kWhite);
    RoundRect(p, cx + 0.28 * R - 0.8 * w, cy + 0.01 * R, cx + 0.28 * R + w, cy + 0.01 * R + 1.2 * hD,
              0.2 * hD, kBoxRim, 2.0, kBlack);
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
      const QString numeral =
          roman ? QString::fromStdString(DTPlanetaryClock::IntToRoman(n)) : QString::number(n);
      TextOutCentred(p, font, xn, yn - FH / 1.7, numeral, kRimWhite);
    }
    TextOutCentred(p, font, cx, cy - nint(0.55 * R) - FH / 1.7, FHourRulerName, kRimWhite);

    // The period ruler in its colour, in a box half a letter wider.
    FH = r / 10;
    font = FaceFont(kTimes, FH);
    const QSizeF sP = TextSize(font, FPlanetaryRulerName), sX = TextSize(font, QStringLiteral("X"));
    const double yP = cy - nint(0.38 * R);
    RoundRect(p, cx - sP.width() / 2 - sX.width() / 2, yP - 0.6 * sP.height(),
              cx + sP.width() / 2 + sX.width() / 2, yP + 0.6 * sP.height(), 0.2 * sP.height(), kBoxRim, 2.0,
              kBlack);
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
    // Without the picture the layer stays as it was and the clock runs on
    // (trying again at the next tick). Only a layer of another size (the
    // clock was resized) is emptied, so that no Moon is drawn out of its
    // window.
    FMoonFailed = true;
    ReportFailure(FMoonError, error);
    const QRect area = MoonRect();
    if (FMoonArea != area || FMoonSquare.size() != area.size()) {
      FMoonSquare = QImage(area.size(), QImage::Format_ARGB32_Premultiplied);
      FMoonSquare.fill(Qt::transparent);
      FMoonArea = area;
    }
    return;
  }
  FMoonFailed = false;
  FMoonError.clear();
  const MoonShade shade = MoonShadeOf(m, FMoonPhase);
  const QRect area = MoonRect();
  QImage work(area.size(), QImage::Format_ARGB32_Premultiplied);
  work.fill(Qt::transparent);
  if (!disc.isNull()) {
    const QImage moon = ShadeMoon(disc, m, shade);
    QPainter p(&work);
    p.drawImage(nint(cx - 0.4 * r - m) - area.left(), nint(cy - m) - area.top(), moon);
  }
  FMoonSquare = work;
  FMoonArea = area;
  FMoonShade = shade;
}

void TDTCustomPlanetaryClock::DrawHands() {
  int hour = 0, minute = 0, second = 0;
  Recalculate(hour, minute, second);
  FShown.hour = hour;
  FShown.minute = minute;
  FShown.second = second;
  FShown.sun = FSunPosition;
  FShown.civil = FCivilTimeText;
  if (!FHoldRepaints) update();
}

void TDTCustomPlanetaryClock::UpdateHands(bool whole, QList<QRect> &dirty) {
  FShown.size = QSize(std::max(width(), 0), std::max(height(), 0));
  HandsPainter::Geometry now = FHandsPainter.Layout(FShown);
  if (whole || FHandsLayer.size() != FShown.size || FHandsDrawn.picture.size != FShown.size) {
    FHandsLayer = HandsPainter::Layer(now);
    dirty << QRect(QPoint(0, 0), FShown.size);
  } else {
    dirty << HandsPainter::Update(FHandsLayer, FHandsDrawn, now);
  }
  FHandsDrawn = std::move(now);
}
