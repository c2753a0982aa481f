#pragma once
// Drawing routines of the clock face that QPainter has no direct form for:
// a Phong-shaded sphere, a gamma-correct radial gradient, alpha masks and
// colour negatives, and text placed by its top edge. All images are
// QImage::Format_ARGB32_Premultiplied.
#include "astro/planets.h"

#include <QColor>
#include <QFont>
#include <QHash>
#include <QImage>
#include <QList>
#include <QPointF>
#include <QRect>
#include <QSize>
#include <QSizeF>
#include <QString>

#include <array>

class QPainter;

namespace orvatide {

// Colours of the clock's picture (red, green, blue, alpha).
namespace colours {
inline const QColor kRimGrey(175, 175, 175, 255);
inline const QColor kRimWhite(245, 245, 245, 255);
inline const QColor kOutline(0, 0, 0, 110);
inline const QColor kDialBlue(0, 58, 81, 255);
inline const QColor kMarkBlue(2, 94, 131, 255);
inline const QColor kGold(255, 215, 0, 255);
inline const QColor kMarkRim(255, 255, 255, 200);
inline const QColor kBoxRim(200, 200, 200, 200);
inline const QColor kBlack(0, 0, 0, 255);
inline const QColor kWhite(255, 255, 255, 255);
inline const QColor kHandWhite(245, 245, 245, 255);
} // namespace colours

// Anti-aliased shapes as the clock draws them (the painter's hints are the
// caller's): a rounded rectangle between two corners with its outline, a
// circle with its outline, a filled circle without one.
void RoundRect(QPainter &p, double x1, double y1, double x2, double y2, double radius, const QColor &pen,
               double penWidth, const QColor &fill);
void Ellipse(QPainter &p, double x, double y, double radius, const QColor &pen, double penWidth,
             const QColor &fill);
void FillDisc(QPainter &p, double x, double y, double radius, const QColor &fill);

// A colour of the $00BBGGRR layout, opaque.
QColor FromTColor(DTPlanetaryClock::TColor color);

// Rounds to the nearest integer, ties to even.
int nint(double x);

// A sphere that fills the ellipse inscribed in bounds (right and bottom
// exclusive), lit by Phong shading from a point light at light (image
// coordinates) lightZ pixels above the picture. altitude is the sphere's
// height in pixels at its centre. Drawn over dest with anti-aliased edges.
void DrawPhongSphere(QImage &dest, const QRect &bounds, QPointF light, double lightZ, double altitude,
                     const QColor &color);

// A filled ellipse whose colour runs from inner at the centre to outer at
// the edge, interpolated in gamma-expanded (near linear light) space;
// anti-aliased edge, drawn over dest.
void FillEllipseRadialGradient(QImage &dest, QPointF centre, double rx, double ry, const QColor &outer,
                               const QColor &inner);

// Multiplies the alpha of each pixel of image by the grey level (red) of the
// mask pixel at the same place; both images have the same size.
void ApplyMask(QImage &image, const QImage &mask);

// Replaces red, green and blue of every pixel that is not fully transparent
// by 255 minus the value (of the unpremultiplied colour).
void LinearNegative(QImage &image);

// A font of the family ("Sans" or "Times") whose line of text (ascent plus
// descent) is pixelHeight pixels high. "Sans" is DejaVu Sans and "Times"
// Liberation Serif wherever those faces are installed.
QFont FaceFont(const QString &family, int pixelHeight);

// Width and height of a line of text (the height is the font's ascent plus
// descent).
QSizeF TextSize(const QFont &font, const QString &text);

// Draws text centred on x with the top of its line at y.
void TextOutCentred(QPainter &painter, const QFont &font, double x, double y, const QString &text,
                    const QColor &color);
// The same for a text whose width (its advance) is known.
void TextOutCentred(QPainter &painter, const QFont &font, double x, double y, const QString &text,
                    const QColor &color, double advance);

// The same, turned about (x, y) by angleTenths tenths of a degree,
// counter-clockwise positive.
void TextOutAngleCentred(QPainter &painter, const QFont &font, double x, double y, int angleTenths,
                         const QString &text, const QColor &color);

// The face's weekday (1 Sunday .. 7 Saturday) and month (1 .. 12) names in
// a face language, three letters; empty outside the tables.
QString WeekDayName(int language, int weekDay);
QString MonthName(int language, int month);

// The picture of the full Moon for a Moon of moonRadius pixels: decoded
// once and kept, scaled smoothly to nint(2 * moonRadius) pixels square and
// cut to the disc of that radius (transparent outside); the last size is
// kept too. A null image when the disc has no pixels, or when the picture
// cannot be read or decoded; in that last case *error (when given) says
// why. A failed picture is not read again until its path is set anew.
QImage MoonDisc(double moonRadius, QString *error = nullptr);

// Where MoonDisc reads the picture (a PNG file or resource path); empty
// means the embedded ":/Moon200x200". Setting it forgets the decoded
// picture and any earlier failure.
void SetMoonPicturePath(const QString &path);
QString MoonPicturePath();

// What the shading of a Moon of a given radius shows for a phase: no
// terminator at exactly full Moon; otherwise the terminator's offset b from
// the Moon's centre (pixels), kept to 1/256 pixel, and whether the inside
// of the terminator circle is the lit part. Two phases with equal shades
// give the same picture, so the picture is redrawn only when this changes
// (about every two minutes on a 300 pixel clock).
struct MoonShade {
  bool full = false;
  bool invert = false;
  long double b = 0.0L;
  bool operator==(const MoonShade &) const = default;
};
MoonShade MoonShadeOf(double moonRadius, long double phase);

// The Moon's disc shaded to the phase (elapsed fraction of the lunation):
// the dark part transparent. disc is MoonDisc(moonRadius).
QImage ShadeMoon(const QImage &disc, double moonRadius, long double phase);
QImage ShadeMoon(const QImage &disc, double moonRadius, const MoonShade &shade);

// What the hands layer shows: the Sun's place and the civil time in their
// boxes below the centre, the hands at hour, minute and second, the hub.
struct HandsPicture {
  QSize size;
  int hour = -1, minute = -1, second = -1;
  QString sun, civil;
};

// Draws the hands layer, whole or in part. It keeps the layer's font (made
// once per size), the widths of the texts it measured last and the pictures
// of the two boxes (whose shape changes only with the width of their text).
class HandsPainter {
public:
  // The parts, in the order they are drawn.
  enum Part { SunBox, SunText, CivilBox, CivilText, HourHand, MinuteHand, SecondHand, Hub, PartCount };
  // Where a picture of the layer's parts lies.
  struct Geometry {
    HandsPicture picture;
    bool empty = true; // no room for a clock
    int cx = 0, cy = 0, FH = 0;
    double R = 0.0;
    QFont font;
    QRectF sunBox, civilBox;                 // the boxes' corners
    double sunWidth = 0.0, civilWidth = 0.0; // the texts' advances
    QImage sunImage, civilImage;             // the boxes drawn, and their places
    QPoint sunOrigin, civilOrigin;
    QPointF hourEnd, minuteEnd, secondEnd;
    // How far each part can reach (anti-aliasing and pens included).
    std::array<QRect, PartCount> bounds;
  };
  Geometry Layout(const HandsPicture &picture);
  // Draws the parts that reach into clip (all of them when clip is null),
  // clipped to it; the pixels inside clip are those of the whole picture.
  static void Paint(QPainter &painter, const Geometry &g, const QRect *clip);
  // A whole new layer.
  static QImage Layer(const Geometry &g);
  QImage Layer(const HandsPicture &picture) { return Layer(Layout(picture)); }
  // Brings layer, which shows was, to show now where the two differ;
  // returns the rectangles that changed.
  static QList<QRect> Update(QImage &layer, const Geometry &was, const Geometry &now);

private:
  double Measure(const QString &text);
  // Draws g's hour, minute or second hand.
  static void DrawHand(QPainter &p, const Geometry &g, Part hand, const QPointF &end);
  struct Box {
    QRectF corners;
    double radius = -1.0;
    QImage image;
    QPoint origin;
  };
  static void Prepare(Box &box, const QRectF &corners, double radius);

  QFont font_;
  int fontHeight_ = -1;
  double lineHeight_ = 0.0;
  QHash<QString, double> widths_;
  Box sun_, civil_;
};

// Reads a picture of the given format ("PNG", "BMP") from a file or from
// bytes; a null image when it cannot. The format is not guessed from the
// contents, which would have Qt load every image plugin to ask it.
QImage ReadPicture(const QString &fileName, const char *format);
QImage ReadPicture(const QByteArray &bytes, const char *format);

// Makes the pixels of rect in image transparent.
void ClearRect(QImage &image, const QRect &rect);
// Copies the pixels of rect from source to dest (of one size and format).
void CopyRect(QImage &dest, const QImage &source, const QRect &rect);

} // namespace orvatide
