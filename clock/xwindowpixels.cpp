/*
 * Sends chosen rectangles of a 32-bit image straight into an X window with put-image requests on
 * the application's XCB connection. The first Send for a window only asks the server for its
 * geometry and attributes and returns false; later calls poll for the answers through Learn
 * without blocking. Once the depth, visual and pixel format show 32-bit pixels laid out like the
 * image's words, a graphics context is made and each rectangle goes out in bands of rows that fit
 * the server's largest request. Forget drops the window's state and its graphics context whenever
 * the window or connection changes.
 */
#include "xwindowpixels.h"

#include <QGuiApplication>
#include <QWindow>

#include <xcb/xcb.h>
#include <xcb/xcbext.h>

#include <algorithm>
#include <cstdlib>

namespace orvatide {

namespace {

// The application's connection, looked up once for the application's life.
xcb_connection_t *XConnection() {
  // Both statics are reset when the application object is destroyed, so a later QGuiApplication is
  // looked up afresh.
  static bool known = false;
  static xcb_connection_t *connection = nullptr;
  if (!known && qGuiApp) {
    known = true;
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    connection = x11 ? x11->connection() : nullptr;
    QObject::connect(qGuiApp, &QObject::destroyed, [] {
      known = false;
      connection = nullptr;
    });
  }
  // Null when there is no application, no X11 interface, or the connection has failed.
  return qGuiApp && connection && !xcb_connection_has_error(connection) ? connection : nullptr;
}

// The visual of that id, when the server has one.
const xcb_visualtype_t *FindVisual(xcb_connection_t *c, xcb_visualid_t id) {
  // Walks every screen, every allowed depth and every visual; the first visual with that id is
  // returned.
  for (auto screens = xcb_setup_roots_iterator(xcb_get_setup(c)); screens.rem; xcb_screen_next(&screens))
    for (auto depths = xcb_screen_allowed_depths_iterator(screens.data); depths.rem; xcb_depth_next(&depths))
      for (auto visuals = xcb_depth_visuals_iterator(depths.data); visuals.rem; xcb_visualtype_next(&visuals))
        if (visuals.data->visual_id == id) return visuals.data;
  return nullptr;
}

// Pixels of that depth take 32 bits each, least significant byte first:
// a premultiplied ARGB32 pixel as it lies in memory on this machine.
bool PixelsAre32Bit(xcb_connection_t *c, std::uint8_t depth) {
  const xcb_setup_t *setup = xcb_get_setup(c);
  // Machine and server must both put the low byte first, so the image's 32-bit words can go out
  // unchanged.
  if (QSysInfo::ByteOrder != QSysInfo::LittleEndian || setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST)
    return false;
  for (auto formats = xcb_setup_pixmap_formats_iterator(setup); formats.rem; xcb_format_next(&formats))
    if (formats.data->depth == depth)
      return formats.data->bits_per_pixel == 32 && 32 % formats.data->scanline_pad == 0;
  return false;
}

} // namespace

XWindowPixels::~XWindowPixels() {
  // The context is freed only on the connection that is still the application's live one.
  if (gc_ && connection_ && XConnection() == connection_) {
    xcb_free_gc(connection_, gc_);
    xcb_flush(connection_);
  }
}

void XWindowPixels::Forget() {
  if (gc_ && connection_ && XConnection() == connection_) xcb_free_gc(connection_, gc_);
  connection_ = nullptr;
  // With state None, the next Send asks about its window again.
  window_ = gc_ = 0;
  state_ = State::None;
}

// Reads the answers about the window's depth and visual, once they are in
// (never waiting for them).
bool XWindowPixels::Learn() {
  void *geometry = nullptr, *attributes = nullptr;
  xcb_generic_error_t *error = nullptr;
  // Answers come in the order asked: once the second is in, so is the first.
  if (!xcb_poll_for_reply(connection_, attributesCookie_, &attributes, &error)) return false;
  // xcb_poll_for_reply returns 0 until the answer, reply or error, has come in.
  std::free(error);
  error = nullptr;
  // Not checked: the attributes were asked for second, so the geometry's answer is already in.
  xcb_poll_for_reply(connection_, geometryCookie_, &geometry, &error);
  std::free(error);
  const auto *g = static_cast<const xcb_get_geometry_reply_t *>(geometry);
  const auto *a = static_cast<const xcb_get_window_attributes_reply_t *>(attributes);
  const xcb_visualtype_t *visual = a ? FindVisual(connection_, a->visual) : nullptr;
  // Usable only for depth 24 or 32, a true or direct colour visual with red, green and blue in the
  // low three bytes, and 32-bit pixels.
  const bool usable =
      g && visual && (g->depth == 24 || g->depth == 32) &&
      (visual->_class == XCB_VISUAL_CLASS_TRUE_COLOR || visual->_class == XCB_VISUAL_CLASS_DIRECT_COLOR) &&
      visual->red_mask == 0xff0000u && visual->green_mask == 0xff00u && visual->blue_mask == 0xffu &&
      PixelsAre32Bit(connection_, g->depth);
  if (usable) {
    depth_ = g->depth;
    gc_ = xcb_generate_id(connection_);
    const std::uint32_t noExposures = 0;
    // Graphics exposures are off, so drawing through this context asks for no exposure events.
    xcb_create_gc(connection_, gc_, window_, XCB_GC_GRAPHICS_EXPOSURES, &noExposures);
    // Asked now without waiting, so Send can later read the length.
    xcb_prefetch_maximum_request_length(connection_);
  }
  std::free(geometry);
  std::free(attributes);
  // Unusable holds until the window or connection changes, and every Send returns false until
  // then.
  state_ = usable ? State::Ready : State::Unusable;
  return usable;
}

bool XWindowPixels::Send(QWindow *window, const QImage &image, const QList<QRect> &rects) {
  xcb_connection_t *c = XConnection();
  if (!c || !window || image.depth() != 32) return false;
  const auto id = static_cast<std::uint32_t>(window->winId());
  if (c != connection_ || id != window_) {
    // A new window (or connection): its depth and visual are asked for,
    // and Qt shows the pixels until they are known.
    Forget();
    connection_ = c;
    window_ = id;
    geometryCookie_ = xcb_get_geometry(c, id).sequence;
    attributesCookie_ = xcb_get_window_attributes(c, id).sequence;
    xcb_flush(c);
    state_ = State::Asking;
    // The first call for a window never sends; Qt shows those pixels.
    return false;
  }
  if (state_ == State::Asking && !Learn()) return false;
  if (state_ != State::Ready) return false;

  // Example: a limit of 262140 bytes and a rectangle 300 pixels wide (1200-byte rows) gives 218
  // rows per request.
  const std::uint32_t maxRequest = xcb_get_maximum_request_length(c) * 4u; // in bytes
  for (const QRect &rect : rects) {
    const QRect r = rect.intersected(image.rect());
    if (r.isEmpty()) continue;
    const std::uint32_t rowBytes = std::uint32_t(r.width()) * 4u;
    const int rowsPerRequest = maxRequest > sizeof(xcb_put_image_request_t) + rowBytes
                                   ? int((maxRequest - sizeof(xcb_put_image_request_t)) / rowBytes)
                                   : 0;
    // Even one row does not fit; returns false so the caller flushes through Qt, though earlier
    // rectangles may have gone out already.
    if (rowsPerRequest <= 0) return false;
    for (int top = r.top(); top <= r.bottom(); top += rowsPerRequest) {
      const int rows = std::min(rowsPerRequest, r.bottom() + 1 - top);
      // The band's rows are copied together because the image's scan lines run wider than the
      // rectangle.
      rows_.resize(qsizetype(rows) * r.width());
      for (int y = 0; y < rows; ++y)
        std::copy_n(reinterpret_cast<const std::uint32_t *>(image.constScanLine(top + y)) + r.left(),
                    r.width(), rows_.data() + qsizetype(y) * r.width());
      xcb_put_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, window_, gc_, std::uint16_t(r.width()), std::uint16_t(rows),
                    std::int16_t(r.left()), std::int16_t(top), 0, depth_, std::uint32_t(rows) * rowBytes,
                    reinterpret_cast<const std::uint8_t *>(rows_.constData()));
    }
  }
  xcb_flush(c);
  // Counts calls that sent, not rectangles.
  ++sent_;
  return true;
}

} // namespace orvatide
