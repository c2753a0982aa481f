#include "moonlayer.h"

#include "clockpixels.h"
#include "media.h"

#include <QFile>
#include <QPainter>

#include <cmath>

namespace orvatide {

namespace {

// The decoded picture and its last scaled disc. Only the GUI thread draws.
const QString kEmbeddedMoon = QStringLiteral(":/Moon200x200");

struct MoonCache {
  QString path = kEmbeddedMoon;
  QString error;        // why the picture could not be had (not tried again)
  double radius = -1.0; // of the kept disc
  QImage disc;
};

MoonCache &moonCache() {
  static MoonCache cache;
  return cache;
}

} // namespace

void SetMoonPicturePath(const QString &path) {
  MoonCache &cache = moonCache();
  cache = MoonCache{};
  if (!path.isEmpty()) cache.path = path;
}

QImage MoonDisc(double moonRadius, QString *error) {
  MoonCache &cache = moonCache();
  const int side = nint(2.0 * moonRadius);
  if (side <= 0) return QImage();
  if (cache.error.isEmpty() && cache.radius != moonRadius) {
    // The picture is read again for a new size only (the clock was
    // resized): the disc is all that is kept.
    InitMediaResources();
    QImage picture;
    QFile file(cache.path);
    if (!file.open(QIODevice::ReadOnly)) {
      cache.error = QStringLiteral("The picture of the Moon (%1) could not be opened: %2")
                        .arg(cache.path, file.errorString());
    } else {
      const QImage decoded = ReadPicture(file.readAll(), "PNG");
      if (decoded.isNull())
        cache.error =
            QStringLiteral("The picture of the Moon (%1) is not a readable PNG picture.").arg(cache.path);
      else
        picture = decoded.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    }
    if (!cache.error.isEmpty()) {
      cache.disc = QImage();
      cache.radius = -1.0;
    } else {
      QImage scaled = picture.scaled(side, side, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                          .convertToFormat(QImage::Format_ARGB32_Premultiplied);
      picture = QImage();
      // Cut to the disc: a white disc on black as the mask.
      const double m = moonRadius;
      QImage mask(side, side, QImage::Format_ARGB32_Premultiplied);
      mask.fill(Qt::black);
      {
        QPainter p(&mask);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(m, m), m, m);
      }
      ApplyMask(scaled, mask);
      cache.disc = scaled;
      cache.radius = moonRadius;
    }
  }
  if (!cache.error.isEmpty()) {
    if (error) *error = cache.error;
    return QImage();
  }
  return cache.disc;
}

MoonShade MoonShadeOf(double moonRadius, long double phase) {
  MoonShade shade;
  if (phase == 0.5L) {
    shade.full = true; // full Moon: the whole disc
    return shade;
  }
  const long double m = moonRadius;
  const long double G = 1.0L - 2.0L * phase;
  const long double a = G > 0 ? m - G * m : m + G * m;
  const long double b = G > 0 ? m - 2.0L * a : 2.0L * a - m;
  // b moves by a pixel in about a day; the painter itself places edges to
  // 1/64 pixel.
  shade.b = std::nearbyint(b * 256.0L) / 256.0L;
  shade.invert = phase >= 0.25L && phase < 0.75L;
  return shade;
}

QImage ShadeMoon(const QImage &disc, double moonRadius, long double phase) {
  return ShadeMoon(disc, moonRadius, MoonShadeOf(moonRadius, phase));
}

QImage ShadeMoon(const QImage &disc, double moonRadius, const MoonShade &shade) {
  QImage picture = disc;
  if (picture.isNull() || shade.full) return picture;
  const long double m = moonRadius;
  const long double b = shade.b;
  const long double h = std::sqrt(b * b + m * m) / 2.0L;
  const long double c = m + b;
  const long double R = std::fabs(b / m) < 0.05L ? 1000.0L : 2.0L * h * h / std::fabs(c - m);
  const long double X = b > 0 ? c - R : c + R;

  QImage mask(picture.size(), QImage::Format_ARGB32_Premultiplied);
  mask.fill(Qt::black);
  {
    QPainter p(&mask);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(double(m), double(m)), double(m), double(m));
    p.setBrush(Qt::black);
    p.drawEllipse(QPointF(double(X), double(m)), double(R), double(R));
  }
  if (shade.invert) LinearNegative(mask);
  picture.detach();
  ApplyMask(picture, mask);
  return picture;
}

QImage DrawMoonSquare(const FaceGeometry &geometry, const QImage &disc, const MoonShade &shade) {
  QImage square(geometry.moonSquare.size(), QImage::Format_ARGB32_Premultiplied);
  square.fill(Qt::transparent);
  if (!disc.isNull()) {
    QPainter p(&square);
    p.drawImage(0, 0, ShadeMoon(disc, geometry.moonRadius, shade));
  }
  return square;
}

} // namespace orvatide
