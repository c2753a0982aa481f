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

#include <sys/mman.h>
#include <unistd.h>

namespace orvatide {

QColor FromTColor(DTPlanetaryClock::TColor color) {
  return QColor(int(color & 0xFF), int((color >> 8) & 0xFF), int((color >> 16) & 0xFF), 255);
}

int nint(double x) { return static_cast<int>(std::nearbyint(x)); }

namespace {

// Rows of the strips in which hands are drawn.
constexpr int kStripRows = 16;

// Layers from this size on take their pixels straight from the system.
constexpr qsizetype kMappedLayerBytes = 64 * 1024;

struct MappedPixels {
  void *start;
  size_t length;
};

void UnmapPixels(void *info) {
  auto *pixels = static_cast<MappedPixels *>(info);
  munmap(pixels->start, pixels->length);
  delete pixels;
}

size_t PageSize() {
  static const size_t size = [] {
    const long s = sysconf(_SC_PAGESIZE);
    return s > 0 ? size_t(s) : size_t(4096);
  }();
  return size;
}

} // namespace

QImage NewLayer(int w, int h) {
  w = std::max(w, 0);
  h = std::max(h, 0);
  // A large layer lies on fresh pages of the system's, which read as zero
  // (transparent) until written: only the pages something is drawn on take
  // memory.
  const qsizetype bytes = qsizetype(w) * h * 4;
  if (bytes >= kMappedLayerBytes && w <= (std::numeric_limits<int>::max() / 4)) {
    void *start = mmap(nullptr, size_t(bytes), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (start != MAP_FAILED) {
      auto *info = new MappedPixels{start, size_t(bytes)};
      QImage image(static_cast<uchar *>(start), w, h, qsizetype(w) * 4, QImage::Format_ARGB32_Premultiplied,
                   UnmapPixels, info);
      if (!image.isNull()) return image;
      UnmapPixels(info);
    }
  }
  QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  return image;
}

void ReleaseClearRows(QImage &layer, int top, int bottom) {
  top = std::max(top, 0);
  bottom = std::min(bottom, layer.height() - 1);
  if (layer.isNull() || top > bottom) return;
  uchar *bits = layer.bits();
  const size_t page = PageSize();
  const auto first = reinterpret_cast<uintptr_t>(bits + qsizetype(top) * layer.bytesPerLine());
  const auto end = reinterpret_cast<uintptr_t>(bits + qsizetype(bottom + 1) * layer.bytesPerLine());
  const uintptr_t from = (first + page - 1) / page * page, to = end / page * page;
  // Whole pages of private memory that hold only zeros read as zeros again
  // once given back.
  if (from < to) madvise(reinterpret_cast<void *>(from), to - from, MADV_DONTNEED);
}

namespace {

// An outline stroked in bands of a few rows. The painter fills a stroke as
// one shape and hands a fill of many spans (a ring has several per row) to
// a pool of threads; a band of a few rows stays below that. The clip of a
// band does not change the pixels within it.
constexpr int kStrokeBandRows = 2;

template <typename Draw>
void StrokeInBands(QPainter &p, const QRectF &shape, double penWidth, Draw draw) {
  const QRect bounds = shape.adjusted(-penWidth, -penWidth, penWidth, penWidth).toAlignedRect();
  const bool clipped = p.hasClipping();
  const QRegion clip = clipped ? p.clipRegion() : QRegion();
  for (int top = bounds.top(); top <= bounds.bottom(); top += kStrokeBandRows) {
    const QRect band(bounds.left(), top, bounds.width(), kStrokeBandRows);
    if (clipped && !clip.intersects(band)) continue;
    p.save();
    p.setClipRect(band, clipped ? Qt::IntersectClip : Qt::ReplaceClip);
    draw();
    p.restore();
  }
}

} // namespace

// The fill, then the outline over it: the order in which the painter draws
// a shape with both.
void RoundRect(QPainter &p, double x1, double y1, double x2, double y2, double radius, const QColor &pen,
               double penWidth, const QColor &fill) {
  const QRectF shape(QPointF(x1, y1), QPointF(x2, y2));
  p.setPen(Qt::NoPen);
  p.setBrush(fill);
  p.drawRoundedRect(shape, radius, radius);
  p.setPen(QPen(pen, penWidth));
  p.setBrush(Qt::NoBrush);
  StrokeInBands(p, shape.normalized(), penWidth, [&] { p.drawRoundedRect(shape, radius, radius); });
  p.setBrush(fill);
}

void Ellipse(QPainter &p, double x, double y, double radius, const QColor &pen, double penWidth,
             const QColor &fill) {
  const QPointF centre(x, y);
  p.setPen(Qt::NoPen);
  p.setBrush(fill);
  p.drawEllipse(centre, radius, radius);
  p.setPen(QPen(pen, penWidth));
  p.setBrush(Qt::NoBrush);
  StrokeInBands(p, QRectF(x - radius, y - radius, 2.0 * radius, 2.0 * radius).normalized(), penWidth,
                [&] { p.drawEllipse(centre, radius, radius); });
  p.setBrush(fill);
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

void GlyphTable::SetFont(const QFont &font) {
  ok_ = false;
  raw_ = QRawFont::fromFont(font);
  if (!raw_.isValid()) return;
  QString chars;
  for (char16_t c = kFirst; c <= kLast; ++c) chars += QChar(c);
  const QList<quint32> glyphs = raw_.glyphIndexesForString(chars);
  if (glyphs.size() != chars.size()) return;
  const QList<QPointF> advances = raw_.advancesForGlyphIndexes(glyphs);
  for (qsizetype i = 0; i < chars.size(); ++i) {
    if (glyphs[i] == 0) return; // missing from the face
    glyphs_[i] = glyphs[i];
    advances_[i] = advances[i].x();
  }
  // Every pair laid out the usual way must give the table's glyphs at the
  // table's places and the table's width.
  ok_ = true;
  const QFontMetricsF fm(font);
  for (const QChar a : chars) {
    for (const QChar b : chars) {
      const QString pair = QString(a) + b;
      QTextLayout layout(pair, font);
      layout.beginLayout();
      layout.createLine();
      layout.endLayout();
      const QList<QGlyphRun> runs = layout.glyphRuns();
      const QGlyphRun mine = Run(pair);
      bool same = runs.size() == 1 && runs[0].glyphIndexes() == mine.glyphIndexes() &&
                  fm.horizontalAdvance(pair) == Width(pair);
      if (same) {
        const QList<QPointF> theirs = runs[0].positions(), ours = mine.positions();
        same = theirs.size() == 2 && theirs[1].x() - theirs[0].x() == ours[1].x() - ours[0].x();
      }
      if (!same) {
        ok_ = false;
        return;
      }
    }
  }
}

bool GlyphTable::Covers(const QString &text) const {
  if (!ok_ || text.isEmpty()) return false;
  for (const QChar c : text)
    if (c.unicode() < kFirst || c.unicode() > kLast) return false;
  return true;
}

double GlyphTable::Offset(const QString &text, qsizetype index) const {
  double x = 0.0;
  for (qsizetype i = 0; i < index && i < text.size(); ++i) x += advances_[text[i].unicode() - kFirst];
  return x;
}

double GlyphTable::Width(const QString &text) const { return Offset(text, text.size()); }

QGlyphRun GlyphTable::Run(const QString &text) const {
  QList<quint32> glyphs;
  QList<QPointF> positions;
  double x = 0.0;
  for (const QChar c : text) {
    const int i = c.unicode() - kFirst;
    glyphs << glyphs_[i];
    positions << QPointF(x, 0.0);
    x += advances_[i];
  }
  QGlyphRun run;
  run.setRawFont(raw_);
  run.setGlyphIndexes(glyphs);
  run.setPositions(positions);
  return run;
}

namespace {

// Source-over of premultiplied pixels: s + d * (255 - alpha(s)) / 255, the
// two channel pairs of a pixel at once, rounded as the painter rounds.
inline QRgb Over(QRgb s, QRgb d) {
  const std::uint32_t a = 255u - (s >> 24);
  if (a == 0) return s;
  if (a == 255) return d;
  std::uint32_t rb = (d & 0x00ff00ffu) * a;
  rb = ((rb + ((rb >> 8) & 0x00ff00ffu) + 0x00800080u) >> 8) & 0x00ff00ffu;
  std::uint32_t ag = ((d >> 8) & 0x00ff00ffu) * a;
  ag = (ag + ((ag >> 8) & 0x00ff00ffu) + 0x00800080u) & 0xff00ff00u;
  return s + (rb | ag);
}

// Lays the pixels src[0 .. n - 1] over dest[0 .. n - 1]; transparent ones
// (most of a layer) are skipped.
inline void OverRow(QRgb *dest, const QRgb *src, int n) {
  int x = 0;
  for (; x + 4 <= n; x += 4) {
    // Four at a time past the transparent stretches.
    std::uint64_t a, b;
    std::memcpy(&a, src + x, 8);
    std::memcpy(&b, src + x + 2, 8);
    if ((a | b) == 0) continue;
    for (int i = x; i < x + 4; ++i)
      if (src[i] != 0) dest[i] = Over(src[i], dest[i]);
  }
  for (; x < n; ++x)
    if (src[x] != 0) dest[x] = Over(src[x], dest[x]);
}

} // namespace

QGlyphRun GlyphTable::Single(QChar c, double x) const {
  QGlyphRun run;
  run.setRawFont(raw_);
  run.setGlyphIndexes({glyphs_[c.unicode() - kFirst]});
  run.setPositions({QPointF(x, 0.0)});
  return run;
}

namespace {

// Where a hand of length d at an angle of degrees (clockwise from the top)
// ends, rounded to whole pixels.
QPointF HandEnd(int cx, int cy, double degrees, double d) {
  const double t = degrees * 3.14159265358979323846 / 180.0;
  return QPointF(cx + nint(d * std::sin(t)), cy - nint(d * std::cos(t)));
}

} // namespace

double HandsPainter::Measure(const QString &text) {
  if (!shapeEveryText_ && digits_->Covers(text)) return digits_->Width(text);
  // The texts of the last tick are measured again and again: kept.
  if (text == lastMeasured_) return lastWidth_;
  auto it = widths_.constFind(text);
  if (it == widths_.cend()) {
    if (widths_.size() >= 8) widths_.clear();
    it = widths_.insert(text, QFontMetricsF(font_).horizontalAdvance(text));
  }
  lastMeasured_ = text;
  lastWidth_ = *it;
  return lastWidth_;
}

void HandsPainter::Prepare(Box &box, const QRectF &corners, double radius) {
  if (box.corners == corners && box.radius == radius && !box.image.isNull()) return;
  // The box drawn on its own: its outline, a stroke of many short spans,
  // is drawn once here rather than every second.
  const QRect area = corners.adjusted(-3, -3, 3, 3).toAlignedRect();
  box.image = NewLayer(area.width(), area.height());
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
    font_ = FaceFont(QStringLiteral("Sans"), g.FH);
    fontHeight_ = g.FH;
    const QFontMetricsF fm(font_);
    lineHeight_ = fm.ascent() + fm.descent();
    ascent_ = fm.ascent();
    widths_.clear();
    lastMeasured_.clear();
    auto digits = std::make_shared<GlyphTable>();
    digits->SetFont(font_);
    digits_ = std::move(digits);
    glyphSprites_.clear();
    glyphSpritesExact_ = 0;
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
  if (!shapeEveryText_ && digits_->Covers(picture.civil)) g.civilTable = digits_;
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
  g.civilTextOrigin = QPointF(cx - g.civilWidth / 2.0, yCivil - g.FH / 2.0 + ascent_);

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

void HandsPainter::Paint(QPainter &p, const Geometry &g, const QRect *clip, Part first, Part end) {
  using namespace colours;
  if (g.empty) return;
  p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
  if (clip) p.setClipRect(*clip);
  auto touches = [&](Part part) {
    return part >= first && part < end && (!clip || g.bounds[part].intersects(*clip));
  };
  const int cx = g.cx, cy = g.cy, FH = g.FH;
  const double R = g.R;

  if (touches(SunBox)) p.drawImage(g.sunOrigin, g.sunImage);
  if (touches(SunText))
    TextOutCentred(p, g.font, cx, cy + 0.33 * R - FH / 2.0, g.picture.sun, kWhite, g.sunWidth);
  if (touches(CivilBox)) p.drawImage(g.civilOrigin, g.civilImage);
  if (touches(CivilText)) {
    const double top = cy + 0.56 * R - FH / 2.0;
    if (g.civilTable) {
      p.setPen(kWhite);
      p.drawGlyphRun(g.civilTextOrigin, g.civilTable->Run(g.picture.civil));
    } else {
      TextOutCentred(p, g.font, cx, top, g.picture.civil, kWhite, g.civilWidth);
    }
  }
  if (touches(HourHand)) DrawHand(p, g, HourHand, g.hourEnd);
  if (touches(MinuteHand)) DrawHand(p, g, MinuteHand, g.minuteEnd);
  if (touches(SecondHand)) DrawHand(p, g, SecondHand, g.secondEnd);
  if (touches(Hub)) Ellipse(p, cx, cy, 0.04 * R, kHandWhite, 0.02 * R, kGold);
}

void HandsPainter::PaintInStrips(QPainter &p, const Geometry &g, const QRect &rect, Part first, Part end) {
  // Qt's painter hands a fill of many spans to a pool of threads, which it
  // would start anew every minute for the hour and minute hands; a strip of
  // a few rows stays below that. The pixels are those of one paint.
  for (int top = rect.top(); top <= rect.bottom(); top += kStripRows) {
    const QRect strip(rect.left(), top, rect.width(), std::min(kStripRows, rect.bottom() + 1 - top));
    Paint(p, g, &strip, first, end);
  }
}

void HandsPainter::DrawHand(QPainter &p, const Geometry &g, Part hand, const QPointF &end) {
  using namespace colours;
  const double width = hand == HourHand ? 0.035 * g.R : hand == MinuteHand ? 0.03 * g.R : 0.02 * g.R;
  p.setPen(QPen(hand == SecondHand ? kGold : kHandWhite, width, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(g.cx, g.cy), end);
}

const Sprite *HandsPainter::HandSprite(const Geometry &g, Part hand) {
  KeptHand &kept = hands_[hand == HourHand ? 0 : 1];
  const QPointF centre(g.cx, g.cy), end = hand == HourHand ? g.hourEnd : g.minuteEnd;
  if (kept.size != g.picture.size || kept.centre != centre || kept.end != end || kept.R != g.R) {
    QImage drawn = NewLayer(g.picture.size.width(), g.picture.size.height());
    {
      QPainter p(&drawn);
      PaintInStrips(p, g, g.bounds[hand], hand, Part(hand + 1));
    }
    kept = KeptHand{g.picture.size, centre, end, g.R, Sprite(drawn, g.bounds[hand])};
  }
  return &kept.sprite;
}

QImage HandsPainter::Layer(const Geometry &g) {
  QImage layer = NewLayer(g.picture.size.width(), g.picture.size.height());
  QPainter p(&layer);
  Paint(p, g, nullptr);
  return layer;
}

QImage HandsPainter::Under(const Geometry &g) {
  QImage under = NewLayer(g.picture.size.width(), g.picture.size.height());
  QPainter p(&under);
  Paint(p, g, nullptr, SunBox, SecondHand);
  return under;
}

Sprite HandsPainter::SecondHandSprite(QImage &drawn, const Geometry &g, const QPointF &end) {
  const QPointF centre(g.cx, g.cy);
  const double R = g.R, reach = 0.02 * R / 2.0 + 2.0;
  {
    QPainter p(&drawn);
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    DrawHand(p, g, SecondHand, end);
  }
  const QRect area = QRectF(centre, end).normalized().adjusted(-reach, -reach, reach, reach).toAlignedRect();
  Sprite sprite(drawn, area);
  ClearRect(drawn, area);
  // Nothing else is drawn on the picture: its rows are empty again.
  ReleaseClearRows(drawn, area.top(), area.bottom());
  return sprite;
}

void HandsPainter::MakeSprites(const Geometry &g) {
  using namespace colours;
  // Each drawn where it belongs on a picture of the layer's size, so that
  // every coordinate is the one a whole layer uses, and taken off again.
  QImage drawn = NewLayer(g.picture.size.width(), g.picture.size.height());
  auto take = [&drawn](const QRect &area) {
    Sprite sprite(drawn, area);
    ClearRect(drawn, area);
    ReleaseClearRows(drawn, area.top(), area.bottom());
    return sprite;
  };
  const QPointF centre(g.cx, g.cy);
  const double R = g.R;
  seconds_.clear();
  for (int second = 0; second < 60; ++second) {
    const QPointF end = HandEnd(g.cx, g.cy, 6.0 * second, 0.78 * R);
    seconds_.insert(end.toPoint(), SecondHandSprite(drawn, g, end));
  }
  // The hub: its fill and its outline are two fills, laid one after the other.
  {
    QPainter p(&drawn);
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(kGold);
    p.drawEllipse(centre, 0.04 * R, 0.04 * R);
  }
  hubFill_ = take(g.bounds[Hub]);
  {
    QPainter p(&drawn);
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    p.setPen(QPen(kHandWhite, 0.02 * R));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(centre, 0.04 * R, 0.04 * R);
  }
  hubOutline_ = take(g.bounds[Hub]);
  spriteSize_ = g.picture.size;
}

const Sprite *HandsPainter::SecondSprite(const Geometry &g) {
  if (g.empty) return nullptr;
  if (spriteSize_ != g.picture.size) MakeSprites(g);
  auto it = seconds_.constFind(g.secondEnd.toPoint());
  if (it == seconds_.cend()) {
    // Not one of the sixty: drawn now, and kept beside them.
    QImage drawn = NewLayer(g.picture.size.width(), g.picture.size.height());
    it = seconds_.insert(g.secondEnd.toPoint(), SecondHandSprite(drawn, g, g.secondEnd));
  }
  return &*it;
}

void HandsPainter::OverlayTopRow(QRgb *row, int y, int left, int right, const Sprite *second) const {
  // As the layer is drawn: the second hand, then the hub's fill and its
  // outline.
  second->OverlayRow(row, y, left, right);
  hubFill_.OverlayRow(row, y, left, right);
  hubOutline_.OverlayRow(row, y, left, right);
}

QImage HandsPainter::LayerOver(const QImage &under, const Geometry &g) {
  QImage layer = under.copy();
  if (const Sprite *second = SecondSprite(g))
    for (int y = 0; y < layer.height(); ++y)
      OverlayTopRow(reinterpret_cast<QRgb *>(layer.scanLine(y)), y, 0, layer.width() - 1, second);
  return layer;
}

bool HandsPainter::Compose(QImage &dest, const QPoint &at, const QImage &face, const QImage &moon,
                           const QRect &moonArea, const QImage &under, const Geometry &g, const QRect &rect) {
  const QPoint shift = at - rect.topLeft();
  const QRect r =
      rect.intersected(face.rect()).intersected(under.rect()).intersected(dest.rect().translated(-shift));
  const QRect m = r.intersected(moonArea).intersected(moon.rect().translated(moonArea.topLeft()));
  const Sprite *second = SecondSprite(g);
  if (r.isEmpty()) return false;
  row_.resize(std::size_t(r.width()));
  QRgb all = 0xff000000u;
  for (int y = r.top(); y <= r.bottom(); ++y) {
    auto *d = reinterpret_cast<QRgb *>(dest.scanLine(y + shift.y())) + shift.x();
    std::copy_n(reinterpret_cast<const QRgb *>(face.constScanLine(y)) + r.left(), r.width(), d + r.left());
    if (y >= m.top() && y <= m.bottom())
      OverRow(d + m.left(),
              reinterpret_cast<const QRgb *>(moon.constScanLine(y - moonArea.top())) +
                  (m.left() - moonArea.left()),
              m.width());
    // The layer's row: the under picture with the second hand and the hub.
    std::copy_n(reinterpret_cast<const QRgb *>(under.constScanLine(y)) + r.left(), r.width(), row_.data());
    if (second) OverlayTopRow(row_.data(), y, r.left(), r.right(), second);
    OverRow(d + r.left(), row_.data(), r.width());
    for (int x = r.left(); x <= r.right(); ++x) all &= d[x];
  }
  return r == rect && (all >> 24) == 0xffu;
}

namespace {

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

// Merges rectangles whose union adds few pixels to theirs: each rectangle
// costs the window system a request of its own, which is dearer than a few
// hundred pixels more (a slanting second hand's bands, one below the other).
void MergeNear(QList<QRect> &rects) {
  constexpr qint64 kSlack = 512;
  auto area = [](const QRect &r) { return qint64(r.width()) * r.height(); };
  for (bool merged = true; merged;) {
    merged = false;
    for (qsizetype i = 0; i < rects.size() && !merged; ++i)
      for (qsizetype j = i + 1; j < rects.size(); ++j) {
        const QRect u = rects[i].united(rects[j]);
        if (area(u) - area(rects[i]) - area(rects[j]) <= kSlack) {
          rects[i] = u;
          rects.removeAt(j);
          merged = true;
          break;
        }
      }
  }
}

} // namespace

QRect HandsPainter::CivilChange(const Geometry &was, const Geometry &now) const {
  // Only when both are set from the table, in the same place, and differ
  // only at the end (the seconds of a tick): from the character before the
  // first that differs, with room for glyphs that overhang, to the end.
  if (!was.civilTable || !now.civilTable || was.civilWidth != now.civilWidth ||
      was.picture.civil.size() != now.picture.civil.size())
    return QRect();
  const QString &a = was.picture.civil, &b = now.picture.civil;
  qsizetype first = 0;
  while (first < a.size() && a[first] == b[first]) ++first;
  if (first == a.size()) return QRect();
  const QRect text = now.bounds[CivilText];
  const double left =
      now.cx - now.civilWidth / 2.0 + now.civilTable->Offset(b, std::max<qsizetype>(first - 1, 0));
  QRect r = text;
  r.setLeft(std::max(text.left(), int(std::floor(left - now.FH / 4.0))));
  return r;
}

const Sprite *HandsPainter::GlyphSprite(const Geometry &g, qsizetype index) {
  const QString &text = g.picture.civil;
  const double x = g.civilTable->Offset(text, index);
  const GlyphKey key{text[index].unicode(), g.civilTextOrigin.x(), g.civilTextOrigin.y(), x};
  auto it = glyphSprites_.constFind(key);
  if (it != glyphSprites_.cend()) return &*it;
  // A day's clock uses a few dozen; more means the place moved.
  if (glyphSprites_.size() >= 128) glyphSprites_.clear();
  // Drawn as Paint draws the text, on a picture of the layer's size, so
  // that the glyph lands on the same pixels with the same coverage.
  QImage drawn = NewLayer(g.picture.size.width(), g.picture.size.height());
  {
    QPainter p(&drawn);
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    p.setPen(colours::kWhite);
    p.drawGlyphRun(g.civilTextOrigin, g.civilTable->Single(text[index], x));
  }
  // Taken from the rows of the text's line (the first use of a font
  // compares the result with the painter's).
  const QRect line = g.bounds[CivilText];
  return &*glyphSprites_.insert(key, Sprite(drawn, QRect(0, line.top(), drawn.width(), line.height())));
}

bool HandsPainter::CivilTextBySprites(QImage &under, const Geometry &now, const QRect &rect) {
  if (shapeEveryText_ || now.empty || !now.civilTable || glyphSpritesExact_ < 0) return false;
  // The hour and minute hands are laid over the text as sprites: a hand
  // drawn alone and laid over gives the pixels of the hand drawn over the
  // text (one coverage per pixel, blended alike).
  for (int part = SunBox; part < CivilBox; ++part)
    if (now.bounds[part].intersects(rect)) return false;
  // The box: drawn over a cleared picture, its pixels as they are.
  const QRect box = QRect(now.civilOrigin, now.civilImage.size()).intersected(rect);
  for (int y = box.top(); y <= box.bottom(); ++y)
    std::copy_n(reinterpret_cast<const QRgb *>(now.civilImage.constScanLine(y - now.civilOrigin.y())) +
                    (box.left() - now.civilOrigin.x()),
                box.width(), reinterpret_cast<QRgb *>(under.scanLine(y)) + box.left());
  // The glyphs, one over the other in the text's order, as the painter
  // lays them.
  if (now.bounds[CivilText].intersects(rect)) {
    const QString &text = now.picture.civil;
    for (qsizetype i = 0; i < text.size(); ++i) {
      // Glyphs stay within half a line's height of their advance, as the
      // text's bounds do: those far from rect are not looked up.
      const double left = now.civilTextOrigin.x() + now.civilTable->Offset(text, i) - now.FH / 2.0;
      const double right = now.civilTextOrigin.x() + now.civilTable->Offset(text, i + 1) + now.FH / 2.0;
      if (right < rect.left() || left > rect.right() + 1) continue;
      const Sprite *glyph = GlyphSprite(now, i);
      if (glyph->Bounds().intersects(rect)) glyph->Overlay(under, rect);
    }
  }
  for (const Part hand : {HourHand, MinuteHand})
    if (now.bounds[hand].intersects(rect)) HandSprite(now, hand)->Overlay(under, rect);
  if (glyphSpritesExact_ == 0) {
    // Once for a font: the painter's pixels, to compare.
    // Only rect is drawn and compared: the rest of the picture stays clear.
    QImage check = NewLayer(under.width(), under.height());
    {
      QPainter p(&check);
      Paint(p, now, &rect, SunBox, SecondHand);
    }
    glyphSpritesExact_ = check.copy(rect) == under.copy(rect) ? 1 : -1;
    if (glyphSpritesExact_ < 0) CopyRect(under, check, rect);
  }
  return true;
}

QList<QRect> HandsPainter::Update(QImage &under, const Geometry &was, const Geometry &now) {
  std::array<bool, PartCount> changed{};
  changed[SunBox] = was.sunBox != now.sunBox || was.sunOrigin != now.sunOrigin;
  changed[SunText] = changed[SunBox] || was.picture.sun != now.picture.sun;
  changed[CivilBox] = was.civilBox != now.civilBox || was.civilOrigin != now.civilOrigin;
  changed[CivilText] = changed[CivilBox] || was.picture.civil != now.picture.civil;
  changed[HourHand] = was.hourEnd != now.hourEnd;
  changed[MinuteHand] = was.minuteEnd != now.minuteEnd;
  changed[SecondHand] = was.secondEnd != now.secondEnd;
  // Where a part was and where it is now, in as few rectangles as overlap:
  // first of the under picture, then of the layer.
  QList<QRect> below, rects;
  const QRect civilEnd = changed[CivilText] && !changed[CivilBox] ? CivilChange(was, now) : QRect();
  for (int part = SunBox; part < SecondHand; ++part) {
    if (!changed[part]) continue;
    if (part == CivilText && !civilEnd.isNull()) {
      AddMerged(below, civilEnd, under.rect());
      continue;
    }
    for (const QRect &r : {was.bounds[part], now.bounds[part]}) AddMerged(below, r, under.rect());
  }
  for (const QRect &r : below) AddMerged(rects, r, under.rect());
  // The second hand: just the bands of rows it covers, where its sprite
  // tells them.
  if (changed[SecondHand])
    for (const Geometry *g : {&was, &now}) {
      if (const Sprite *sprite = SecondSprite(*g))
        for (const QRect &r : sprite->Footprint()) AddMerged(rects, r, under.rect());
      else
        AddMerged(rects, g->bounds[SecondHand], under.rect());
    }
  MergeNear(rects);
  // Each rectangle is cleared and every part that reaches into it drawn
  // again, in the layer's order, clipped to it.
  if (!below.isEmpty()) {
    for (const QRect &r : below) ClearRect(under, r);
    // The civil time's last digits, every second, from sprites; the rest
    // with the painter.
    QList<QRect> painted;
    for (const QRect &r : below)
      if (!CivilTextBySprites(under, now, r)) painted << r;
    if (!painted.isEmpty()) {
      QPainter p(&under);
      for (const QRect &r : painted) PaintInStrips(p, now, r, SunBox, SecondHand);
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

Sprite::Sprite(const QImage &drawn, const QRect &area) {
  const QRect r = area.intersected(drawn.rect());
  for (int y = r.top(); y <= r.bottom(); ++y) {
    const auto *line = reinterpret_cast<const QRgb *>(drawn.constScanLine(y));
    for (int x = r.left(); x <= r.right();) {
      if (line[x] == 0) {
        ++x;
        continue;
      }
      int end = x;
      while (end <= r.right() && line[end] != 0) ++end;
      runs_.append(Run{y, x, end - x, int(pixels_.size())});
      pixels_.append(QList<QRgb>(line + x, line + end));
      x = end;
    }
  }
  // Rows come in order, so a band's runs follow one another.
  for (const Run &run : runs_) {
    const QRect row(run.x, run.y, run.n, 1);
    const int band = run.y / kBandRows;
    if (!footprint_.isEmpty() && footprint_.last().top() / kBandRows == band)
      footprint_.last() = footprint_.last().united(row);
    else
      footprint_.append(row);
  }
  for (const QRect &r : footprint_) bounds_ = bounds_.united(r);
  runs_.squeeze();
  pixels_.squeeze();
  footprint_.squeeze();
}

void Sprite::Overlay(QImage &dest, const QRect &clip) const {
  const QRect c = clip.intersected(dest.rect()).intersected(bounds_);
  for (int y = c.top(); y <= c.bottom(); ++y)
    OverlayRow(reinterpret_cast<QRgb *>(dest.scanLine(y)) + c.left(), y, c.left(), c.right());
}

void Sprite::OverlayRow(QRgb *row, int y, int left, int right) const {
  // The row's runs, found by halving (runs come row by row, left to right).
  auto it =
      std::lower_bound(runs_.cbegin(), runs_.cend(), y, [](const Run &run, int row) { return run.y < row; });
  for (; it != runs_.cend() && it->y == y; ++it) {
    const int x0 = std::max(it->x, left), x1 = std::min(it->x + it->n, right + 1);
    if (x0 < x1) OverRow(row + (x0 - left), pixels_.constData() + it->first + (x0 - it->x), x1 - x0);
  }
}

} // namespace orvatide
