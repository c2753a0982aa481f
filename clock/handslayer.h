#pragma once
// The hands layer: the Sun's place and the civil time in their boxes below
// the centre, the hour, minute and second hands and the hub.
#include "facegeometry.h"

#include <QFont>
#include <QHash>
#include <QImage>
#include <QList>
#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QString>

#include <array>

class QPainter;

namespace orvatide {

// What the hands layer shows: the Sun's place and the civil time in their
// boxes below the centre, the hands at hour, minute and second, the hub.
struct HandsPicture {
  int hour = -1, minute = -1, second = -1;
  QString sun, civil;
  bool operator==(const HandsPicture &) const = default;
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
    FaceGeometry face;
    HandsPicture picture;
    QFont font;
    QRectF sunBox, civilBox;                 // the boxes' corners
    double sunWidth = 0.0, civilWidth = 0.0; // the texts' advances
    QImage sunImage, civilImage;             // the boxes drawn, and their places
    QPoint sunOrigin, civilOrigin;
    QPointF hourEnd, minuteEnd, secondEnd;
    // How far each part can reach (anti-aliasing and pens included).
    std::array<QRect, PartCount> bounds;
  };
  Geometry Layout(const FaceGeometry &face, const HandsPicture &picture);
  // Draws the parts that reach into clip (all of them when clip is null),
  // clipped to it; the pixels inside clip are those of the whole picture.
  static void Paint(QPainter &painter, const Geometry &g, const QRect *clip);
  // A whole new layer.
  static QImage Layer(const Geometry &g);
  QImage Layer(const FaceGeometry &face, const HandsPicture &picture) { return Layer(Layout(face, picture)); }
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
  int fontHeight_ = -1; // of font_
  double lineHeight_ = 0.0;
  QHash<QString, double> widths_;
  Box sun_, civil_;
};

} // namespace orvatide
