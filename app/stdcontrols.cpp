/*
 * Turns a left-button press then release on a label into one Clicked signal.
 */
#include "app/stdcontrols.h"

#include <QMouseEvent>

void TClickLabel::mousePressEvent(QMouseEvent *event) {
  FPressed = event->button() == Qt::LeftButton;
  QLabel::mousePressEvent(event);
}

void TClickLabel::mouseReleaseEvent(QMouseEvent *event) {
  // The release must be left-button and inside the label, after a left press.
  const bool click =
      FPressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
  FPressed = false;
  QLabel::mouseReleaseEvent(event);
  if (click) emit Clicked();
}
