#pragma once
// The clock's picture as the control presents it: the three layers, what
// each shows and whether it is out of date, which rectangles a change
// touches, and the layers composed for a paint.
#include "facegeometry.h"
#include "facelayer.h"
#include "handslayer.h"
#include "moonlayer.h"

#include <QImage>
#include <QList>
#include <QRect>
#include <QSize>
#include <QString>

class QPainter;

namespace orvatide {

class ClockPicture {
public:
  // The layers out of date: drawn anew at the next update of the picture.
  bool faceStale = true, moonStale = true;
  // The time and texts the hands are to show.
  HandsPicture shown;

  // The geometry the layers are drawn for; set for the control's size
  // before they are drawn.
  const FaceGeometry &Geometry() const { return geometry_; }
  void SetSize(const QSize &size);
  // Whether every layer has been drawn for size.
  bool HasSize(const QSize &size) const;
  // Whether every layer shows what it is to show at size: nothing to draw.
  bool UpToDate(const QSize &size) const {
    return !faceStale && !moonStale && HasSize(size) && shown == handsDrawn_.picture;
  }

  void DrawFace(const FaceInputs &in);
  // The Moon shaded for phase. When its picture cannot be had, the Moon
  // stays as it was (emptied only when its size changed) and error says why.
  bool DrawMoon(long double phase, QString &error);
  // Whether the Moon for phase looks other than the one drawn (or the last
  // one could not be drawn): its shade moves about every two minutes.
  bool MoonChanges(long double phase) const;
  // The hands layer brought to show `shown`, whole or where it changed;
  // returns the rectangles that changed.
  QList<QRect> DrawHands(bool whole);

  // Face, Moon and hands, one over the other.
  void Compose(QPainter &p) const;
  QImage Composed() const;
  const QImage &Face() const { return face_; }
  QImage MoonLayer() const;
  const QImage &Hands() const { return hands_; }

private:
  FaceGeometry geometry_;
  QImage face_;
  QImage moon_; // the Moon's square, at geometry_.moonSquare
  MoonShade moonShade_;
  bool moonFailed_ = false;
  QImage hands_;
  HandsPainter painter_;
  HandsPainter::Geometry handsDrawn_; // what hands_ shows
};

} // namespace orvatide
