#pragma once
// Drawing routines of the clock face that QPainter has no direct form for:
// a Phong-shaded sphere, a gamma-correct radial gradient, alpha masks and
// colour negatives, and text placed by its top edge. All images are
// QImage::Format_ARGB32_Premultiplied.
#include "astro/planets.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPointF>
#include <QRect>
#include <QSizeF>
#include <QString>

class QPainter;

namespace orvatide {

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
void FillEllipseRadialGradient(QImage &dest, QPointF centre, double rx, double ry,
                               const QColor &outer, const QColor &inner);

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

// The Moon's disc shaded to the phase (elapsed fraction of the lunation):
// the dark part transparent. disc is MoonDisc(moonRadius).
QImage ShadeMoon(const QImage &disc, double moonRadius, long double phase);

} // namespace orvatide
