#pragma once
// The drawing routines the clock's layers share, beside QPainter's own: the
// clock's colours, outlined shapes, a Phong-shaded sphere, a gamma-correct
// radial gradient, alpha masks and colour negatives, fonts sized by their
// line and text placed by its top edge. All images are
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

// Reads a picture of the given format ("PNG", "BMP") from a file or from
// bytes; a null image when it cannot. The format is not guessed from the
// contents, which would have Qt load every image plugin to ask it.
QImage ReadPicture(const QString &fileName, const char *format);
QImage ReadPicture(const QByteArray &bytes, const char *format);

// Makes the pixels of rect in image transparent.
void ClearRect(QImage &image, const QRect &rect);

} // namespace orvatide
