#pragma once
// Where everything on the clock lies, for one size of the control: the
// face's centre and radius, the Moon's window and square, the rows of the
// two boxes below the centre, the hands' lengths and widths and the hub.
// Computed once per size; every layer draws from it.
#include <QPointF>
#include <QRect>
#include <QSize>

namespace orvatide {

// Rounds to the nearest integer, ties to even.
int nint(double x);

struct FaceGeometry {
  QSize size;
  bool empty = true; // no room for a clock (r is 0)
  int cx = 0, cy = 0, r = 0;
  double R = 0.0; // r as a floating-point length

  // The Moon's window on the face (a black disc with a rim), and the Moon
  // in it: radius m = 0.15r, drawn as a square of nint(2m) pixels.
  QPointF moonWindowCentre;
  double moonWindowRadius = 0.0;
  double moonRadius = 0.0;
  QRect moonSquare;
  // The square with a pixel around it: what a new Moon repaints.
  QRect moonArea;

  // The rows of the Sun's place and the civil time below the centre, and
  // the font height of their texts.
  double sunRow = 0.0, civilRow = 0.0;
  int boxFontHeight = 0;

  // The hands: lengths from the centre and pen widths; the hub.
  double hourLength = 0.0, minuteLength = 0.0, secondLength = 0.0;
  double hourWidth = 0.0, minuteWidth = 0.0, secondWidth = 0.0;
  double hubRadius = 0.0, hubPen = 0.0;

  static FaceGeometry For(const QSize &size);
};

} // namespace orvatide
