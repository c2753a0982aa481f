#pragma once
// The Moon layer: the embedded picture of the full Moon, cut to a disc and
// shaded to the phase, in the Moon's square of the face.
#include "facegeometry.h"

#include <QImage>
#include <QString>

namespace orvatide {

// The picture of the full Moon for a Moon of moonRadius pixels: decoded
// once and kept, scaled smoothly to nint(2 * moonRadius) pixels square and
// cut to the disc of that radius (transparent outside); the last size is
// kept too. A null image when the disc has no pixels, or when the picture
// cannot be read or decoded; in that last case *error (when given) says
// why. A failed picture is not read again until its path is set anew.
QImage MoonDisc(double moonRadius, QString *error = nullptr);

// Sets where MoonDisc reads the picture (a PNG file or resource path); empty
// means the embedded ":/Moon200x200". Forgets the decoded picture and any
// earlier failure.
void SetMoonPicturePath(const QString &path);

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

// The Moon's square of geometry (geometry.moonSquare) drawn for shade from
// disc (MoonDisc(geometry.moonRadius)); transparent outside the disc, and
// all transparent for a null disc.
QImage DrawMoonSquare(const FaceGeometry &geometry, const QImage &disc, const MoonShade &shade);

} // namespace orvatide
