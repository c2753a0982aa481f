#pragma once
#include <QObject>

#include <vector>

class QSocketNotifier;

// The window needs X11 (shape, stay-on-top, placement). Asks for Qt's xcb
// platform (XWayland on a Wayland session) unless the user has chosen a
// platform or there is no X display, and has Qt send the window's pictures
// within its requests rather than through shared memory (unless the user
// said otherwise). Call before QApplication exists.
void ChooseX11Platform();
// A write past the file size limit (ulimit -f) fails with EFBIG and is
// reported like a full disk, instead of the signal SIGXFSZ ending the
// program before the error can be shown. Call at the start, before any file
// is written.
void TolerateFileSizeLimit();

// SIGTERM, SIGHUP and SIGINT (a desktop without a session manager ends its
// programs with SIGTERM, a terminal that goes sends SIGHUP, Ctrl-C in the
// terminal SIGINT), told on the GUI thread: while an object of this class
// lives, any of them makes it emit Received from the event loop, once;
// later signals change nothing. The handler only writes a byte to a socket
// that the event loop watches among its other sockets: nothing else runs in
// the signal's context, and nothing is done while no signal comes. Once the
// object is gone the signals are caught and dropped: the program is ending.
// A signal that is ignored when the object is made (the program started
// under nohup, or SIGINT for a job that a shell that is not interactive
// started with '&') stays ignored, then and afterwards. One object at a
// time, made after QApplication.
class TEndSignals final : public QObject {
  Q_OBJECT

public:
  explicit TEndSignals(QObject *parent = nullptr);
  ~TEndSignals() override;

signals:
  void Received();

private:
  QSocketNotifier *FNotifier = nullptr;
  std::vector<int> FCaught; // the signals whose handler this object set
};
