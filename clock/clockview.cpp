/*
 * Gives tests a clock's layers: each accessor first calls the clock's Refresh so pending changes
 * are drawn, then returns a layer or a composed copy.
 */
#include "clockview.h"

#include "clockpicture.h"

namespace orvatide {

const QImage &ClockView::FaceLayer() const {
  clock_.Refresh();
  return clock_.FPicture->Face();
}

QImage ClockView::MoonLayer() const {
  clock_.Refresh();
  return clock_.FPicture->MoonLayer();
}

const QImage &ClockView::HandsLayer() const {
  clock_.Refresh();
  return clock_.FPicture->Hands();
}

QImage ClockView::ComposedImage() const {
  clock_.Refresh();
  return clock_.FPicture->Composed();
}

} // namespace orvatide
