#pragma once
// A look at a clock's layers for tests and benchmarks, each brought up to
// date first: the face, the Moon, the hands and the picture a paint shows
// (the layers composed, transparent outside the disc).
#include "dtplanetaryclock.h"

#include <QImage>

namespace orvatide {

class ClockView {
public:
  explicit ClockView(const TDTCustomPlanetaryClock &clock)
      : clock_(const_cast<TDTCustomPlanetaryClock &>(clock)) {}
  const QImage &FaceLayer() const;
  QImage MoonLayer() const;
  const QImage &HandsLayer() const;
  QImage ComposedImage() const;

private:
  TDTCustomPlanetaryClock &clock_;
};

} // namespace orvatide
