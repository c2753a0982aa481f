#include "dtplanetaryclock.h"

#include "clockpicture.h"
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
using DTPlanetaryClock::TColor;

namespace {

orvatide::ClockErrorSink &errorSink() {
  static orvatide::ClockErrorSink sink; // GUI thread only
  return sink;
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
    : QWidget(parent),
      FPicture(std::make_unique<ClockPicture>()),
      FTimeSource(std::move(timeSource)),
      FBells(std::move(bells)) {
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
  if (FPicture->MoonChanges(FMoonPhase)) InvalidateMoon();
}

void TDTCustomPlanetaryClock::InvalidateFace() {
  FPicture->faceStale = true;
  if (!FHoldRepaints) update();
}

void TDTCustomPlanetaryClock::InvalidateMoon() {
  FPicture->moonStale = true;
  if (!FHoldRepaints) update(FPicture->Geometry().moonArea);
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

QList<QRect> TDTCustomPlanetaryClock::UpdatePicture() {
  const QSize size(std::max(width(), 0), std::max(height(), 0));
  ClockPicture &picture = *FPicture;
  // A paint right after a tick finds the picture drawn already.
  if (!FRedrawAll && picture.UpToDate(size)) return {};
  QList<QRect> dirty;
  if (FRedrawAll || !picture.HasSize(size)) {
    if (FRedrawAll) {
      // A resize: one recalculation, then every layer anew.
      FRedrawAll = false;
      FlagScope hold(FHoldRepaints);
      DrawHands();
    }
    picture.SetSize(size);
    picture.faceStale = picture.moonStale = false;
    DrawFace();
    DrawMoon();
    picture.DrawHands(true);
    return {QRect(QPoint(0, 0), size)};
  }
  bool whole = false;
  if (picture.faceStale) {
    picture.faceStale = false;
    DrawFace();
    whole = true;
  }
  if (picture.moonStale) {
    picture.moonStale = false;
    DrawMoon();
    dirty << picture.Geometry().moonArea;
  }
  dirty << picture.DrawHands(false);
  if (whole) dirty = {QRect(QPoint(0, 0), size)};
  return dirty;
}

void TDTCustomPlanetaryClock::resizeEvent(QResizeEvent *event) {
  QWidget::resizeEvent(event);
  // A resize event that arrives after a paint already drew this size (the
  // late event of a hidden widget) needs nothing more.
  if (!FPicture->HasSize(event->size())) FRedrawAll = true;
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
    // One rectangle at a time: an image drawn within one rectangle is
    // blended straight, where a clip of several would have the painter
    // split the work among threads.
    QPainter p(this);
    for (const QRect &r : event->region()) {
      p.setClipRect(r);
      FPicture->Compose(p);
    }
    FPaintError.clear();
  } catch (const std::exception &e) {
    ReportFailure(FPaintError,
                  QStringLiteral("The clock could not be drawn: %1").arg(QString::fromUtf8(e.what())));
  } catch (...) {
    ReportFailure(FPaintError, QStringLiteral("The clock could not be drawn."));
  }
}

// ---------------------------------------------------------------------------
// The layers.

void TDTCustomPlanetaryClock::DrawFace() {
  FaceInputs in;
  in.style = FStyle;
  in.language = FLanguage;
  in.hourRulerName = FHourRulerName;
  in.hourRulerColor = FHourRulerColor;
  in.planetaryRuler = FPlanetaryRuler;
  in.planetaryRulerName = FPlanetaryRulerName;
  in.planetaryRulerColor = FPlanetaryRulerColor;
  in.month = FMonth;
  in.day = FDay;
  in.weekDay = FWeekDay;
  FPicture->SetSize(QSize(width(), height()));
  FPicture->DrawFace(in);
}

void TDTCustomPlanetaryClock::DrawMoon() {
  FPicture->SetSize(QSize(width(), height()));
  QString error;
  if (FPicture->DrawMoon(FMoonPhase, error))
    FMoonError.clear();
  else
    ReportFailure(FMoonError, error);
}

void TDTCustomPlanetaryClock::DrawHands() {
  int hour = 0, minute = 0, second = 0;
  Recalculate(hour, minute, second);
  HandsPicture &shown = FPicture->shown;
  shown.hour = hour;
  shown.minute = minute;
  shown.second = second;
  shown.sun = FSunPosition;
  shown.civil = FCivilTimeText;
  if (!FHoldRepaints) update();
}
