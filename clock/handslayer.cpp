#include "handslayer.h"

#include "clockpixels.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <array>
#include <cmath>

namespace orvatide {

namespace {

// Where a hand of length d at an angle of degrees (clockwise from the top)
// ends, rounded to whole pixels.
QPointF HandEnd(const FaceGeometry &face, double degrees, double d) {
  const double t = degrees * 3.14159265358979323846 / 180.0;
  return QPointF(face.cx + nint(d * std::sin(t)), face.cy - nint(d * std::cos(t)));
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

HandsPainter::Geometry HandsPainter::Layout(const FaceGeometry &face, const HandsPicture &picture) {
  Geometry g;
  g.face = face;
  g.picture = picture;
  if (face.empty) return g;
  const int cx = face.cx, FH = face.boxFontHeight;
  if (fontHeight_ != FH) {
    // The font, once per size.
    font_ = FaceFont(QStringLiteral("Sans"), FH);
    fontHeight_ = FH;
    const QFontMetricsF fm(font_);
    lineHeight_ = fm.ascent() + fm.descent();
    widths_.clear();
  }
  g.font = font_;
  auto textBounds = [&](double width, double top) {
    // The line of text, and around it room for glyphs that reach beyond
    // their advance (sideways) or, by anti-aliasing, the line.
    return QRectF(cx - width / 2.0 - FH / 2.0, top - 2.0, width + FH, lineHeight_ + 4.0).toAlignedRect();
  };

  // The boxes, 1.2 text widths wide and 1.3 and 1.2 lines high.
  g.sunWidth = Measure(picture.sun);
  g.civilWidth = Measure(picture.civil);
  const double ySun = face.sunRow, yCivil = face.civilRow;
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
  g.bounds[SunText] = textBounds(g.sunWidth, ySun - FH / 2.0);
  g.bounds[CivilText] = textBounds(g.civilWidth, yCivil - FH / 2.0);

  // The hands' ends, rounded to whole pixels.
  g.secondEnd = HandEnd(face, 6.0 * picture.second, face.secondLength);
  g.minuteEnd = HandEnd(face, 6.0 * picture.minute, face.minuteLength);
  g.hourEnd = HandEnd(face, 30.0 * picture.hour + picture.minute / 2.0, face.hourLength);
  auto lineBounds = [&](const QPointF &end, double penWidth) {
    const double reach = penWidth / 2.0 + 2.0; // round caps
    return QRectF(QPointF(face.cx, face.cy), end)
        .normalized()
        .adjusted(-reach, -reach, reach, reach)
        .toAlignedRect();
  };
  g.bounds[HourHand] = lineBounds(g.hourEnd, face.hourWidth);
  g.bounds[MinuteHand] = lineBounds(g.minuteEnd, face.minuteWidth);
  g.bounds[SecondHand] = lineBounds(g.secondEnd, face.secondWidth);
  const double hub = face.hubRadius + face.hubPen / 2.0 + 2.0;
  g.bounds[Hub] = QRectF(face.cx - hub, face.cy - hub, 2.0 * hub, 2.0 * hub).toAlignedRect();
  return g;
}

void HandsPainter::Paint(QPainter &p, const Geometry &g, const QRect *clip) {
  using namespace colours;
  const FaceGeometry &f = g.face;
  if (f.empty) return;
  p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
  if (clip) p.setClipRect(*clip);
  auto touches = [&](Part part) { return !clip || g.bounds[part].intersects(*clip); };
  const double top = f.boxFontHeight / 2.0;

  if (touches(SunBox)) p.drawImage(g.sunOrigin, g.sunImage);
  if (touches(SunText)) TextOutCentred(p, g.font, f.cx, f.sunRow - top, g.picture.sun, kWhite, g.sunWidth);
  if (touches(CivilBox)) p.drawImage(g.civilOrigin, g.civilImage);
  if (touches(CivilText))
    TextOutCentred(p, g.font, f.cx, f.civilRow - top, g.picture.civil, kWhite, g.civilWidth);
  if (touches(HourHand)) DrawHand(p, g, HourHand, g.hourEnd);
  if (touches(MinuteHand)) DrawHand(p, g, MinuteHand, g.minuteEnd);
  if (touches(SecondHand)) DrawHand(p, g, SecondHand, g.secondEnd);
  if (touches(Hub)) Ellipse(p, f.cx, f.cy, f.hubRadius, kHandWhite, f.hubPen, kGold);
}

void HandsPainter::DrawHand(QPainter &p, const Geometry &g, Part hand, const QPointF &end) {
  using namespace colours;
  const FaceGeometry &f = g.face;
  const double width = hand == HourHand ? f.hourWidth : hand == MinuteHand ? f.minuteWidth : f.secondWidth;
  p.setPen(QPen(hand == SecondHand ? kGold : kHandWhite, width, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(f.cx, f.cy), end);
}

QImage HandsPainter::Layer(const Geometry &g) {
  QImage layer(g.face.size, QImage::Format_ARGB32_Premultiplied);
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

} // namespace orvatide
