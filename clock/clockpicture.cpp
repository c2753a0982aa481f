/*
 * Keeps the clock's three layers (face, Moon square and hands) drawn for one geometry and stacks
 * them for painting. SetSize recomputes that geometry, and each Draw method renders its layer
 * against it. HasSize tells whether every layer matches a size. The Moon keeps its shade and a
 * failure flag, so unchanged phases cost no redraw. The hands keep what they last showed, so
 * DrawHands can report only the rectangles that changed.
 */
#include "clockpicture.h"

#include <QPainter>

namespace orvatide {

void ClockPicture::SetSize(const QSize &size) {
  if (geometry_.size != size) geometry_ = FaceGeometry::For(size);
}

bool ClockPicture::HasSize(const QSize &size) const {
  return geometry_.size == size && face_.size() == size && moon_.size() == geometry_.moonSquare.size() &&
         hands_.size() == size && handsDrawn_.face.size == size;
}

void ClockPicture::DrawFace(const FaceInputs &in) {
  // The face is drawn afresh, so the old one goes first.
  face_ = QImage();
  face_ = DrawFaceLayer(geometry_, in);
}

bool ClockPicture::DrawMoon(long double phase, QString &error) {
  const QImage disc = geometry_.empty ? QImage() : MoonDisc(geometry_.moonRadius, &error);
  if (!error.isEmpty()) {
    // The clock runs on without the picture (trying again at the next
    // tick); only a Moon of another size is emptied, so that none is drawn
    // out of its window.
    moonFailed_ = true;
    if (moon_.size() != geometry_.moonSquare.size()) {
      moon_ = QImage(geometry_.moonSquare.size(), QImage::Format_ARGB32_Premultiplied);
      moon_.fill(Qt::transparent);
    }
    return false;
  }
  moonFailed_ = false;
  moonShade_ = MoonShadeOf(geometry_.moonRadius, phase);
  moon_ = DrawMoonSquare(geometry_, disc, moonShade_);
  return true;
}

bool ClockPicture::MoonChanges(long double phase) const {
  // A failed last draw counts as a change, so the Moon is tried again.
  return moonFailed_ || MoonShadeOf(geometry_.moonRadius, phase) != moonShade_;
}

QList<QRect> ClockPicture::DrawHands(bool whole) {
  HandsPainter::Geometry now = painter_.Layout(geometry_, shown);
  QList<QRect> changed;
  // A layer or previous layout of another size cannot be patched, so the whole layer is redrawn
  // and reported as one full rectangle.
  if (whole || hands_.size() != geometry_.size || handsDrawn_.face.size != geometry_.size) {
    hands_ = HandsPainter::Layer(now);
    changed << QRect(QPoint(0, 0), geometry_.size);
  } else {
    changed = HandsPainter::Update(hands_, handsDrawn_, now);
  }
  // Stored after the update so the next call compares against what hands_ now shows.
  handsDrawn_ = std::move(now);
  return changed;
}

void ClockPicture::Compose(QPainter &p) const {
  p.drawImage(0, 0, face_);
  p.drawImage(geometry_.moonSquare.topLeft(), moon_);
  p.drawImage(0, 0, hands_);
}

QImage ClockPicture::Composed() const {
  // Sized from the face, so an undrawn face yields an empty image.
  QImage composed(face_.size(), QImage::Format_ARGB32_Premultiplied);
  composed.fill(Qt::transparent);
  QPainter p(&composed);
  Compose(p);
  return composed;
}

QImage ClockPicture::MoonLayer() const {
  QImage layer(face_.size(), QImage::Format_ARGB32_Premultiplied);
  layer.fill(Qt::transparent);
  QPainter p(&layer);
  p.drawImage(geometry_.moonSquare.topLeft(), moon_);
  return layer;
}

} // namespace orvatide
