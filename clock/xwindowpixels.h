#pragma once
// Pixels sent straight to a window on an X server, past Qt's flush of the
// backing store (which copies them to a pixmap of its own, clips and copies
// again). Used for the clock's ticks; any other platform, or a window whose
// pixel format is not the backing store's, is left to Qt.
#include <QImage>
#include <QList>
#include <QRect>

#include <cstdint>

class QWindow;
struct xcb_connection_t;

namespace orvatide {

class XWindowPixels {
public:
  XWindowPixels() = default;
  ~XWindowPixels();
  XWindowPixels(const XWindowPixels &) = delete;
  XWindowPixels &operator=(const XWindowPixels &) = delete;

  // Sends rects (window coordinates) of image, the window's backing store
  // of 32-bit pixels, to window. False when the pixels were not sent (not
  // an X window, its format not yet known or not one of 32-bit pixels of
  // the store's layout): the caller flushes through Qt.
  bool Send(QWindow *window, const QImage &image, const QList<QRect> &rects);
  // Pictures sent so far (for tests).
  int Sent() const { return sent_; }

private:
  enum class State { None, Asking, Ready, Unusable };
  void Forget();
  bool Learn();

  xcb_connection_t *connection_ = nullptr;
  std::uint32_t window_ = 0, gc_ = 0;
  unsigned int geometryCookie_ = 0, attributesCookie_ = 0;
  std::uint8_t depth_ = 0;
  State state_ = State::None;
  QList<std::uint32_t> rows_; // a rectangle's rows, one after the other
  int sent_ = 0;
};

} // namespace orvatide
