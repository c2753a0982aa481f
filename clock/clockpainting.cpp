#include "clockpainting.h"

#include "media.h"

#include <QBuffer>
#include <QFile>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QHash>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>
#include <QStringList>
#include <QTextLayout>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <mutex>

namespace orvatide {

QColor FromTColor(DTPlanetaryClock::TColor color) {
  return QColor(int(color & 0xFF), int((color >> 8) & 0xFF), int((color >> 16) & 0xFF), 255);
}

int nint(double x) { return static_cast<int>(std::nearbyint(x)); }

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

namespace {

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
  if (language < 0 || language >= 5 || weekDay < 1 || weekDay > 7) return QString();
  return QString::fromLatin1(kWeekDayNames[language][weekDay - 1]);
}

QString MonthName(int language, int month) {
  if (language < 0 || language >= 5 || month < 1 || month > 12) return QString();
  return QString::fromLatin1(kMonthNames[language][month - 1]);
}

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

QString MoonPicturePath() { return moonCache().path; }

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

namespace {

// Where a hand of length d at an angle of degrees (clockwise from the top)
// ends, rounded to whole pixels.
QPointF HandEnd(int cx, int cy, double degrees, double d) {
  const double t = degrees * 3.14159265358979323846 / 180.0;
  return QPointF(cx + nint(d * std::sin(t)), cy - nint(d * std::cos(t)));
}

// Adds r to rects, merged with every rectangle it overlaps.
void AddMerged(QList<QRect> &rects, QRect r, const QRect &area) {
  r = r.intersected(area);
  if (r.isEmpty()) return;
  for (bool merged = true; merged;) {
    merged = false;
    for (qsizetype i = 0; i < rects.size(); ++i) {
      if (rects[i].intersects(r)) {
        r = r.united(rects[i]);
        rects.removeAt(i);
        merged = true;
        break;
      }
    }
  }
  rects << r;
}

} // namespace

double HandsPainter::Measure(const QString &text) {
  // The Sun's place changes a few times an hour, the civil time's width
  // rarely: the last few widths are kept.
  auto it = widths_.constFind(text);
  if (it == widths_.cend()) {
    if (widths_.size() >= 16) widths_.clear();
    it = widths_.insert(text, QFontMetricsF(font_).horizontalAdvance(text));
  }
  return *it;
}

void HandsPainter::Prepare(Box &box, const QRectF &corners, double radius) {
  if (box.corners == corners && box.radius == radius && !box.image.isNull()) return;
  // The box drawn on its own: its outline, a stroke of many short spans,
  // is drawn once here rather than every second.
  const QRect area = corners.adjusted(-3, -3, 3, 3).toAlignedRect();
  box.image = QImage(area.size(), QImage::Format_ARGB32_Premultiplied);
  box.image.fill(Qt::transparent);
  box.origin = area.topLeft();
  {
    QPainter p(&box.image);
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    p.translate(-area.left(), -area.top());
    RoundRect(p, corners.left(), corners.top(), corners.right(), corners.bottom(), radius, colours::kBoxRim,
              2.0, colours::kBlack);
  }
  box.corners = corners;
  box.radius = radius;
}

HandsPainter::Geometry HandsPainter::Layout(const HandsPicture &picture) {
  Geometry g;
  g.picture = picture;
  const int cx = picture.size.width() / 2, cy = picture.size.height() / 2, r = std::min(cx, cy);
  if (r <= 0) return g;
  g.empty = false;
  g.cx = cx;
  g.cy = cy;
  g.R = r;
  g.FH = r / 6;
  if (fontHeight_ != g.FH) {
    // The font, once per size.
    font_ = FaceFont(QStringLiteral("Sans"), g.FH);
    fontHeight_ = g.FH;
    const QFontMetricsF fm(font_);
    lineHeight_ = fm.ascent() + fm.descent();
    widths_.clear();
  }
  g.font = font_;
  const double R = g.R;
  auto textBounds = [&](double width, double top) {
    // The line of text, and around it room for glyphs that reach beyond
    // their advance (sideways) or, by anti-aliasing, the line.
    return QRectF(cx - width / 2.0 - g.FH / 2.0, top - 2.0, width + g.FH, lineHeight_ + 4.0).toAlignedRect();
  };

  // The boxes, 1.2 text widths wide and 1.3 and 1.2 lines high.
  g.sunWidth = Measure(picture.sun);
  g.civilWidth = Measure(picture.civil);
  const double ySun = cy + 0.33 * R, yCivil = cy + 0.56 * R;
  g.sunBox = QRectF(QPointF(cx - 0.6 * g.sunWidth, ySun - 0.65 * lineHeight_),
                    QPointF(cx + 0.6 * g.sunWidth, ySun + 0.65 * lineHeight_));
  g.civilBox = QRectF(QPointF(cx - 0.6 * g.civilWidth, yCivil - 0.6 * lineHeight_),
                      QPointF(cx + 0.6 * g.civilWidth, yCivil + 0.6 * lineHeight_));
  Prepare(sun_, g.sunBox, 0.2 * lineHeight_);
  Prepare(civil_, g.civilBox, 0.2 * lineHeight_);
  g.sunImage = sun_.image;
  g.sunOrigin = sun_.origin;
  g.civilImage = civil_.image;
  g.civilOrigin = civil_.origin;
  g.bounds[SunBox] = QRect(g.sunOrigin, g.sunImage.size());
  g.bounds[CivilBox] = QRect(g.civilOrigin, g.civilImage.size());
  g.bounds[SunText] = textBounds(g.sunWidth, ySun - g.FH / 2.0);
  g.bounds[CivilText] = textBounds(g.civilWidth, yCivil - g.FH / 2.0);

  // The hands' ends, rounded to whole pixels.
  g.secondEnd = HandEnd(cx, cy, 6.0 * picture.second, 0.78 * R);
  g.minuteEnd = HandEnd(cx, cy, 6.0 * picture.minute, 0.68 * R);
  g.hourEnd = HandEnd(cx, cy, 30.0 * picture.hour + picture.minute / 2.0, 0.5 * R);
  auto lineBounds = [&](const QPointF &end, double penWidth) {
    const double reach = penWidth / 2.0 + 2.0; // round caps
    return QRectF(QPointF(cx, cy), end).normalized().adjusted(-reach, -reach, reach, reach).toAlignedRect();
  };
  g.bounds[HourHand] = lineBounds(g.hourEnd, 0.035 * R);
  g.bounds[MinuteHand] = lineBounds(g.minuteEnd, 0.03 * R);
  g.bounds[SecondHand] = lineBounds(g.secondEnd, 0.02 * R);
  const double hub = 0.04 * R + 0.01 * R + 2.0;
  g.bounds[Hub] = QRectF(cx - hub, cy - hub, 2.0 * hub, 2.0 * hub).toAlignedRect();
  return g;
}

void HandsPainter::Paint(QPainter &p, const Geometry &g, const QRect *clip) {
  using namespace colours;
  if (g.empty) return;
  p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
  if (clip) p.setClipRect(*clip);
  auto touches = [&](Part part) { return !clip || g.bounds[part].intersects(*clip); };
  const int cx = g.cx, cy = g.cy, FH = g.FH;
  const double R = g.R;

  if (touches(SunBox)) p.drawImage(g.sunOrigin, g.sunImage);
  if (touches(SunText))
    TextOutCentred(p, g.font, cx, cy + 0.33 * R - FH / 2.0, g.picture.sun, kWhite, g.sunWidth);
  if (touches(CivilBox)) p.drawImage(g.civilOrigin, g.civilImage);
  if (touches(CivilText))
    TextOutCentred(p, g.font, cx, cy + 0.56 * R - FH / 2.0, g.picture.civil, kWhite, g.civilWidth);
  if (touches(HourHand)) DrawHand(p, g, HourHand, g.hourEnd);
  if (touches(MinuteHand)) DrawHand(p, g, MinuteHand, g.minuteEnd);
  if (touches(SecondHand)) DrawHand(p, g, SecondHand, g.secondEnd);
  if (touches(Hub)) Ellipse(p, cx, cy, 0.04 * R, kHandWhite, 0.02 * R, kGold);
}

void HandsPainter::DrawHand(QPainter &p, const Geometry &g, Part hand, const QPointF &end) {
  using namespace colours;
  const double width = hand == HourHand ? 0.035 * g.R : hand == MinuteHand ? 0.03 * g.R : 0.02 * g.R;
  p.setPen(QPen(hand == SecondHand ? kGold : kHandWhite, width, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(g.cx, g.cy), end);
}

QImage HandsPainter::Layer(const Geometry &g) {
  QImage layer(g.picture.size, QImage::Format_ARGB32_Premultiplied);
  layer.fill(Qt::transparent);
  QPainter p(&layer);
  Paint(p, g, nullptr);
  return layer;
}

QList<QRect> HandsPainter::Update(QImage &layer, const Geometry &was, const Geometry &now) {
  std::array<bool, PartCount> changed{};
  changed[SunBox] = was.sunBox != now.sunBox || was.sunOrigin != now.sunOrigin;
  changed[SunText] = changed[SunBox] || was.picture.sun != now.picture.sun;
  changed[CivilBox] = was.civilBox != now.civilBox || was.civilOrigin != now.civilOrigin;
  changed[CivilText] = changed[CivilBox] || was.picture.civil != now.picture.civil;
  changed[HourHand] = was.hourEnd != now.hourEnd;
  changed[MinuteHand] = was.minuteEnd != now.minuteEnd;
  changed[SecondHand] = was.secondEnd != now.secondEnd;
  // Where a part was and where it is now, in as few rectangles as overlap;
  // each is cleared and every part that reaches into it drawn again, in
  // the layer's order, clipped to it.
  QList<QRect> rects;
  for (int part = SunBox; part < PartCount; ++part)
    if (changed[part])
      for (const QRect &r : {was.bounds[part], now.bounds[part]}) AddMerged(rects, r, layer.rect());
  if (!rects.isEmpty()) {
    QPainter p(&layer);
    for (const QRect &r : rects) {
      ClearRect(layer, r);
      Paint(p, now, &r);
    }
  }
  return rects;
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

void CopyRect(QImage &dest, const QImage &source, const QRect &rect) {
  const QRect r = rect.intersected(dest.rect()).intersected(source.rect());
  if (r.isEmpty()) return;
  for (int y = r.top(); y <= r.bottom(); ++y)
    std::copy_n(reinterpret_cast<const QRgb *>(source.constScanLine(y)) + r.left(), r.width(),
                reinterpret_cast<QRgb *>(dest.scanLine(y)) + r.left());
}

} // namespace orvatide
