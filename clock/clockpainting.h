#pragma once
// Drawing routines of the clock face that QPainter has no direct form for:
// a Phong-shaded sphere, a gamma-correct radial gradient, alpha masks and
// colour negatives, and text placed by its top edge. All images are
// QImage::Format_ARGB32_Premultiplied.
#include "astro/planets.h"

#include <QColor>
#include <QFont>
#include <QGlyphRun>
#include <QHash>
#include <QImage>
#include <QList>
#include <QPointF>
#include <QRawFont>
#include <QRect>
#include <QSize>
#include <QSizeF>
#include <QString>

#include <array>
#include <memory>
#include <vector>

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

// A transparent layer of w by h pixels (none for a negative size). A large
// layer takes memory only for the pages that are drawn on.
QImage NewLayer(int w, int h);
// Gives the pages within rows top to bottom of layer back to the system.
// The rows must be all transparent (zero); they read so afterwards.
void ReleaseClearRows(QImage &layer, int top, int bottom);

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

// The pixels one fill of a shape (a stroke, a disc) leaves on a transparent
// picture, kept row by row. Laid over another picture (premultiplied
// source-over) it gives the pixels drawing the shape there would give.
class Sprite {
public:
  Sprite() = default;
  // The pixels of drawn (transparent where nothing was drawn) within area.
  Sprite(const QImage &drawn, const QRect &area);
  bool isNull() const { return runs_.isEmpty(); }
  // Lays the sprite over dest within clip.
  void Overlay(QImage &dest, const QRect &clip) const;
  // Lays the sprite's row y over row, which holds the pixels left .. right
  // of that row.
  void OverlayRow(QRgb *row, int y, int left, int right) const;
  // Rectangles that hold every pixel of the sprite and few others: its rows
  // by bands of kBandRows rows of the picture (bands 0 .. kBandRows - 1,
  // kBandRows .. 2 * kBandRows - 1, ...), each as wide as its rows reach.
  // A slanting stroke covers far fewer pixels this way than its bounds.
  static constexpr int kBandRows = 8;
  const QList<QRect> &Footprint() const { return footprint_; }
  // The rectangle that holds every pixel of the sprite.
  const QRect &Bounds() const { return bounds_; }

private:
  struct Run {
    int y, x, n, first; // a row's pixels x .. x + n - 1, from pixels_[first]
  };
  QList<Run> runs_;
  QList<QRgb> pixels_;
  QList<QRect> footprint_;
  QRect bounds_;
};

// Texts made only of characters whose glyphs a font sets one after the
// other, without kerning or substitutions (the digits and the colon of the
// civil time, in the usual faces): measured and drawn from a table, without
// shaping them anew each time. The same pixels as drawing the text.
class GlyphTable {
public:
  // The table for font's digits and colon; empty when the font kerns them,
  // substitutes glyphs or lacks one.
  void SetFont(const QFont &font);
  // Whether text is made of the table's characters only.
  bool Covers(const QString &text) const;
  // For a covered text: its advance, where each character starts (from the
  // text's start), and its glyphs placed from the origin.
  double Width(const QString &text) const;
  double Offset(const QString &text, qsizetype index) const;
  QGlyphRun Run(const QString &text) const;
  // The glyph of one covered character, placed at (x, 0): the glyph that
  // Run gives for a text where the character starts at x.
  QGlyphRun Single(QChar c, double x) const;

private:
  static constexpr char16_t kFirst = u'0', kLast = u':';
  QRawFont raw_;
  bool ok_ = false;
  std::array<quint32, kLast - kFirst + 1> glyphs_{};
  std::array<double, kLast - kFirst + 1> advances_{};
};

// What the hands layer shows: the Sun's place and the civil time in their
// boxes below the centre, the hands at hour, minute and second, the hub.
struct HandsPicture {
  QSize size;
  int hour = -1, minute = -1, second = -1;
  QString sun, civil;
};

// Draws the hands layer, whole or in part. It keeps the layer's font, the
// widths of the texts it measured last, a glyph table for the civil time,
// the pictures of the two boxes (whose shape changes only with the width of
// their text) and sprites of the second hand and the hub.
//
// Beside the layer its user keeps the layer's "under" picture: the parts
// below the second hand, which change at most once a minute. A tick then
// copies the under picture where the second hand was and is, and draws the
// second hand and the hub there.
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
    // The table the civil time is set from, when it can be.
    std::shared_ptr<const GlyphTable> civilTable;
    QPointF civilTextOrigin; // where the civil time's baseline starts
    QPointF hourEnd, minuteEnd, secondEnd;
    // How far each part can reach (anti-aliasing and pens included).
    std::array<QRect, PartCount> bounds;
  };
  // A painter that measures and draws every text the usual way (with
  // shaping) when told, to check the table against.
  explicit HandsPainter(bool shapeEveryText = false) : shapeEveryText_(shapeEveryText) {}
  Geometry Layout(const HandsPicture &picture);
  // Draws the parts first to end - 1 that reach into clip (all of them when
  // clip is null), clipped to it; the pixels inside clip are those of a
  // picture of just those parts.
  static void Paint(QPainter &painter, const Geometry &g, const QRect *clip, Part first = SunBox,
                    Part end = PartCount);
  // A whole new layer, and a whole new under picture.
  static QImage Layer(const Geometry &g);
  QImage Layer(const HandsPicture &picture) { return Layer(Layout(picture)); }
  static QImage Under(const Geometry &g);
  // The layer from its under picture: the second hand and the hub laid
  // over it from sprites.
  QImage LayerOver(const QImage &under, const Geometry &g);
  // Brings under, which shows was, to show now where the two differ (of
  // g's size); returns the rectangles of the layer that changed (those of
  // the under picture and the second hand's, old and new).
  QList<QRect> Update(QImage &under, const Geometry &was, const Geometry &now);
  // dest = face, then moon (moon holding the Moon layer's pixels within
  // moonArea), then the layer of under and g over it (premultiplied
  // source-over, as the painter lays one image over another), within rect,
  // the pixels of rect's corner going to dest's pixel at. The layer's
  // pixels are made row by row on the way and never kept. Returns whether
  // every pixel of rect was composed and is opaque.
  bool Compose(QImage &dest, const QPoint &at, const QImage &face, const QImage &moon, const QRect &moonArea,
               const QImage &under, const Geometry &g, const QRect &rect);
  // Whether Update draws the civil time's changing digits from sprites of
  // its glyphs (found to give the painter's pixels for the font in use).
  bool CivilTimeFromSprites() const { return glyphSpritesExact_ > 0; }

private:
  // The second hand and the hub over the layer's row y, of which row
  // holds the pixels left .. right.
  void OverlayTopRow(QRgb *row, int y, int left, int right, const Sprite *second) const;
  // The sprite of g's second hand (nullptr for an empty g).
  const Sprite *SecondSprite(const Geometry &g);
  // A second hand ending at end drawn alone on drawn, and taken off it.
  static Sprite SecondHandSprite(QImage &drawn, const Geometry &g, const QPointF &end);
  // The sprites of the sixty second hands and of the hub for g's size.
  void MakeSprites(const Geometry &g);
  double Measure(const QString &text);
  // Redraws rect of under, cleared, from the civil box's picture and the
  // civil time's glyphs, each a sprite, when nothing else of the under
  // picture reaches into rect: the pixels Paint gives there. The first time
  // for a font both are drawn and compared, and a difference keeps the
  // painter for that font. False when rect is left to the painter.
  bool CivilTextBySprites(QImage &under, const Geometry &now, const QRect &rect);
  // The glyph of the civil time's character at index, drawn alone where it
  // stands.
  const Sprite *GlyphSprite(const Geometry &g, qsizetype index);
  // g's hour or minute hand drawn alone, as Paint draws it; kept until the
  // hand moves.
  const Sprite *HandSprite(const Geometry &g, Part hand);
  // Paints parts first .. end - 1 of g within rect, in strips of a few rows.
  static void PaintInStrips(QPainter &p, const Geometry &g, const QRect &rect, Part first, Part end);
  // Draws g's hour, minute or second hand.
  static void DrawHand(QPainter &p, const Geometry &g, Part hand, const QPointF &end);
  // Where the civil time changed between was and now, when only its end
  // did; otherwise the null rectangle.
  QRect CivilChange(const Geometry &was, const Geometry &now) const;
  struct Box {
    QRectF corners;
    double radius = -1.0;
    QImage image;
    QPoint origin;
  };
  static void Prepare(Box &box, const QRectF &corners, double radius);

  bool shapeEveryText_ = false;
  QFont font_;
  int fontHeight_ = -1;
  std::shared_ptr<const GlyphTable> digits_; // for font_
  QString lastMeasured_;
  double lastWidth_ = 0.0;
  double lineHeight_ = 0.0, ascent_ = 0.0;
  QHash<QString, double> widths_;
  // Second hands by where they end, and the hub, for one size.
  QSize spriteSize_;
  QHash<QPoint, Sprite> seconds_;
  Sprite hubFill_, hubOutline_;
  Box sun_, civil_;
  std::vector<QRgb> row_; // a row of the layer, while composing
  // The civil time's glyphs by character and place, for the font in use;
  // whether drawing them as sprites was found to give the painter's pixels
  // (0 not yet tried, 1 it does, -1 it does not).
  struct GlyphKey {
    char16_t c;
    double originX, originY, x;
    friend bool operator==(const GlyphKey &, const GlyphKey &) = default;
    friend size_t qHash(const GlyphKey &k, size_t seed) {
      return qHashMulti(seed, k.c, k.originX, k.originY, k.x);
    }
  };
  QHash<GlyphKey, Sprite> glyphSprites_;
  int glyphSpritesExact_ = 0;
  // The hour and minute hands' sprites and the places they were drawn for.
  struct KeptHand {
    QSize size;
    QPointF centre, end;
    double R = -1.0;
    Sprite sprite;
  };
  KeptHand hands_[2];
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
