#pragma once
// The face layer: the rim, the dial in the hour ruler's colour, the date
// badge, the Moon's window and the day circle, the hour marks and numerals
// (the period ruler's lucky numbers in gold), the rulers' names and the
// texts along the rim. Drawn whole whenever one of its inputs changes.
#include "astro/planets.h"
#include "facegeometry.h"

#include <QImage>
#include <QString>

namespace orvatide {

// What the face shows. style and language take the values of the clock's
// TClockStyle and TClockLanguage.
struct FaceInputs {
  int style = 0, language = 0;
  QString hourRulerName;
  DTPlanetaryClock::TColor hourRulerColor = 0;
  int planetaryRuler = 0;
  QString planetaryRulerName;
  DTPlanetaryClock::TColor planetaryRulerColor = 0;
  int month = 0, day = 0, weekDay = 0;
};

// The face for g and in, transparent outside the disc.
QImage DrawFaceLayer(const FaceGeometry &g, const FaceInputs &in);

// The face's weekday (1 Sunday .. 7 Saturday) and month (1 .. 12) names in
// a face language, three letters; empty outside the tables.
QString WeekDayName(int language, int weekDay);
QString MonthName(int language, int month);

} // namespace orvatide
