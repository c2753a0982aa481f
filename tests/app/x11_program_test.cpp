// Starts the real program on the X server of xvfb-run and looks at its window
// as the server sees it: size, type, stay-on-top, no frame, opacity, round
// shape, top-right place. Then closes it as a window manager would, changes
// the latitude and an alarm in its settings file and starts it again: the
// restart must keep them.
//
// A second run works the program as a user would, with the mouse and the
// keyboard of the XTEST extension: the clock's menu opens the setup window,
// a new latitude is typed and applied, and a restart keeps it.
//
// Usage: app_x11_tests PROGRAM   (with DISPLAY set)
// GoogleTest before Xlib: Xlib's macros (None, Bool) clash with its names.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/shape.h>
#include <X11/keysym.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::string Program;

const char *const Title = "Tessavine - Karnefel";
const char *const SetupTitle = "Tessavine - Quillane Setup";

std::string ReadFile(const fs::path &p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteFile(const fs::path &p, const std::string &text) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << text;
}

bool WaitFor(const std::function<bool()> &condition, int seconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (std::chrono::steady_clock::now() < end) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return condition();
}

class TProgram {
public:
  TProgram(const fs::path &data, const fs::path &config) {
    FPid = fork();
    if (FPid == 0) {
      setenv("XDG_DATA_HOME", data.c_str(), 1);
      setenv("XDG_CONFIG_HOME", config.c_str(), 1);
      unsetenv("QT_QPA_PLATFORM"); // the user has chosen nothing
      setenv("LC_ALL", "C", 1);
      setenv("TZ", "UTC", 1);
      setenv("ASAN_OPTIONS", "detect_leaks=0", 0);
      execl(Program.c_str(), Program.c_str(), static_cast<char *>(nullptr));
      _exit(127);
    }
  }
  ~TProgram() {
    if (FPid > 0 && !FStatus) {
      kill(FPid, SIGKILL);
      waitpid(FPid, nullptr, 0);
    }
  }
  // The exit status once it has ended within the time.
  std::optional<int> Wait(int seconds) {
    WaitFor(
        [&] {
          int status = 0;
          if (!FStatus && waitpid(FPid, &status, WNOHANG) == FPid) FStatus = status;
          return FStatus.has_value();
        },
        seconds);
    return FStatus;
  }

private:
  pid_t FPid = -1;
  std::optional<int> FStatus;
};

class X11ProgramTest : public ::testing::Test {
protected:
  void SetUp() override {
    FDisplay = XOpenDisplay(nullptr);
    ASSERT_NE(FDisplay, nullptr) << "no X display";
    char pattern[] = "/tmp/orvatide-x11-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    FHome = pattern;
  }
  void TearDown() override {
    if (FDisplay) XCloseDisplay(FDisplay);
    std::error_code ec;
    fs::remove_all(FHome, ec);
  }

  Atom A(const char *name) { return XInternAtom(FDisplay, name, False); }

  // The program's mapped top-level window of that title, or 0.
  Window FindWindow(const char *title = Title) {
    Window root = DefaultRootWindow(FDisplay), parent = 0, *children = nullptr;
    unsigned count = 0;
    Window found = 0;
    if (!XQueryTree(FDisplay, root, &root, &parent, &children, &count)) return 0;
    for (unsigned i = 0; i < count && !found; ++i) {
      char *name = nullptr;
      XWindowAttributes a;
      if (XFetchName(FDisplay, children[i], &name) && name) {
        if (std::strcmp(name, title) == 0 && XGetWindowAttributes(FDisplay, children[i], &a) &&
            a.map_state == IsViewable)
          found = children[i];
        XFree(name);
      }
    }
    if (children) XFree(children);
    return found;
  }

  std::vector<unsigned long> Property(Window w, const char *name, Atom type) {
    Atom actual = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char *data = nullptr;
    std::vector<unsigned long> values;
    if (XGetWindowProperty(FDisplay, w, A(name), 0, 64, False, type, &actual, &format, &count, &after,
                           &data) == Success &&
        data) {
      if (format == 32)
        for (unsigned long i = 0; i < count; ++i)
          values.push_back(reinterpret_cast<unsigned long *>(data)[i]);
      XFree(data);
    }
    return values;
  }

  bool HasAtom(Window w, const char *property, const char *atom) {
    for (unsigned long v : Property(w, property, XA_ATOM))
      if (v == A(atom)) return true;
    return false;
  }

  // Position of the window on the screen.
  std::pair<int, int> Place(Window w) {
    int x = 0, y = 0;
    Window child = 0;
    XTranslateCoordinates(FDisplay, w, DefaultRootWindow(FDisplay), 0, 0, &x, &y, &child);
    return {x, y};
  }

  void Close(Window w) {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = w;
    e.xclient.message_type = A("WM_PROTOCOLS");
    e.xclient.format = 32;
    e.xclient.data.l[0] = long(A("WM_DELETE_WINDOW"));
    e.xclient.data.l[1] = CurrentTime;
    XSendEvent(FDisplay, w, False, NoEventMask, &e);
    XFlush(FDisplay);
  }

  // Closes the clock's window: the program ends within 30 s, successfully.
  void CloseAndExpectExit(TProgram &program, Window w) {
    Close(w);
    const auto status = program.Wait(30);
    ASSERT_TRUE(status.has_value()) << "the program did not end when its window was closed";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
  }

  Window WaitForWindow(const char *title = Title) {
    Window w = 0;
    WaitFor([&] { return (w = FindWindow(title)) != 0; }, 60);
    return w;
  }

  // Input as from the user's devices.
  void Key(KeySym symbol) {
    const KeyCode code = XKeysymToKeycode(FDisplay, symbol);
    XTestFakeKeyEvent(FDisplay, code, True, CurrentTime);
    XTestFakeKeyEvent(FDisplay, code, False, CurrentTime);
    XFlush(FDisplay);
    std::this_thread::sleep_for(std::chrono::milliseconds(120));
  }
  void Click(int x, int y, unsigned button) {
    XTestFakeMotionEvent(FDisplay, DefaultScreen(FDisplay), x, y, CurrentTime);
    XTestFakeButtonEvent(FDisplay, button, True, CurrentTime);
    XTestFakeButtonEvent(FDisplay, button, False, CurrentTime);
    XFlush(FDisplay);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
  }

  Display *FDisplay = nullptr;
  fs::path FHome;
};

TEST_F(X11ProgramTest, ARoundClockAtTheTopRightThatKeepsItsSettings) {
  ASSERT_FALSE(Program.empty());
  const fs::path data = FHome / "data", config = FHome / "config";
  const fs::path settings = data / fs::path(Program).stem() / "Data" / "Orvatide.dat";
  const int screenWidth = DisplayWidth(FDisplay, DefaultScreen(FDisplay));
  {
    TProgram program(data, config);
    const Window w = WaitForWindow();
    ASSERT_NE(w, 0u) << "the clock window did not appear";
    XWindowAttributes a;
    ASSERT_TRUE(XGetWindowAttributes(FDisplay, w, &a));
    EXPECT_EQ(a.width, 300);
    EXPECT_EQ(a.height, 300);
    EXPECT_TRUE(WaitFor([&] { return Place(w) == std::make_pair(screenWidth - 300, 0); }, 10))
        << Place(w).first << "," << Place(w).second;

    EXPECT_TRUE(HasAtom(w, "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_UTILITY")); // a tool window
    EXPECT_TRUE(HasAtom(w, "_NET_WM_STATE", "_NET_WM_STATE_ABOVE"));
    const auto motif = Property(w, "_MOTIF_WM_HINTS", A("_MOTIF_WM_HINTS"));
    ASSERT_GE(motif.size(), 3u);
    EXPECT_TRUE(motif[0] & 2u); // decorations given ...
    EXPECT_EQ(motif[2], 0u);    // ... and none wanted
    const auto opacity = Property(w, "_NET_WM_WINDOW_OPACITY", XA_CARDINAL);
    ASSERT_EQ(opacity.size(), 1u);
    EXPECT_NEAR(double(opacity[0]) / 0xffffffffu, 80.0 / 255.0, 0.001);

    int count = 0, ordering = 0;
    XRectangle *rects = XShapeGetRectangles(FDisplay, w, ShapeBounding, &count, &ordering);
    ASSERT_NE(rects, nullptr);
    auto inside = [&](int x, int y) {
      for (int i = 0; i < count; ++i)
        if (x >= rects[i].x && x < rects[i].x + rects[i].width && y >= rects[i].y &&
            y < rects[i].y + rects[i].height)
          return true;
      return false;
    };
    for (auto [x, y] : {std::pair{150, 150}, {1, 150}, {298, 150}, {150, 1}, {150, 298}, {45, 45}})
      EXPECT_TRUE(inside(x, y)) << x << "," << y;
    for (auto [x, y] : {std::pair{0, 0}, {299, 0}, {0, 299}, {299, 299}, {40, 40}, {259, 259}})
      EXPECT_FALSE(inside(x, y)) << x << "," << y;
    XFree(rects);

    ASSERT_NO_FATAL_FAILURE(CloseAndExpectExit(program, w));
  }
  std::string text = ReadFile(settings);
  ASSERT_NE(text.find("[MainForm]\n"), std::string::npos) << text;
  ASSERT_NE(text.find("Clock.Latitude=0\n"), std::string::npos) << text;
  ASSERT_NE(text.find("Clock.SunAlarm=False\n"), std::string::npos) << text;
  // The start-at-log-on entry (ticked by default) starts this program.
  const std::string entry = ReadFile(config / "autostart" / (fs::path(Program).stem().string() + ".desktop"));
  EXPECT_NE(entry.find("Exec=\"" + fs::canonical(Program).string() + "\"\n"), std::string::npos) << entry;

  // The user's place and alarm, as the setup window would save them.
  text = std::regex_replace(text, std::regex("Clock.Latitude=0\n"), "Clock.Latitude=48.5\n");
  text = std::regex_replace(text, std::regex("Clock.SunAlarm=False\n"), "Clock.SunAlarm=True\n");
  // A planet box ticked in the setup window sets its alarm from the start,
  // although the window is not opened.
  text += "[SetupForm]\nMarsBox.Checked=True\n";
  WriteFile(settings, text);
  {
    TProgram program(data, config);
    const Window w = WaitForWindow();
    ASSERT_NE(w, 0u) << "the clock window did not appear after the restart";
    EXPECT_TRUE(WaitFor([&] { return Place(w) == std::make_pair(screenWidth - 300, 0); }, 10));
    ASSERT_NO_FATAL_FAILURE(CloseAndExpectExit(program, w));
  }
  text = ReadFile(settings);
  EXPECT_NE(text.find("Clock.Latitude=48.5\n"), std::string::npos) << text;
  EXPECT_NE(text.find("Clock.SunAlarm=True\n"), std::string::npos) << text;
  EXPECT_NE(text.find("Clock.MoonAlarm=False\n"), std::string::npos) << text;
  EXPECT_NE(text.find("Clock.MarsAlarm=True\n"), std::string::npos) << text;
}

TEST_F(X11ProgramTest, TheSetupWindowAppliesANewLatitudeThatARestartKeeps) {
  ASSERT_FALSE(Program.empty());
  int event = 0, error = 0, major = 0, minor = 0;
  ASSERT_TRUE(XTestQueryExtension(FDisplay, &event, &error, &major, &minor)) << "no XTEST extension";
  const fs::path data = FHome / "data", config = FHome / "config";
  const fs::path settings = data / fs::path(Program).stem() / "Data" / "Orvatide.dat";
  // No update check: the program would ask the maker's web host.
  fs::create_directories(settings.parent_path());
  WriteFile(settings, "[SetupForm]\nUpdateCheck.Checked=False\n");
  const int screenWidth = DisplayWidth(FDisplay, DefaultScreen(FDisplay));
  {
    TProgram program(data, config);
    const Window w = WaitForWindow();
    ASSERT_NE(w, 0u) << "the clock window did not appear";
    ASSERT_TRUE(WaitFor([&] { return Place(w) == std::make_pair(screenWidth - 300, 0); }, 10));
    // The clock's menu: "Show", "Send to System Tray", "Setup", "Exit".
    // From the bottom, the second entry is "Setup".
    Click(screenWidth - 150, 150, Button3);
    Key(XK_Up);
    Key(XK_Up);
    Key(XK_Return);
    const Window setup = WaitForWindow(SetupTitle);
    ASSERT_NE(setup, 0u) << "the setup window did not appear";
    XWindowAttributes a;
    ASSERT_TRUE(XGetWindowAttributes(FDisplay, setup, &a));
    EXPECT_EQ(a.width, 502);
    EXPECT_EQ(a.height, 551);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    // Typing starts in the place field; the latitude is next but one.
    Key(XK_Tab);
    Key(XK_Tab);
    Key(XK_4);
    Key(XK_8);
    // On to "Apply settings", and press it.
    for (int i = 0; i < 9; ++i) Key(XK_Tab);
    Key(XK_space);
    EXPECT_TRUE(
        WaitFor([&] { return ReadFile(settings).find("Clock.Latitude=48\n") != std::string::npos; }, 10))
        << ReadFile(settings);
    // Applied: Escape closes the window.
    Key(XK_Escape);
    EXPECT_TRUE(WaitFor([&] { return FindWindow(SetupTitle) == 0; }, 10)) << "the setup window stayed open";
    ASSERT_NO_FATAL_FAILURE(CloseAndExpectExit(program, w));
  }
  std::string text = ReadFile(settings);
  EXPECT_NE(text.find("Latitude.Text=48N00'00\"\n"), std::string::npos) << text;
  {
    TProgram program(data, config);
    const Window w = WaitForWindow();
    ASSERT_NE(w, 0u) << "the clock window did not appear after the restart";
    ASSERT_TRUE(WaitFor([&] { return Place(w) == std::make_pair(screenWidth - 300, 0); }, 10));
    ASSERT_NO_FATAL_FAILURE(CloseAndExpectExit(program, w));
  }
  // The clock came back with the latitude and wrote it again at the end.
  text = ReadFile(settings);
  EXPECT_NE(text.find("[MainForm]\n"), std::string::npos) << text;
  EXPECT_NE(text.find("Clock.Latitude=48\n"), std::string::npos) << text;
  EXPECT_NE(text.find("Latitude.Text=48N00'00\"\n"), std::string::npos) << text;
}

} // namespace

int main(int argc, char **argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (argc > 1) Program = fs::absolute(argv[1]).string();
  return RUN_ALL_TESTS();
}
