/*
 * Turns a control size into the layout every layer draws from: the radius is half the shorter
 * side, and every length below is a fixed fraction of it.
 */
#include "facegeometry.h"

#include <algorithm>
#include <cmath>

namespace orvatide {

int nint(double x) { return static_cast<int>(std::nearbyint(x)); }

FaceGeometry FaceGeometry::For(const QSize &size) {
  FaceGeometry g;
  // Negative sizes clamp to zero; for 300×200, cx is 150, cy 100 and r 100, while a 1-pixel side
  // gives r 0 and so empty.
  g.size = QSize(std::max(size.width(), 0), std::max(size.height(), 0));
  g.cx = g.size.width() / 2;
  g.cy = g.size.height() / 2;
  g.r = std::min(g.cx, g.cy);
  g.R = g.r;
  g.empty = g.r <= 0;
  const double R = g.R;

  g.moonWindowCentre = QPointF(g.cx - 0.4 * R, g.cy);
  g.moonWindowRadius = 0.2 * R;
  g.moonRadius = 0.15 * R;
  const int side = nint(2.0 * g.moonRadius);
  g.moonSquare = QRect(nint(g.cx - 0.4 * R - g.moonRadius), nint(g.cy - g.moonRadius), side, side);
  g.moonArea = g.moonSquare.adjusted(-1, -1, 1, 1);

  g.sunRow = g.cy + 0.33 * R;
  g.civilRow = g.cy + 0.56 * R;
  g.boxFontHeight = g.r / 6;

  g.hourLength = 0.5 * R;
  g.minuteLength = 0.68 * R;
  g.secondLength = 0.78 * R;
  g.hourWidth = 0.035 * R;
  g.minuteWidth = 0.03 * R;
  g.secondWidth = 0.02 * R;
  g.hubRadius = 0.04 * R;
  g.hubPen = 0.02 * R;
  return g;
}

} // namespace orvatide
