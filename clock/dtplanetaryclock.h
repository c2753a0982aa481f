#pragma once
// The planetary clock control: a round clock face that shows the apparent
// (temporal-hour) time of a place, the rulers of the hour and of the period,
// the date, the Sun's place in the zodiac and the Moon's phase, recomputed
// once a second.
//
// The picture is made of three layers, each brought up to date only when
// one of its inputs has changed: the face (rulers, date, style, language;
// rebuilt whole), the Moon (redrawn when its shading changes) and the hands
// (redrawn where a part moved or its text changed). A tick marks the
// rectangles that changed for Qt to paint. Layers are brought up to date
// when the clock is painted or a layer is read, so several changes at once
// (a new hour, start-up) cost one rebuild.
//
// Use:
//   auto *clock = new TDTPlanetaryClock(parent);
//   clock->resize(300, 300);
//   clock->SetLatitude(45.0); clock->SetLongitude(30.0);
//   QObject::connect(clock, &TDTCustomPlanetaryClock::OnChange, ...);
//   clock->SetEnabled(true);          // starts the one-second ticks
// The same values are Qt properties ("Latitude", "Style", ...), so they can
// be read and written by name through QMetaProperty.
#include "astro/apparent.h"
#include "astro/extended.h"
#include "bellsink.h"

#include <QList>
#include <QRect>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>

class QTimer;

namespace orvatide {

class ClockPicture;
class ClockView;

// Where the clock reports a failure that stops a tick, a paint or the Moon
// picture (the clock keeps running). The program routes it to its own error
// display; until then, and after SetClockErrorSink(nullptr), a failure is
// written to Qt's warning log. A clock reports one failure once, and again
// only after the same work has once succeeded, so a failure that recurs
// every second is not reported every second.
using ClockErrorSink = std::function<void(const QString &message)>;
// Installs the sink for every clock; returns the one it replaces (empty for
// the warning log).
ClockErrorSink SetClockErrorSink(ClockErrorSink sink);
// Passes a message to the sink in force; never throws.
void ReportClockError(const QString &message) noexcept;

} // namespace orvatide

class TDTCustomPlanetaryClock : public QWidget {
  Q_OBJECT

public:
  // Where the dial's numbering starts (midnight or sunrise at the top) and
  // which numerals it uses.
  enum TClockStyle { stlMidNight = 0, stlSunrise, stlMidNightRoman, stlSunriseRoman };
  Q_ENUM(TClockStyle)
  // Language of the face and of the planet names (the values of
  // DTPlanetaryClock::ClockLanguage).
  enum TClockLanguage {
    clLatin = DTPlanetaryClock::clLatin,
    clEnglish = DTPlanetaryClock::clEnglish,
    clFrench = DTPlanetaryClock::clFrench,
    clGerman = DTPlanetaryClock::clGerman,
    clSpanish = DTPlanetaryClock::clSpanish
  };
  Q_ENUM(TClockLanguage)

  // A stopped clock (Enabled false) of 128 by 128 pixels whose layers are
  // already drawn once for the current instant. The time source and the
  // bell sink default to the computer's clock and MakeDefaultBellSink().
  explicit TDTCustomPlanetaryClock(QWidget *parent = nullptr);
  TDTCustomPlanetaryClock(QWidget *parent, std::unique_ptr<DTPlanetaryClock::ClockTimeSource> timeSource,
                          std::unique_ptr<orvatide::BellSink> bells);
  ~TDTCustomPlanetaryClock() override;

  // --- the clock's properties (published by TDTPlanetaryClock) ---
  // The timer runs exactly while this is true. This is the clock's own
  // switch; QWidget's "enabled" (input) is a different property.
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool value);
  Extended Latitude() const { return FLatitude; }         // degrees, north positive
  void SetLatitude(Extended value);                       // recalculates at once
  Extended Longitude() const { return FLongitude; }       // degrees, east positive
  void SetLongitude(Extended value);                      // recalculates at once
  Extended TimeZone() const { return FTimeZone; }         // hours, east positive
  void SetTimeZone(Extended value) { FTimeZone = value; } // next tick
  bool SystemTimeZone() const { return FSystemTimeZone; }
  void SetSystemTimeZone(bool value); // recalculates at once
  TClockStyle Style() const { return FStyle; }
  void SetStyle(TClockStyle value); // redraws the face
  TClockLanguage Language() const { return FLanguage; }
  void SetLanguage(TClockLanguage value); // redraws the face

  Extended SolarJulianDay() const { return FSolarJulianDay; }
  Extended CivilJulianDay() const { return FCivilJulianDay; }
  int HourRuler() const { return FHourRuler; }
  int PlanetaryRuler() const { return FPlanetaryRuler; }
  Extended MoonPhase() const { return FMoonPhase; }
  Extended Sunrise() const { return FSunrise; }
  Extended Transit() const { return FTransit; }
  Extended Sunset() const { return FSunset; }
  QString SunPosition() const { return FSunPosition; }

  bool SaturnAlarm() const { return FSaturnAlarm; }
  void SetSaturnAlarm(bool v) { FSaturnAlarm = v; }
  bool JupiterAlarm() const { return FJupiterAlarm; }
  void SetJupiterAlarm(bool v) { FJupiterAlarm = v; }
  bool MarsAlarm() const { return FMarsAlarm; }
  void SetMarsAlarm(bool v) { FMarsAlarm = v; }
  bool SunAlarm() const { return FSunAlarm; }
  void SetSunAlarm(bool v) { FSunAlarm = v; }
  bool VenusAlarm() const { return FVenusAlarm; }
  void SetVenusAlarm(bool v) { FVenusAlarm = v; }
  bool MercuryAlarm() const { return FMercuryAlarm; }
  void SetMercuryAlarm(bool v) { FMercuryAlarm = v; }
  bool MoonAlarm() const { return FMoonAlarm; }
  void SetMoonAlarm(bool v) { FMoonAlarm = v; }

  // --- beyond the properties ---
  // Values the face shows, as the last recalculation left them.
  QString HourRulerName() const { return FHourRulerName; }
  QString PlanetaryRulerName() const { return FPlanetaryRulerName; }
  DTPlanetaryClock::TColor HourRulerColor() const { return FHourRulerColor; }
  DTPlanetaryClock::TColor PlanetaryRulerColor() const { return FPlanetaryRulerColor; }
  QString CivilTimeText() const { return FCivilTimeText; }
  int Month() const { return FMonth; }
  int Day() const { return FDay; }
  int WeekDay() const { return FWeekDay; }

  // Plays one of the bells "Bell0" .. "Bell4" through the clock's sink, as
  // the alarm of a new period ruler does. Returns at once.
  void PlayBell(const QString &name);

  // Replaces where the clock reads the time. Nothing is recomputed until
  // the next tick or recomputing write.
  void SetTimeSource(std::unique_ptr<DTPlanetaryClock::ClockTimeSource> source);

  // One tick as the timer runs it: recalculation, then (while the clock is
  // shown) the layers brought up to date and the changed parts repainted.
  void Tick();

Q_SIGNALS:
  // Raised at the end of every recalculation, with the clock as sender.
  void OnChange(TDTCustomPlanetaryClock *sender);

protected:
  // Rebuild the face and Moon layers. DrawHands recalculates; the hands
  // layer follows at the next update of the picture.
  virtual void DrawFace();
  virtual void DrawMoon();
  virtual void DrawHands();
  // Emits OnChange; the recalculation's last step.
  virtual void DoChange();

  void paintEvent(QPaintEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;

private:
  friend class orvatide::ClockView;
  // Brings the layers up to date; returns the rectangles of the picture
  // that changed.
  QList<QRect> UpdatePicture();
  // The same, and the changed rectangles marked for Qt to paint.
  void Refresh();
  // A layer changed outside a tick: paint again.
  void InvalidateFace();
  void InvalidateMoon();

  void Construct();
  // The recalculation: updates every value and returns the time to show.
  void Recalculate(int &hour, int &minute, int &second);
  void SetHourRulerName(const QString &value);
  void SetHourRulerColor(DTPlanetaryClock::TColor value);
  void SetPlanetaryRulerName(const QString &value);
  void SetPlanetaryRulerColor(DTPlanetaryClock::TColor value);
  void SetMonth(int value);
  void SetDay(int value);
  void SetWeekDay(int value);
  void SetMoonPhase(Extended value);
  void RingAlarm();
  void UpdateTimer();
  void TimerTick();
  // Reports message through the clock error sink unless it is the one last
  // reported from the same place (last), which then holds it.
  static void ReportFailure(QString &last, const QString &message) noexcept;

  Extended FLatitude = 0.0L;
  Extended FLongitude = 0.0L;
  Extended FTimeZone = 0.0L;
  bool FSystemTimeZone = true;
  QString FSunPosition;
  Extended FSunrise = 0.0L;
  Extended FTransit = 0.0L;
  Extended FSunset = 0.0L;
  TClockStyle FStyle = stlMidNightRoman;
  bool FEnabled = false;
  QTimer *FTimer = nullptr;
  bool FRedrawAll = false;
  QString FHourRulerName;
  DTPlanetaryClock::TColor FHourRulerColor = 0;
  Extended FSolarJulianDay = 0.0L;
  Extended FCivilJulianDay = 0.0L;
  QString FCivilTimeText;
  // The texts of the last calculation as they came, converted again only
  // when they change (most of them change once an hour or a day).
  struct TextFrom {
    std::string last;
    QString text;
    const QString &operator()(const std::string &now) {
      if (now != last) {
        last = now;
        text = QString::fromStdString(now);
      }
      return text;
    }
  };
  TextFrom FSunPositionFrom, FHourRulerNameFrom, FPlanetaryRulerNameFrom;
  Extended FMoonPhase = 0.0L;
  int FWeekDay = 0;
  int FDay = 0;
  int FMonth = 0;
  int FPlanetaryRuler = 0;
  QString FPlanetaryRulerName;
  DTPlanetaryClock::TColor FPlanetaryRulerColor = 0;
  int FHourRuler = 0;
  TClockLanguage FLanguage = clEnglish;
  bool FSaturnAlarm = false, FJupiterAlarm = false, FMarsAlarm = false, FSunAlarm = false,
       FVenusAlarm = false, FMercuryAlarm = false, FMoonAlarm = false;

  // The layers, what they show and which are out of date.
  std::unique_ptr<orvatide::ClockPicture> FPicture;
  // While set, a change schedules no repaint of its own (a tick repaints
  // what changed once it has run).
  bool FHoldRepaints = false;

  std::unique_ptr<DTPlanetaryClock::ClockTimeSource> FTimeSource;
  std::unique_ptr<orvatide::BellSink> FBells;

  // The failure last reported from the tick, the paint and the Moon
  // picture; emptied when that work succeeds.
  QString FTickError, FPaintError, FMoonError;
};

// The clock as forms use it: publishes the properties under their names.
// Values held in extended precision are published as double.
class TDTPlanetaryClock : public TDTCustomPlanetaryClock {
  Q_OBJECT
  Q_PROPERTY(bool Enabled READ Enabled WRITE SetEnabled)
  Q_PROPERTY(double Latitude READ LatitudeValue WRITE SetLatitudeValue)
  Q_PROPERTY(double Longitude READ LongitudeValue WRITE SetLongitudeValue)
  Q_PROPERTY(double TimeZone READ TimeZoneValue WRITE SetTimeZoneValue)
  Q_PROPERTY(double SolarJulianDay READ SolarJulianDayValue)
  Q_PROPERTY(double CivilJulianDay READ CivilJulianDayValue)
  Q_PROPERTY(TDTCustomPlanetaryClock::TClockStyle Style READ Style WRITE SetStyle)
  Q_PROPERTY(TDTCustomPlanetaryClock::TClockLanguage Language READ Language WRITE SetLanguage)
  Q_PROPERTY(int HourRuler READ HourRuler)
  Q_PROPERTY(int PlanetaryRuler READ PlanetaryRuler)
  Q_PROPERTY(double MoonPhase READ MoonPhaseValue)
  Q_PROPERTY(double Sunrise READ SunriseValue)
  Q_PROPERTY(double Transit READ TransitValue)
  Q_PROPERTY(double Sunset READ SunsetValue)
  Q_PROPERTY(bool SystemTimeZone READ SystemTimeZone WRITE SetSystemTimeZone)
  Q_PROPERTY(QString SunPosition READ SunPosition)
  Q_PROPERTY(bool SaturnAlarm READ SaturnAlarm WRITE SetSaturnAlarm RESET ResetSaturnAlarm)
  Q_PROPERTY(bool JupiterAlarm READ JupiterAlarm WRITE SetJupiterAlarm RESET ResetJupiterAlarm)
  Q_PROPERTY(bool MarsAlarm READ MarsAlarm WRITE SetMarsAlarm RESET ResetMarsAlarm)
  Q_PROPERTY(bool SunAlarm READ SunAlarm WRITE SetSunAlarm RESET ResetSunAlarm)
  Q_PROPERTY(bool VenusAlarm READ VenusAlarm WRITE SetVenusAlarm RESET ResetVenusAlarm)
  Q_PROPERTY(bool MercuryAlarm READ MercuryAlarm WRITE SetMercuryAlarm RESET ResetMercuryAlarm)
  Q_PROPERTY(bool MoonAlarm READ MoonAlarm WRITE SetMoonAlarm RESET ResetMoonAlarm)

public:
  using TDTCustomPlanetaryClock::TDTCustomPlanetaryClock;

private:
  double LatitudeValue() const { return static_cast<double>(Latitude()); }
  void SetLatitudeValue(double v) { SetLatitude(v); }
  double LongitudeValue() const { return static_cast<double>(Longitude()); }
  void SetLongitudeValue(double v) { SetLongitude(v); }
  double TimeZoneValue() const { return static_cast<double>(TimeZone()); }
  void SetTimeZoneValue(double v) { SetTimeZone(v); }
  double SolarJulianDayValue() const { return static_cast<double>(SolarJulianDay()); }
  double CivilJulianDayValue() const { return static_cast<double>(CivilJulianDay()); }
  double MoonPhaseValue() const { return static_cast<double>(MoonPhase()); }
  double SunriseValue() const { return static_cast<double>(Sunrise()); }
  double TransitValue() const { return static_cast<double>(Transit()); }
  double SunsetValue() const { return static_cast<double>(Sunset()); }
  // The alarm flags default to false.
  void ResetSaturnAlarm() { SetSaturnAlarm(false); }
  void ResetJupiterAlarm() { SetJupiterAlarm(false); }
  void ResetMarsAlarm() { SetMarsAlarm(false); }
  void ResetSunAlarm() { SetSunAlarm(false); }
  void ResetVenusAlarm() { SetVenusAlarm(false); }
  void ResetMercuryAlarm() { SetMercuryAlarm(false); }
  void ResetMoonAlarm() { SetMoonAlarm(false); }
};

using TClockStyle = TDTCustomPlanetaryClock::TClockStyle;
using TClockLanguage = TDTCustomPlanetaryClock::TClockLanguage;
