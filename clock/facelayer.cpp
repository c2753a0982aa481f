/*
 * Paints the face layer into a transparent image the size of the control: a shaded rim and grey
 * ring, a dial whose gradient takes the hour ruler's colour, the month and weekday boxes, the Moon
 * window, the day circle, hour marks and numerals, both rulers' names and fixed captions. Month
 * and weekday names come from tables indexed by the language value. Every position is a fraction
 * of the FaceGeometry radius, and with a zero radius nothing is drawn.
 */
#include "facelayer.h"

#include "clockpixels.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace orvatide {

namespace {

using namespace colours;

const QString kSans = QStringLiteral("Sans");
const QString kTimes = QStringLiteral("Times");

// The styles (TClockStyle): numbering from midnight or sunrise, Arabic or
// Roman numerals.
constexpr int kSunrise = 1, kMidNightRoman = 2, kSunriseRoman = 3;

// Height of the rim's light above the face's centre, in radii: low, so that
// the light grazes the rim and the band reads as a grey bezel under white
// text.
constexpr double kLightHeight = 0.15;

constexpr double kDeg = 3.14159265358979323846 / 180.0;

// Only ASCII a to z are raised; every other character, including accented letters, is kept as it
// is.
QString UpperAscii(QString s) {
  for (QChar &c : s)
    if (c >= QLatin1Char('a') && c <= QLatin1Char('z')) c = QChar(c.unicode() - 'a' + 'A');
  return s;
}

// Rows follow the language values 0 to 4; column 0 is Sunday, so weekDay 1 selects it.
const char *const kWeekDayNames[5][7] = {
    {"Sol", "Lun", "Mar", "Mer", "Iov", "Ven", "Sat"}, {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"},
    {"Dim", "Lun", "Mar", "Mer", "Jeu", "Ven", "Sam"}, {"Son", "Mon", "Die", "Mit", "Don", "Fre", "Sam"},
    {"Dom", "Lun", "Mar", "Mie", "Jue", "Vie", "Sab"},
};

const char *const kMonthNames[5][12] = {
    {"Ian", "Feb", "Mar", "Apr", "Mai", "Iun", "Iul", "Aug", "Sep", "Oct", "Nov", "Dec"},
    {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"},
    {"Jan", "Fev", "Mar", "Avr", "Mai", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"},
    {"Jan", "Feb", "Mar", "Apr", "Mai", "Jun", "Jul", "Aug", "Sep", "Okt", "Nov", "Dez"},
    {"Ene", "Feb", "Mar", "Abr", "May", "Jun", "Jul", "Ago", "Set", "Oct", "Nov", "Dic"},
};

} // namespace

QString WeekDayName(int language, int weekDay) {
  // Any language or weekday out of range gives an empty string, which the badge then shows as an
  // empty box.
  if (language < 0 || language >= 5 || weekDay < 1 || weekDay > 7) return QString();
  return QString::fromLatin1(kWeekDayNames[language][weekDay - 1]);
}

QString MonthName(int language, int month) {
  if (language < 0 || language >= 5 || month < 1 || month > 12) return QString();
  return QString::fromLatin1(kMonthNames[language][month - 1]);
}

QImage DrawFaceLayer(const FaceGeometry &g, const FaceInputs &in) {
  const int W = g.size.width(), H = g.size.height();
  const int cx = g.cx, cy = g.cy, r = g.r;
  QImage work(W, H, QImage::Format_ARGB32_Premultiplied);
  work.fill(Qt::transparent);
  if (r > 0) {
    const double R = r;
    {
      // This painter ends before DrawPhongSphere writes into the image, and a fresh one is opened
      // after it.
      QPainter p(&work);
      p.setRenderHint(QPainter::Antialiasing);
      FillDisc(p, cx, cy, 0.99 * R, kRimGrey); // outer disc
    }
    // The rim: a shaded sphere lit from above the centre.
    const int left = nint(cx - 0.98 * R), top = nint(cy - 0.98 * R);
    // The +1 turns the rounded edges into exclusive ends: for cx 150 and R 100, left is 52, right
    // 249 and width 197.
    const int right = nint(cx + 0.98 * R) + 1, bottom = nint(cy + 0.98 * R) + 1;
    DrawPhongSphere(work, QRect(left, top, right - left, bottom - top), QPointF(cx, cy), kLightHeight * R,
                    4.0, kRimWhite);
    QPainter p(&work);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(kOutline, 1.0));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(cx, cy), 0.99 * R, 0.99 * R); // outline
    // The ring at 0.9R covers the sphere's middle, leaving its shading only in the band out to
    // 0.98R.
    FillDisc(p, cx, cy, 0.9 * R, kRimGrey);             // ring
  }
  if (r > 0) {
    const double R = r;
    // The dial glows in the hour ruler's colour.
    FillEllipseRadialGradient(work, QPointF(cx, cy), 0.88 * R, 0.88 * R, kDialBlue,
                              FromTColor(in.hourRulerColor));

    QPainter p(&work);
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);

    // Date badge: month over weekday, boxes of equal width.
    int FH = r / 6;
    QFont font = FaceFont(kSans, FH);
    const QString M = UpperAscii(MonthName(in.language, in.month));
    const QString D = UpperAscii(WeekDayName(in.language, in.weekDay));
    const QSizeF sM = TextSize(font, M), sD = TextSize(font, D);
    // The sum is truncated before halving, so widths 30.4 and 41.2 give 71, then 35 by integer
    // division.
    const double w = static_cast<int>(sM.width() + sD.width()) / 2; // integer halves
    const double hM = sM.height(), hD = sD.height();
    RoundRect(p, cx + 0.28 * R - 0.8 * w, cy - 0.01 * R - 1.2 * hM, cx + 0.28 * R + w, cy - 0.01 * R,
              0.2 * hM, kBoxRim, 2.0, kBlack);
    // The y passed is the box's midline less half the font height.
    TextOutCentred(p, font, cx + 0.28 * R, cy - 0.01 * R - 0.6 * hM - FH / 2.0, M, kWhite);
    RoundRect(p, cx + 0.28 * R - 0.8 * w, cy + 0.01 * R, cx + 0.28 * R + w, cy + 0.01 * R + 1.2 * hD,
              0.2 * hD, kBoxRim, 2.0, kBlack);
    TextOutCentred(p, font, cx + 0.28 * R, cy + 0.01 * R + 0.6 * hD - FH / 2.0, D, kWhite);

    Ellipse(p, g.moonWindowCentre.x(), g.moonWindowCentre.y(), g.moonWindowRadius, kBoxRim, 2.0, kBlack);
    Ellipse(p, cx + 0.5 * R, cy, 0.11 * R, kBoxRim, 2.0, kBlack); // day circle

    FH = r / 10;
    font = FaceFont(kSans, FH);
    TextOutCentred(p, font, cx + 0.5 * R, cy - FH / 2.0, QString::number(in.day), kWhite);

    // Hour marks and numerals; the period ruler's lucky numbers in gold.
    FH = r / 8;
    font = FaceFont(kTimes, FH);
    const bool sunrise = in.style == kSunrise || in.style == kSunriseRoman;
    const bool roman = in.style == kMidNightRoman || in.style == kSunriseRoman;
    // Mark i sits 30i degrees clockwise from the top, so i 3 lands at (cx + 0.8R, cy) and i 12 at
    // the top.
    for (int i = 1; i <= 12; ++i) {
      const double theta = 30.0 * i * kDeg;
      const double sn = std::sin(theta), cs = std::cos(theta);
      const int xm = cx + nint(0.8 * R * sn), ym = cy - nint(0.8 * R * cs);
      const double k = i <= 7 ? 0.7 : 0.68;
      const int xn = cx + nint(k * R * sn), yn = cy - nint(0.7 * R * cs);
      int n = i;
      if (sunrise) {
        // Sunrise styles shift the numbering by six: position 6 gives 0, read as 12, and numeral 1
        // sits at position 7.
        n = (i + 6) % 12;
        if (n == 0) n = 12;
      }
      // Only numerals up to 9 are tested, so 10 to 12 always get the plain blue mark.
      if (n <= 9 && DTPlanetaryClock::IsLuckyNumber(in.planetaryRuler, n))
        Ellipse(p, xm, ym, 0.03 * R, kMarkRim, 1.0, kGold);
      else
        Ellipse(p, xm, ym, 0.02 * R, kMarkRim, 2.0, kMarkBlue);
      const QString numeral =
          roman ? QString::fromStdString(DTPlanetaryClock::IntToRoman(n)) : QString::number(n);
      TextOutCentred(p, font, xn, yn - FH / 1.7, numeral, kRimWhite);
    }
    TextOutCentred(p, font, cx, cy - nint(0.55 * R) - FH / 1.7, in.hourRulerName, kRimWhite);

    // The period ruler in its colour, in a box half a letter wider.
    FH = r / 10;
    font = FaceFont(kTimes, FH);
    const QSizeF sP = TextSize(font, in.planetaryRulerName), sX = TextSize(font, QStringLiteral("X"));
    const double yP = cy - nint(0.38 * R);
    // The box is half an X wider than the name on each side and 1.2 name heights tall, centred on
    // yP.
    RoundRect(p, cx - sP.width() / 2 - sX.width() / 2, yP - 0.6 * sP.height(),
              cx + sP.width() / 2 + sX.width() / 2, yP + 0.6 * sP.height(), 0.2 * sP.height(), kBoxRim, 2.0,
              kBlack);
    TextOutCentred(p, font, cx, yP - FH / 1.7, in.planetaryRulerName, FromTColor(in.planetaryRulerColor));

    FH = r / 14;
    font = FaceFont(kSans, FH);
    TextOutCentred(p, font, cx, cy - 0.23 * R - FH / 1.7, QStringLiteral("ORVATIDE"), kWhite);
    TextOutCentred(p, font, cx, cy + 0.45 * R - FH / 2.0, QStringLiteral("Civil Time"), kWhite);
    // Product and maker along the bottom of the rim, leaning with it.
    const double yBottom = cy + nint(0.88 * R);
    // Opposite angles tilt the two words symmetrically about the bottom of the rim.
    TextOutAngleCentred(p, font, cx - nint(0.195 * R), yBottom, -160, QStringLiteral("Quillane"), kWhite);
    TextOutAngleCentred(p, font, cx + nint(0.195 * R), yBottom, 160, QStringLiteral("Tessavine"), kWhite);
  }
  // With r at 0 both passes are skipped, leaving a fully transparent image of g.size.
  return work;
}

} // namespace orvatide
