#pragma once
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
