#pragma once
// The window needs X11 (shape, stay-on-top, placement). Asks for Qt's xcb
// platform (XWayland on a Wayland session) unless the user has chosen a
// platform or there is no X display. Call before QApplication exists.
void ChooseX11Platform();
