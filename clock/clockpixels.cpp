#include "clockpixels.h"

#include <QBuffer>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QHash>
#include <QImageReader>
#include <QPainter>
#include <QStringList>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

namespace orvatide {

QColor FromTColor(DTPlanetaryClock::TColor color) {
  return QColor(int(color & 0xFF), int((color >> 8) & 0xFF), int((color >> 16) & 0xFF), 255);
}

void RoundRect(QPainter &p, double x1, double y1, double x2, double y2, double radius, const QColor &pen,
               double penWidth, const QColor &fill) {
  const QRectF shape(QPointF(x1, y1), QPointF(x2, y2));
  p.setPen(QPen(pen, penWidth));
  p.setBrush(fill);
  p.drawRoundedRect(shape, radius, radius);
}

void Ellipse(QPainter &p, double x, double y, double radius, const QColor &pen, double penWidth,
             const QColor &fill) {
  const QPointF centre(x, y);
  p.setPen(QPen(pen, penWidth));
  p.setBrush(fill);
  p.drawEllipse(centre, radius, radius);
}

void FillDisc(QPainter &p, double x, double y, double radius, const QColor &fill) {
  p.setPen(Qt::NoPen);
  p.setBrush(fill);
  p.drawEllipse(QPointF(x, y), radius, radius);
}

namespace {

// Gamma expansion and compression of 8-bit colour values (gamma 1.7, as the
// face's gradient and shading use), by table.
constexpr double kGamma = 1.7;

struct GammaTables {
  std::array<float, 256> expand{};
  std::array<std::uint8_t, 4097> compress{};
  GammaTables() {
    for (int i = 0; i < 256; ++i) expand[i] = static_cast<float>(std::pow(i / 255.0, kGamma));
    for (int i = 0; i <= 4096; ++i)
      compress[i] = static_cast<std::uint8_t>(std::lrint(255.0 * std::pow(i / 4096.0, 1.0 / kGamma)));
  }
  std::uint8_t toByte(float linear) const {
    const float c = std::clamp(linear, 0.0f, 1.0f);
    return compress[static_cast<int>(std::lrint(c * 4096.0f))];
  }
};

const GammaTables &gamma() {
  static const GammaTables tables;
  return tables;
}

// Source-over of an unpremultiplied colour with coverage onto a
// premultiplied pixel.
inline QRgb blendOver(QRgb dst, int r, int g, int b, int a) {
  if (a <= 0) return dst;
  if (a >= 255) return qRgba(r, g, b, 255);
  const int inv = 255 - a;
  const int dr = qRed(dst), dg = qGreen(dst), db = qBlue(dst), da = qAlpha(dst);
  auto mix = [inv](int src, int d) { return src + (d * inv + 127) / 255; };
  return qRgba(mix((r * a + 127) / 255, dr), mix((g * a + 127) / 255, dg), mix((b * a + 127) / 255, db),
               mix(a, da));
}

// Coverage of a pixel by an ellipse, from the distance of the pixel's centre
// to the edge measured along the ellipse's normalised radius.
inline double edgeCoverage(double normDist, double radiusPx) {
  // normDist: distance from the centre in units of the radius.
  return std::clamp((1.0 - normDist) * radiusPx + 0.5, 0.0, 1.0);
}

} // namespace

void DrawPhongSphere(QImage &dest, const QRect &bounds, QPointF light, double lightZ, double altitude,
                     const QColor &color) {
  if (bounds.width() <= 0 || bounds.height() <= 0) return;
  // Lighting of a point light at some height above the picture: ambient,
  // diffuse (with a little negative diffusion for faces turned away) and a
  // specular highlight; the light weakens with distance.
  const double kLightZ = lightZ;
  constexpr double kIntensity = 500.0, kDistanceTerm = 150.0;
  constexpr double kAmbient = 0.3, kDiffuse = 0.9, kNegativeDiffuse = 0.1;
  constexpr double kSpecular = 0.6; // specular index 10

  const double rx = bounds.width() / 2.0, ry = bounds.height() / 2.0;
  const double bx = bounds.left() + rx, by = bounds.top() + ry;
  const GammaTables &g = gamma();
  const float lr = g.expand[color.red()], lg = g.expand[color.green()], lb = g.expand[color.blue()];
  const QRect area = bounds.intersected(dest.rect());
  for (int y = area.top(); y <= area.bottom(); ++y) {
    auto *line = reinterpret_cast<QRgb *>(dest.scanLine(y));
    const double v = (y + 0.5 - by) / ry;
    for (int x = area.left(); x <= area.right(); ++x) {
      const double u = (x + 0.5 - bx) / rx;
      const double d = std::sqrt(u * u + v * v);
      const double cover = edgeCoverage(d, std::min(rx, ry));
      if (cover <= 0.0) continue;
      // Height field z = altitude * sqrt(1 - d^2); its gradient gives the
      // normal (limited at the very rim, where it grows without bound).
      const double s = std::sqrt(std::max(1.0 - d * d, 1e-4));
      const double z = altitude * s;
      const double gx = -altitude * u / (s * rx), gy = -altitude * v / (s * ry);
      double nx = -gx, ny = -gy, nz = 1.0;
      const double nlen = std::sqrt(nx * nx + ny * ny + nz * nz);
      nx /= nlen;
      ny /= nlen;
      nz /= nlen;
      double lx = light.x() - (x + 0.5), ly = light.y() - (y + 0.5), lz = kLightZ - z;
      const double dist = std::sqrt(lx * lx + ly * ly + lz * lz);
      lx /= dist;
      ly /= dist;
      lz /= dist;
      const double distFactor = kIntensity / (dist + kDistanceTerm);
      const double ln = nx * lx + ny * ly + nz * lz;
      double diffuse = distFactor * (ln > 0 ? kDiffuse : kNegativeDiffuse) * ln;
      diffuse = std::clamp(diffuse, -1.0, 1.0);
      // Halfway vector between the light and the viewer (straight above).
      double hx = lx, hy = ly, hz = lz + 1.0;
      const double hlen = std::sqrt(hx * hx + hy * hy + hz * hz);
      const double nh = (nx * hx + ny * hy + nz * hz) / hlen;
      double spec = 0.0;
      if (nh > 0) {
        const double n2 = nh * nh, n4 = n2 * n2, n8 = n4 * n4;
        spec = std::min(1.0, distFactor * kSpecular * n8 * n2);
      }
      const double light = kAmbient + diffuse + spec;
      auto shade = [light](float c) -> float {
        // Up to 1 the light scales the colour; above 1 it whitens it.
        if (light <= 1.0) return static_cast<float>(c * light);
        return static_cast<float>(c + (1.0f - c) * std::min(1.0, light - 1.0));
      };
      const int a = static_cast<int>(std::lrint(cover * color.alpha()));
      line[x] = blendOver(line[x], g.toByte(shade(lr)), g.toByte(shade(lg)), g.toByte(shade(lb)), a);
    }
  }
}

void FillEllipseRadialGradient(QImage &dest, QPointF centre, double rx, double ry, const QColor &outer,
                               const QColor &inner) {
  if (rx <= 0 || ry <= 0) return;
  const GammaTables &g = gamma();
  const float ir = g.expand[inner.red()], ig = g.expand[inner.green()], ib = g.expand[inner.blue()];
  const float orr = g.expand[outer.red()], og = g.expand[outer.green()], ob = g.expand[outer.blue()];
  const QRect area = QRect(QPoint(int(std::floor(centre.x() - rx)) - 1, int(std::floor(centre.y() - ry)) - 1),
                           QPoint(int(std::ceil(centre.x() + rx)) + 1, int(std::ceil(centre.y() + ry)) + 1))
                         .intersected(dest.rect());
  for (int y = area.top(); y <= area.bottom(); ++y) {
    auto *line = reinterpret_cast<QRgb *>(dest.scanLine(y));
    const double v = (y + 0.5 - centre.y()) / ry;
    for (int x = area.left(); x <= area.right(); ++x) {
      const double u = (x + 0.5 - centre.x()) / rx;
      const double d = std::sqrt(u * u + v * v);
      const double cover = edgeCoverage(d, std::min(rx, ry));
      if (cover <= 0.0) continue;
      const float t = static_cast<float>(std::min(d, 1.0));
      const int r = g.toByte(ir + (orr - ir) * t);
      const int gg = g.toByte(ig + (og - ig) * t);
      const int b = g.toByte(ib + (ob - ib) * t);
      line[x] = blendOver(line[x], r, gg, b, static_cast<int>(std::lrint(cover * 255.0)));
    }
  }
}

void ApplyMask(QImage &image, const QImage &mask) {
  const int w = std::min(image.width(), mask.width()), h = std::min(image.height(), mask.height());
  for (int y = 0; y < h; ++y) {
    auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
    const auto *m = reinterpret_cast<const QRgb *>(mask.constScanLine(y));
    for (int x = 0; x < w; ++x) {
      const int k = qRed(m[x]);
      if (k == 255) continue;
      const QRgb p = line[x];
      // Premultiplied: scaling alpha scales every channel.
      auto mul = [k](int c) { return (c * k + 127) / 255; };
      line[x] = qRgba(mul(qRed(p)), mul(qGreen(p)), mul(qBlue(p)), mul(qAlpha(p)));
    }
  }
}

void LinearNegative(QImage &image) {
  for (int y = 0; y < image.height(); ++y) {
    auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      const QRgb p = line[x];
      const int a = qAlpha(p);
      if (a == 0) continue;
      if (a == 255) {
        line[x] = qRgba(255 - qRed(p), 255 - qGreen(p), 255 - qBlue(p), 255);
      } else {
        const QRgb u = qUnpremultiply(p);
        line[x] = qPremultiply(qRgba(255 - qRed(u), 255 - qGreen(u), 255 - qBlue(u), a));
      }
    }
  }
}

namespace {

// The faces the generic names stand for. Left to fontconfig alone, "Times"
// becomes whichever metric-compatible serif face happens to be installed
// (Nimbus Roman where the URW fonts are present), so the face is named
// outright when it is there and the picture looks the same everywhere.
QString PreferredFace(const QString &family) {
  if (family == QLatin1String("Sans")) return QStringLiteral("DejaVu Sans");
  if (family == QLatin1String("Times")) return QStringLiteral("Liberation Serif");
  return QString();
}

struct FaceFontInfo {
  QStringList families; // the face first, then the generic name
  double lineToEm = 1.0;
};

} // namespace

QFont FaceFont(const QString &family, int pixelHeight) {
  // The face's layout takes a font height as the height of a line of text
  // (ascent plus descent): a text of height FH whose top lies FH/2 above a
  // box's centre sits in its middle. Qt sizes fonts by their em, so the em
  // is chosen that gives the family a line of FH pixels.
  static QHash<QString, FaceFontInfo> known; // GUI thread only
  auto it = known.find(family);
  if (it == known.end()) {
    FaceFontInfo info;
    const QString face = PreferredFace(family);
    if (!face.isEmpty() && QFontDatabase::hasFamily(face)) info.families << face;
    info.families << family;
    QFont probe;
    probe.setFamilies(info.families);
    probe.setPixelSize(200);
    const QFontMetricsF fm(probe);
    const double line = fm.ascent() + fm.descent();
    info.lineToEm = line > 0 ? 200.0 / line : 1.0;
    it = known.insert(family, info);
  }
  QFont font;
  font.setFamilies(it->families);
  font.setPixelSize(std::max(1, static_cast<int>(std::lrint(pixelHeight * it->lineToEm))));
  font.setStyleStrategy(QFont::PreferAntialias);
  font.setHintingPreference(QFont::PreferNoHinting);
  return font;
}

QSizeF TextSize(const QFont &font, const QString &text) {
  const QFontMetricsF fm(font);
  return QSizeF(fm.horizontalAdvance(text), fm.ascent() + fm.descent());
}

void TextOutCentred(QPainter &painter, const QFont &font, double x, double y, const QString &text,
                    const QColor &color) {
  TextOutCentred(painter, font, x, y, text, color, QFontMetricsF(font).horizontalAdvance(text));
}

void TextOutCentred(QPainter &painter, const QFont &font, double x, double y, const QString &text,
                    const QColor &color, double advance) {
  const QFontMetricsF fm(font);
  painter.setFont(font);
  painter.setPen(color);
  painter.drawText(QPointF(x - advance / 2.0, y + fm.ascent()), text);
}

void TextOutAngleCentred(QPainter &painter, const QFont &font, double x, double y, int angleTenths,
                         const QString &text, const QColor &color) {
  painter.save();
  painter.translate(x, y);
  painter.rotate(-angleTenths / 10.0); // Qt turns clockwise on screen
  TextOutCentred(painter, font, 0.0, 0.0, text, color);
  painter.restore();
}

QImage ReadPicture(const QString &fileName, const char *format) {
  QImageReader reader(fileName, format);
  reader.setAutoDetectImageFormat(false);
  return reader.read();
}

QImage ReadPicture(const QByteArray &bytes, const char *format) {
  QBuffer buffer;
  buffer.setData(bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer, format);
  reader.setAutoDetectImageFormat(false);
  return reader.read();
}

void ClearRect(QImage &image, const QRect &rect) {
  const QRect r = rect.intersected(image.rect());
  if (r.isEmpty()) return;
  for (int y = r.top(); y <= r.bottom(); ++y)
    std::fill_n(reinterpret_cast<QRgb *>(image.scanLine(y)) + r.left(), r.width(), QRgb(0));
}

} // namespace orvatide
