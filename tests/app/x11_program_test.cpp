// Starts the real program on an X server of the test's own and looks at its
// window as the server sees it: size, type, stay-on-top, no frame, opacity, round
// shape, top-right place. Then closes it as a window manager would, changes
// the latitude and an alarm in its settings file and starts it again: the
// restart must keep them.
//
// A second run works the program as a user would, with the mouse and the
// keyboard of the XTEST extension: the clock's menu opens the setup window,
// a new latitude is typed and applied, and a restart keeps it.
//
// One clock per session: a second start has the running clock show its
// window and ends at once, touching no file; a clock that was killed does
// not hold back the next start.
//
// An end signal ends the clock whatever is open (the tray, the setup window,
// a message box, a place lookup that waits on this machine's silent ports),
// at once and after saving; SIGHUP ignored at the start stays ignored.
//
// Every wait polls for what it needs (a window mapped, a file written, a
// process ended, the program's answer to a ping) until a deadline.
//
// Usage: app_x11_tests PROGRAM [LOCALMAPS_PROGRAM]   (starts its own Xvfb)
//   LOCALMAPS_PROGRAM: the program with its map service and connection
//   probe on 127.0.0.1 (app_localmaps_clock); without it the lookup's
//   case is skipped.
// GoogleTest before Xlib: Xlib's macros (None, Bool) clash with its names.
#include <gtest/gtest.h>

#include "../online/fakedns.h"
#include "xvfbserver.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/shape.h>
#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::string Program;
// The program with its map service and connection probe on this machine.
std::string LocalMapsProgram;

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

// How a program is started: which program with which arguments, under a
// file size limit (ulimit -f), with end signals ignored (SIGHUP as nohup
// starts it, SIGINT as a shell that is not interactive starts a job with
// '&'; the others at their default, as from a terminal).
struct TStart {
  std::string Path; // empty: the program under test
  std::vector<std::string> Arguments;
  std::optional<rlim_t> FileSizeLimit;
  std::vector<int> Ignored;
};

class TProgram {
public:
  // The program with the folders under home: data, config and run (the
  // runtime folder, which the test has made private to the user).
  explicit TProgram(const fs::path &home, const TStart &start = {}) {
    const std::string path = start.Path.empty() ? Program : start.Path;
    std::vector<char *> argv{const_cast<char *>(path.c_str())};
    for (const std::string &argument : start.Arguments) argv.push_back(const_cast<char *>(argument.c_str()));
    argv.push_back(nullptr);
    FPid = fork();
    if (FPid == 0) {
      // It ends with the test, whatever happens to the test.
      prctl(PR_SET_PDEATHSIG, SIGKILL);
      if (start.FileSizeLimit) {
        rlimit limit{};
        getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = *start.FileSizeLimit;
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(126);
      }
      // An ignored signal stays ignored in the program that is started.
      for (const int number : {SIGHUP, SIGINT, SIGTERM})
        signal(number, std::find(start.Ignored.begin(), start.Ignored.end(), number) != start.Ignored.end()
                           ? SIG_IGN
                           : SIG_DFL);
      setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
      setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
      setenv("XDG_RUNTIME_DIR", (home / "run").c_str(), 1);
      unsetenv("QT_QPA_PLATFORM"); // the user has chosen nothing
      setenv("LC_ALL", "C", 1);
      setenv("TZ", "UTC", 1);
      setenv("ASAN_OPTIONS", "detect_leaks=0", 0);
      execv(path.c_str(), argv.data());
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

  void Signal(int Number) { kill(FPid, Number); }
  // Sends the signal twice (the second while the program ends) and gives
  // the exit status once it has ended within the time; says how long it took.
  std::optional<int> EndBy(int Number, const char *Name, int seconds = 10) {
    Signal(Number);
    const auto sent = std::chrono::steady_clock::now();
    Signal(Number);
    return WaitAndTell(sent, Name, seconds);
  }
  // The exit status once it has ended within the time; says how long after
  // Since (an end asked for) it ended.
  std::optional<int> WaitAndTell(std::chrono::steady_clock::time_point Since, const char *Name, int seconds) {
    const auto status = Wait(seconds);
    if (status)
      std::printf("[ %s ] ended %lld ms after it was asked to\n", Name,
                  static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                             std::chrono::steady_clock::now() - Since)
                                             .count()));
    return status;
  }
  // Ends the program at once, as a crash would.
  void Kill() {
    kill(FPid, SIGKILL);
    Wait(30);
  }
  bool Running() { return !Wait(0).has_value(); }

private:
  pid_t FPid = -1;
  std::optional<int> FStatus;
};

// A web service on a port of 127.0.0.1 that accepts the connection, reads
// the request and never replies. (Polled by the test: it has no event loop.)
class TSilentService {
public:
  TSilentService() {
    FSocket = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (FSocket < 0 || bind(FSocket, reinterpret_cast<sockaddr *>(&address), length) != 0 ||
        listen(FSocket, 16) != 0 ||
        getsockname(FSocket, reinterpret_cast<sockaddr *>(&address), &length) != 0)
      return;
    FPort = ntohs(address.sin_port);
  }
  ~TSilentService() {
    for (const int connection : FConnections) close(connection);
    if (FSocket >= 0) close(FSocket);
  }
  TSilentService(const TSilentService &) = delete;
  TSilentService &operator=(const TSilentService &) = delete;

  int Port() const { return FPort; }
  // Whether a whole request head has come; what came is read and kept
  // unanswered.
  bool Asked() {
    char buffer[4096];
    for (int connection;
         (connection = accept4(FSocket, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC)) >= 0;)
      FConnections.push_back(connection);
    for (const int connection : FConnections)
      for (ssize_t got; (got = recv(connection, buffer, sizeof buffer, 0)) > 0;)
        FReceived.append(buffer, got);
    return FReceived.find("\r\n\r\n") != std::string::npos;
  }

private:
  int FSocket = -1;
  int FPort = 0;
  std::vector<int> FConnections;
  std::string FReceived;
};

class X11ProgramTest : public ::testing::Test {
protected:
  void SetUp() override {
    FDisplay = XOpenDisplay(nullptr);
    ASSERT_NE(FDisplay, nullptr) << "no X display";
    char pattern[] = "/tmp/orvatide-x11-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    FHome = pattern;
    ASSERT_EQ(mkdir((FHome / "run").c_str(), 0700), 0);
  }
  void TearDown() override {
    if (FDisplay) {
      ReleaseTray();
      XCloseDisplay(FDisplay);
    }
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

  // Sends w a message of the window manager's protocols.
  void SendProtocol(Window w, const char *protocol, long data1, long data2 = 0) {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = w;
    e.xclient.message_type = A("WM_PROTOCOLS");
    e.xclient.format = 32;
    e.xclient.data.l[0] = long(A(protocol));
    e.xclient.data.l[1] = data1;
    e.xclient.data.l[2] = data2;
    XSendEvent(FDisplay, w, False, NoEventMask, &e);
    XFlush(FDisplay);
  }

  void Close(Window w) { SendProtocol(w, "WM_DELETE_WINDOW", CurrentTime); }

  // Closes the clock's window: the program ends within 30 s, successfully.
  void CloseAndExpectExit(TProgram &program, Window w) {
    Close(w);
    const auto status = program.Wait(30);
    ASSERT_TRUE(status.has_value()) << "the program did not end when its window was closed";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
  }

  Window WaitForWindow(const char *title = Title) {
    Window w = 0;
    WaitFor([&] { return (w = FindWindow(title)) != 0; }, 30);
    return w;
  }

  // The mapped override-redirect top-level windows (menus), by size.
  std::vector<Window> Popups() {
    Window root = DefaultRootWindow(FDisplay), parent = 0, *children = nullptr;
    unsigned count = 0;
    std::vector<Window> found;
    if (!XQueryTree(FDisplay, root, &root, &parent, &children, &count)) return found;
    for (unsigned i = 0; i < count; ++i) {
      XWindowAttributes a;
      if (XGetWindowAttributes(FDisplay, children[i], &a) && a.map_state == IsViewable &&
          a.override_redirect && a.width > 20 && a.height > 20)
        found.push_back(children[i]);
    }
    if (children) XFree(children);
    return found;
  }

  // Whether the keyboard's focus is in w (or one of its windows).
  bool HasFocus(Window w) {
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(FDisplay, &focus, &revert);
    while (focus != 0 && focus != PointerRoot) {
      if (focus == w) return true;
      Window root = 0, parent = 0, *children = nullptr;
      unsigned count = 0;
      if (!XQueryTree(FDisplay, focus, &root, &parent, &children, &count)) return false;
      if (children) XFree(children);
      if (parent == root) return false;
      focus = parent;
    }
    return false;
  }

  // A round trip with the program that owns w: the window manager's ping,
  // which the program answers to the root window once it has handled every
  // X event sent to it before.
  bool Ping(Window w, int seconds) {
    const Window root = DefaultRootWindow(FDisplay);
    XSelectInput(FDisplay, root, StructureNotifyMask | SubstructureNotifyMask);
    static long token = 0;
    const long sent = ++token;
    SendProtocol(w, "_NET_WM_PING", sent, long(w));
    const bool answered = WaitFor(
        [&] {
          while (XPending(FDisplay)) {
            XEvent r;
            XNextEvent(FDisplay, &r);
            if (r.type == ClientMessage && r.xclient.message_type == A("WM_PROTOCOLS") &&
                Atom(r.xclient.data.l[0]) == A("_NET_WM_PING") && r.xclient.data.l[1] == sent)
              return true;
          }
          return false;
        },
        seconds);
    XSelectInput(FDisplay, root, NoEventMask);
    return answered;
  }

  // Minimizes the window as a window manager would: state Iconic, unmapped.
  void Iconify(Window w) {
    const unsigned long state[2] = {IconicState, 0};
    XChangeProperty(FDisplay, w, A("WM_STATE"), A("WM_STATE"), 32, PropModeReplace,
                    reinterpret_cast<const unsigned char *>(state), 2);
    XUnmapWindow(FDisplay, w);
    XSync(FDisplay, False);
  }

  // Input as from the user's devices. Events reach the program in order; a
  // test waits for their effect where there is one to see.
  void Key(KeySym symbol) {
    const KeyCode code = XKeysymToKeycode(FDisplay, symbol);
    XTestFakeKeyEvent(FDisplay, code, True, CurrentTime);
    XTestFakeKeyEvent(FDisplay, code, False, CurrentTime);
    XSync(FDisplay, False);
  }
  // Key with the modifier keys held.
  void KeyWith(std::initializer_list<KeySym> held, KeySym symbol) {
    for (KeySym h : held) XTestFakeKeyEvent(FDisplay, XKeysymToKeycode(FDisplay, h), True, CurrentTime);
    Key(symbol);
    for (KeySym h : held) XTestFakeKeyEvent(FDisplay, XKeysymToKeycode(FDisplay, h), False, CurrentTime);
    XSync(FDisplay, False);
  }
  void Click(int x, int y, unsigned button) {
    XTestFakeMotionEvent(FDisplay, DefaultScreen(FDisplay), x, y, CurrentTime);
    XTestFakeButtonEvent(FDisplay, button, True, CurrentTime);
    XTestFakeButtonEvent(FDisplay, button, False, CurrentTime);
    XSync(FDisplay, False);
  }

  // A system tray, as far as a program can tell: the owner of the tray
  // selection of the screen, announced to its clients. Docking requests go
  // unanswered. Lives until ReleaseTray().
  void ClaimTray() {
    const Window root = DefaultRootWindow(FDisplay);
    FTray = XCreateSimpleWindow(FDisplay, root, 0, 0, 1, 1, 0, 0, 0);
    const Atom selection = A("_NET_SYSTEM_TRAY_S0");
    XSetSelectionOwner(FDisplay, selection, FTray, CurrentTime);
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = root;
    e.xclient.message_type = A("MANAGER");
    e.xclient.format = 32;
    e.xclient.data.l[0] = CurrentTime;
    e.xclient.data.l[1] = long(selection);
    e.xclient.data.l[2] = long(FTray);
    XSendEvent(FDisplay, root, False, StructureNotifyMask, &e);
    XSync(FDisplay, False);
  }
  void ReleaseTray() {
    if (FTray) XDestroyWindow(FDisplay, FTray);
    FTray = 0;
    XSync(FDisplay, False);
  }

  // An entry of the clock's menu, picked with the keys: the menu opens at
  // the clock at the screen's top-right corner, and Up goes from the last
  // entry ("Exit") towards the first, over the separator.
  void PickFromMenu(int ups) {
    const int screenWidth = DisplayWidth(FDisplay, DefaultScreen(FDisplay));
    Click(screenWidth - 150, 150, Button3);
    ASSERT_TRUE(WaitFor([&] { return !Popups().empty(); }, 10)) << "the clock's menu did not open";
    for (int i = 0; i < ups; ++i) Key(XK_Up);
    Key(XK_Return);
  }

  // "Setup" from the menu of the clock at the screen's top-right corner
  // ("Show", "Send to System Tray", "Setup", "Exit": from the bottom, the
  // second entry); the setup window, once it takes the keys.
  void OpenSetup(Window &setup) {
    ASSERT_NO_FATAL_FAILURE(PickFromMenu(2));
    setup = WaitForWindow(SetupTitle);
    ASSERT_NE(setup, 0u) << "the setup window did not appear";
    ASSERT_TRUE(WaitFor([&] { return HasFocus(setup); }, 10)) << "the setup window did not take the keys";
  }

  // In the setup window that takes the keys: the place "rome" typed over the
  // place field's text, and "Lookup" (the next control) pressed.
  void LookUpRome() {
    KeyWith({XK_Control_L}, XK_a);
    for (const KeySym letter : {XK_r, XK_o, XK_m, XK_e}) Key(letter);
    Key(XK_Tab);
    Key(XK_space);
  }

  // Every file under the test's folders with its bytes and time of change.
  std::map<std::string, std::string> Files() {
    std::map<std::string, std::string> files;
    std::error_code ec;
    for (const char *folder : {"data", "config"})
      for (auto it = fs::recursive_directory_iterator(FHome / folder, ec); !ec && it != fs::end(it);
           it.increment(ec))
        if (it->is_regular_file()) {
          struct stat st {};
          stat(it->path().c_str(), &st);
          files[it->path().string()] = std::to_string(st.st_mtim.tv_sec) + "." +
                                       std::to_string(st.st_mtim.tv_nsec) + ":" + ReadFile(it->path());
        }
    return files;
  }

  Display *FDisplay = nullptr;
  fs::path FHome;
  Window FTray = 0;
};

TEST_F(X11ProgramTest, ARoundClockAtTheTopRightThatKeepsItsSettings) {
  ASSERT_FALSE(Program.empty());
  const fs::path data = FHome / "data", config = FHome / "config";
  const fs::path settings = data / fs::path(Program).stem() / "Data" / "Orvatide.dat";
  const int screenWidth = DisplayWidth(FDisplay, DefaultScreen(FDisplay));
  {
    TProgram program(FHome);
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
    TProgram program(FHome);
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
    TProgram program(FHome);
    const Window w = WaitForWindow();
    ASSERT_NE(w, 0u) << "the clock window did not appear";
    ASSERT_TRUE(WaitFor([&] { return Place(w) == std::make_pair(screenWidth - 300, 0); }, 10));
    Window setup = 0;
    ASSERT_NO_FATAL_FAILURE(OpenSetup(setup));
    XWindowAttributes a;
    ASSERT_TRUE(XGetWindowAttributes(FDisplay, setup, &a));
    EXPECT_EQ(a.width, 502);
    EXPECT_EQ(a.height, 551);
    // Typing starts in the place field; the latitude is next but one.
    Key(XK_Tab);
    Key(XK_Tab);
    Key(XK_4);
    Key(XK_8);
    // On to "Apply settings", and press it.
    for (int i = 0; i < 9; ++i) Key(XK_Tab);
    Key(XK_space);
    EXPECT_TRUE(
        WaitFor([&] { return ReadFile(settings).find("Clock.Latitude=48\n") != std::string::npos; }, 20))
        << ReadFile(settings);
    // Applied: Escape closes the window.
    Key(XK_Escape);
    EXPECT_TRUE(WaitFor([&] { return FindWindow(SetupTitle) == 0; }, 20)) << "the setup window stayed open";
    ASSERT_NO_FATAL_FAILURE(CloseAndExpectExit(program, w));
  }
  std::string text = ReadFile(settings);
  EXPECT_NE(text.find("Latitude.Text=48N00'00\"\n"), std::string::npos) << text;
  {
    TProgram program(FHome);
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

// SIGTERM, SIGHUP and SIGINT (Ctrl-C in the terminal) end the clock as the
// end of the desktop session does:
// it saves what it holds, shows nothing and ends with status 0; a second
// signal while it ends changes nothing. The tester's case: the Saturn alarm,
// on, is switched off in the setup window, the window closed, then the
// signal: the settings must agree with the box, or the next start rings the
// alarm the user switched off.
//
// At the start, the temporary file that a save cut short left beside the
// settings file goes; the other files of the folder stay.
TEST_F(X11ProgramTest, AnEndSignalSavesWhatTheClockHoldsAndEndsIt) {
  ASSERT_FALSE(Program.empty());
  int event = 0, error = 0, major = 0, minor = 0;
  ASSERT_TRUE(XTestQueryExtension(FDisplay, &event, &error, &major, &minor)) << "no XTEST extension";
  const fs::path folder = FHome / "data" / fs::path(Program).stem() / "Data";
  const fs::path settings = folder / "Orvatide.dat";
  const fs::path leftover = folder / "Orvatide.dat.orvatide-save-Ab12Cd";
  const std::vector<std::string> kept = {"Orvatide.mot.backup", "Orvatide.mot.zyRpCy",
                                         "Orvatide.dat.orvatide-save-Ab12C"};
  const int screenWidth = DisplayWidth(FDisplay, DefaultScreen(FDisplay));
  const struct {
    const char *name;
    int number;
  } signals[] = {{"SIGTERM", SIGTERM}, {"SIGHUP", SIGHUP}, {"SIGINT (Ctrl-C)", SIGINT}};
  for (const auto &s : signals) {
    SCOPED_TRACE(s.name);
    fs::remove_all(FHome / "data");
    fs::create_directories(folder);
    WriteFile(settings,
              "[MainForm]\nClock.SaturnAlarm=True\n"
              "[SetupForm]\nSaturnBox.Checked=True\nUpdateCheck.Checked=False\n");
    WriteFile(leftover, "[MainForm]\nClock.Sat");
    for (const std::string &name : kept) WriteFile(folder / name, name);
    TProgram program(FHome);
    const Window w = WaitForWindow();
    ASSERT_NE(w, 0u) << "the clock window did not appear";
    EXPECT_FALSE(fs::exists(leftover));
    for (const std::string &name : kept) EXPECT_EQ(ReadFile(folder / name), name);
    ASSERT_TRUE(WaitFor([&] { return Place(w) == std::make_pair(screenWidth - 300, 0); }, 10));
    Window setup = 0;
    ASSERT_NO_FATAL_FAILURE(OpenSetup(setup));
    // From the "Setup" page on over "Help", "About" and "Info" to
    // "Alarms", whose first box, Saturn's, takes the keys; Space unticks it.
    for (int i = 0; i < 4; ++i) KeyWith({XK_Control_L}, XK_Tab);
    Key(XK_space);
    Key(XK_Escape);
    ASSERT_TRUE(WaitFor([&] { return FindWindow(SetupTitle) == 0; }, 20)) << "the setup window stayed open";
    ASSERT_TRUE(WaitFor(
        [&] { return ReadFile(settings).find("SaturnBox.Checked=False\n") != std::string::npos; }, 20))
        << ReadFile(settings);
    ASSERT_NE(ReadFile(settings).find("Clock.SaturnAlarm=True\n"), std::string::npos) << ReadFile(settings);

    program.Signal(s.number);
    program.Signal(s.number);
    const auto status = program.Wait(30);
    ASSERT_TRUE(status.has_value()) << "the clock did not end";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status;
    const std::string text = ReadFile(settings);
    EXPECT_NE(text.find("Clock.SaturnAlarm=False\n"), std::string::npos) << text;
    EXPECT_NE(text.find("SaturnBox.Checked=False\n"), std::string::npos) << text;
  }
}

// The end signal ends the clock whatever is open, at once, with status 0
// and after saving what it can: with the clock in the tray (its window
// hidden, so no close saves for it), with the setup window holding changes
// not applied, and with a message box open over it (the setup window's
// refusal to close). In every case the settings are saved (the setup
// window's too, the change not applied among them), the motto store is
// written again and the start-at-log-on entry made, as a close of the
// clock's window does. A second signal while it ends changes nothing.
//
// At the start, with the start-up's error box open (the settings file
// cannot be read: a folder has its name) and the clock's window not made
// yet, there is nothing to save: the signal ends the program at once, with
// status 0, and no file is written. In every case the instance lock and its
// socket go.
TEST_F(X11ProgramTest, AnEndSignalEndsTheClockWhateverIsOpen) {
  ASSERT_FALSE(Program.empty());
  int event = 0, error = 0, major = 0, minor = 0;
  ASSERT_TRUE(XTestQueryExtension(FDisplay, &event, &error, &major, &minor)) << "no XTEST extension";
  const fs::path folder = FHome / "data" / fs::path(Program).stem() / "Data";
  const fs::path settings = folder / "Orvatide.dat", store = folder / "Orvatide.mot";
  const fs::path entry = FHome / "config" / "autostart" / (fs::path(Program).stem().string() + ".desktop");
  const auto inode = [](const fs::path &p) {
    struct stat st {};
    return stat(p.c_str(), &st) == 0 ? st.st_ino : 0;
  };
  enum class TOpen { Tray, SetupChanged, MessageBox, StartUpError };
  const struct {
    const char *name;
    TOpen open;
  } cases[] = {{"in the tray", TOpen::Tray},
               {"the setup window with changes not applied", TOpen::SetupChanged},
               {"a message box", TOpen::MessageBox},
               {"the start-up's error box", TOpen::StartUpError}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(FHome / "data");
    fs::remove_all(FHome / "config");
    fs::create_directories(folder);
    if (c.open == TOpen::StartUpError)
      fs::create_directories(settings);
    else
      WriteFile(settings, "[SetupForm]\nUpdateCheck.Checked=False\n");
    WriteFile(store, "\"Moon\",\"Wax\",\"Selene\"\r\n");
    const ino_t storeBefore = inode(store);
    if (c.open == TOpen::Tray) ClaimTray();
    TProgram program(FHome);
    if (c.open == TOpen::StartUpError) {
      const Window box = WaitForWindow("Orvatide");
      ASSERT_NE(box, 0u) << "no error box at the start";
      ASSERT_TRUE(Ping(box, 30)) << "the clock did not answer";
      EXPECT_EQ(FindWindow(), 0u) << "the clock's window was made before the box";
      const auto status = program.EndBy(SIGTERM, c.name);
      ASSERT_TRUE(status.has_value()) << "the clock did not end";
      EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0)
          << (WIFSIGNALED(*status) ? strsignal(WTERMSIG(*status)) : std::to_string(*status));
      EXPECT_TRUE(fs::is_directory(settings));
      EXPECT_EQ(inode(store), storeBefore) << "the motto store was written";
      EXPECT_FALSE(fs::exists(entry)) << "the start-at-log-on entry was made";
      EXPECT_TRUE(fs::is_empty(FHome / "run")) << "the instance lock was left";
      continue;
    }
    const Window w = WaitForWindow();
    ASSERT_NE(w, 0u) << "the clock window did not appear";
    ASSERT_TRUE(Ping(w, 30)) << "the clock did not answer";
    if (c.open == TOpen::Tray) {
      // "Send to System Tray": from the bottom, over "Setup" and the separator.
      ASSERT_NO_FATAL_FAILURE(PickFromMenu(3));
      ASSERT_TRUE(WaitFor([&] { return FindWindow() == 0; }, 10)) << "the clock did not go to the tray";
    } else {
      Window setup = 0;
      ASSERT_NO_FATAL_FAILURE(OpenSetup(setup));
      // The place field takes the keys: a change, not applied.
      KeyWith({XK_Control_L}, XK_a);
      Key(XK_x);
      if (c.open == TOpen::MessageBox) {
        // A close attempt is refused with a message while a change is not applied.
        Key(XK_Escape);
        ASSERT_NE(WaitForWindow("Orvatide"), 0u) << "no message box";
      }
      ASSERT_TRUE(Ping(setup, 30)) << "the clock did not answer";
    }
    const auto status = program.EndBy(SIGTERM, c.name);
    ASSERT_TRUE(status.has_value()) << "the clock did not end";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status;
    const std::string text = ReadFile(settings);
    EXPECT_NE(text.find("[MainForm]\nClock.JupiterAlarm=False\n"), std::string::npos) << text;
    if (c.open != TOpen::Tray) {
      EXPECT_NE(text.find("Location.Text=x\n"), std::string::npos) << text;
    }
    EXPECT_NE(inode(store), storeBefore) << "the motto store was not written";
    EXPECT_EQ(ReadFile(store), "\"Moon\",\"Wax\",\"Selene\"\r\n");
    EXPECT_TRUE(fs::exists(entry));
    EXPECT_TRUE(fs::is_empty(FHome / "run")) << "the instance lock was left";
    ReleaseTray();
  }
}

// An end signal ignored at the start stays ignored: started under nohup
// (SIGHUP ignored), the clock stays when its terminal goes, and started as
// a job of a shell that is not interactive ('&': SIGINT ignored), it stays
// at a Ctrl-C. The signal leaves it running and answering, its window
// shown. SIGTERM ends it, with status 0.
TEST_F(X11ProgramTest, AnEndSignalIgnoredAtTheStartStaysIgnored) {
  ASSERT_FALSE(Program.empty());
  const struct {
    const char *name;
    int number;
  } cases[] = {{"SIGHUP under nohup", SIGHUP}, {"SIGINT in a job started with '&'", SIGINT}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    TStart start;
    start.Ignored = {c.number};
    TProgram program(FHome, start);
    const Window w = WaitForWindow();
    ASSERT_NE(w, 0u) << "the clock window did not appear";
    ASSERT_TRUE(Ping(w, 30)) << "the clock did not answer";
    program.Signal(c.number);
    // A caught signal is acted on in the round trip that follows it: by the
    // second one the clock would be gone.
    EXPECT_TRUE(Ping(w, 10)) << "the clock ended";
    EXPECT_TRUE(Ping(w, 10)) << "the clock ended";
    EXPECT_TRUE(program.Running());
    EXPECT_EQ(FindWindow(), w);
    program.Signal(SIGTERM);
    const auto status = program.Wait(30);
    ASSERT_TRUE(status.has_value()) << "the clock did not end";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status;
  }
}

// An end signal while a place lookup waits ends the clock at once, with
// status 0, after saving: the lookup waits on a connection probe that gets
// no answer, or on a map service that takes the request and never replies,
// and would wait out the lookup's minute. The place typed into the setup
// window is saved with the window's other settings.
TEST_F(X11ProgramTest, AnEndSignalDuringALookupEndsTheClockAtOnce) {
  if (LocalMapsProgram.empty()) GTEST_SKIP() << "no program with its map service on this machine";
  int event = 0, error = 0, major = 0, minor = 0;
  ASSERT_TRUE(XTestQueryExtension(FDisplay, &event, &error, &major, &minor)) << "no XTEST extension";
  const fs::path folder = FHome / "data" / fs::path(LocalMapsProgram).stem() / "Data";
  const fs::path settings = folder / "Orvatide.dat";
  for (const bool probeAnswers : {false, true}) {
    SCOPED_TRACE(probeAnswers ? "the map service is silent" : "the probe gets no answer");
    // The probe's server answers, or keeps silent.
    TFakeDns dns(probeAnswers ? TFakeDns::TMode::Answer : TFakeDns::TMode::Silent);
    TSilentService silentService;
    ASSERT_NE(dns.Port(), 0);
    ASSERT_NE(silentService.Port(), 0);
    fs::remove_all(FHome / "data");
    fs::create_directories(folder);
    WriteFile(settings, "[Orvatide]\nMapApiKey=test\n[SetupForm]\nUpdateCheck.Checked=False\n");
    TStart start;
    start.Path = LocalMapsProgram;
    start.Arguments = {std::to_string(dns.Port()), std::to_string(silentService.Port())};
    TProgram program(FHome, start);
    const Window w = WaitForWindow();
    ASSERT_NE(w, 0u) << "the clock window did not appear";
    Window setup = 0;
    ASSERT_NO_FATAL_FAILURE(OpenSetup(setup));
    LookUpRome();
    ASSERT_NE(WaitForWindow("Tessavine - Geocoding"), 0u) << "the lookup did not start";
    ASSERT_TRUE(WaitFor([&] { return probeAnswers ? silentService.Asked() : !dns.Queries().isEmpty(); }, 20))
        << "the lookup did not ask";
    const auto status = program.EndBy(SIGTERM, probeAnswers ? "request" : "probe");
    ASSERT_TRUE(status.has_value()) << "the clock did not end";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status;
    const std::string text = ReadFile(settings);
    EXPECT_NE(text.find("[MainForm]\nClock.JupiterAlarm=False\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Location.Text=rome\n"), std::string::npos) << text;
  }
}

// The end does not wait for the system's name resolver: with a resolver
// that keeps silent (a minute, here), the clock is gone within 2 s of an end
// signal while a place lookup waits on it, and of "Exit" after the setup
// window was shown (its update check waits on it), with the settings
// written and the instance lock gone. (Qt's host name lookups run in
// threads of their own, which the destructors of the application object
// would wait for.)
TEST_F(X11ProgramTest, AnEndWaitsForNoNameLookup) {
  if (LocalMapsProgram.empty()) GTEST_SKIP() << "no program with its map service on this machine";
  int event = 0, error = 0, major = 0, minor = 0;
  ASSERT_TRUE(XTestQueryExtension(FDisplay, &event, &error, &major, &minor)) << "no XTEST extension";
  const fs::path folder = FHome / "data" / fs::path(LocalMapsProgram).stem() / "Data";
  const fs::path settings = folder / "Orvatide.dat";
  const fs::path notes = FHome / "resolver-notes";
  // Under ".invalid": the test program's resolver keeps silent for it.
  const std::string mapHost = "maps.orvatide.invalid";
  for (const bool byExit : {false, true}) {
    const char *const name = byExit ? "Exit after the setup window" : "SIGTERM during a lookup";
    SCOPED_TRACE(name);
    // The probe learns the map host's address; the request must ask the
    // system's resolver for it.
    TFakeDns dns(TFakeDns::TMode::Answer);
    TSilentService silentService;
    ASSERT_NE(dns.Port(), 0);
    ASSERT_NE(silentService.Port(), 0);
    fs::remove_all(FHome / "data");
    fs::remove(notes);
    fs::create_directories(folder);
    WriteFile(settings, byExit ? "[SetupForm]\nUpdateCheck.Checked=True\n"
                               : "[Orvatide]\nMapApiKey=test\n[SetupForm]\nUpdateCheck.Checked=False\n");
    TStart start;
    start.Path = LocalMapsProgram;
    start.Arguments = {std::to_string(dns.Port()), std::to_string(silentService.Port()), mapHost, notes};
    TProgram program(FHome, start);
    const Window w = WaitForWindow();
    ASSERT_NE(w, 0u) << "the clock window did not appear";
    Window setup = 0;
    ASSERT_NO_FATAL_FAILURE(OpenSetup(setup));
    std::optional<int> status;
    if (byExit) {
      // The update check asks for the maker's web host as the window shows.
      ASSERT_TRUE(WaitFor([&] { return !ReadFile(notes).empty(); }, 20)) << "the resolver was not asked";
      Key(XK_Escape);
      ASSERT_TRUE(WaitFor([&] { return FindWindow(SetupTitle) == 0; }, 20)) << "the setup window stayed open";
      ASSERT_TRUE(Ping(w, 30)) << "the clock did not answer";
      // After a menu of the program was closed with a key, Qt takes the
      // next click as the end of that menu: a left click, which does
      // nothing, goes first.
      Click(DisplayWidth(FDisplay, DefaultScreen(FDisplay)) - 150, 150, Button1);
      ASSERT_TRUE(Ping(w, 30)) << "the clock did not answer";
      XTestFakeMotionEvent(FDisplay, DefaultScreen(FDisplay), 10, 400, CurrentTime);
      XSync(FDisplay, False);
      Ping(w, 10);
      // "Exit": the last entry of the menu.
      ASSERT_NO_FATAL_FAILURE(PickFromMenu(1));
      status = program.WaitAndTell(std::chrono::steady_clock::now(), name, 2);
    } else {
      LookUpRome();
      ASSERT_TRUE(WaitFor([&] { return ReadFile(notes).find(mapHost + "\n") != std::string::npos; }, 20))
          << "the resolver was not asked: " << ReadFile(notes);
      status = program.EndBy(SIGTERM, name, 2);
    }
    ASSERT_TRUE(status.has_value()) << "the clock did not end within 2 s";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status;
    const std::string text = ReadFile(settings);
    EXPECT_NE(text.find("[MainForm]\nClock.JupiterAlarm=False\n"), std::string::npos) << text;
    if (!byExit) {
      EXPECT_NE(text.find("Location.Text=rome\n"), std::string::npos) << text;
    }
    EXPECT_TRUE(fs::is_empty(FHome / "run")) << "the instance lock was left";
  }
}

// Under a file size limit (ulimit -f) smaller than the settings file, the
// save as the clock ends fails past the limit: the clock ends all the same,
// with status 0 (the limit's signal, SIGXFSZ, does not end it first, as the
// program's start sees to), and the file keeps its old bytes.
TEST_F(X11ProgramTest, AFileSizeLimitLeavesTheSettingsAndTheClockEndsWell) {
  ASSERT_FALSE(Program.empty());
  const fs::path folder = FHome / "data" / fs::path(Program).stem() / "Data";
  const fs::path settings = folder / "Orvatide.dat";
  fs::create_directories(folder);
  // The ticked box sets the alarm over the stored flag: the save has a
  // change to write.
  std::string old = "[MainForm]\nClock.MarsAlarm=False\n[SetupForm]\nMarsBox.Checked=True\n[Notes]\n";
  for (int i = 0; i < 100; ++i) old += "Line" + std::to_string(i) + "=kept as it was written by the user\n";
  WriteFile(settings, old);
  constexpr rlim_t limit = 1024;
  ASSERT_GT(old.size(), limit);
  TProgram program(FHome, TStart{{}, {}, limit, {}});
  ASSERT_NE(WaitForWindow(), 0u) << "the clock window did not appear";
  program.Signal(SIGTERM);
  const auto status = program.Wait(30);
  ASSERT_TRUE(status.has_value()) << "the clock did not end";
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0)
      << (WIFSIGNALED(*status) ? strsignal(WTERMSIG(*status)) : std::to_string(*status));
  EXPECT_EQ(ReadFile(settings), old);
  std::vector<std::string> files;
  for (const auto &entry : fs::directory_iterator(folder)) files.push_back(entry.path().filename());
  EXPECT_EQ(files, std::vector<std::string>{"Orvatide.dat"});
}

TEST_F(X11ProgramTest, ASecondStartShowsTheRunningClockAndEnds) {
  ASSERT_FALSE(Program.empty());
  const fs::path settings = FHome / "data" / fs::path(Program).stem() / "Data" / "Orvatide.dat";
  fs::create_directories(settings.parent_path());
  WriteFile(settings, "[MainForm]\nClock.Latitude=48.5\n");
  TProgram first(FHome);
  const Window w = WaitForWindow();
  ASSERT_NE(w, 0u) << "the clock window did not appear";
  // Sent to the tray, as far as the program can tell.
  Iconify(w);
  ASSERT_TRUE(WaitFor([&] { return FindWindow() == 0; }, 10)) << "the clock window stayed on the screen";
  ASSERT_TRUE(Ping(w, 30)) << "the clock did not answer";
  const auto before = Files();

  TProgram second(FHome);
  const auto status = second.Wait(20);
  ASSERT_TRUE(status.has_value()) << "the second start did not end";
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status;
  // The first clock has shown its window again; it is the only one.
  EXPECT_TRUE(WaitFor([&] { return FindWindow() == w; }, 30)) << "the running clock did not show its window";
  ASSERT_TRUE(first.Running());
  EXPECT_EQ(Files(), before) << "the second start touched a file";

  // A third start while the window is shown: nothing changes.
  TProgram third(FHome);
  const auto again = third.Wait(20);
  ASSERT_TRUE(again.has_value()) << "the third start did not end";
  EXPECT_TRUE(WIFEXITED(*again) && WEXITSTATUS(*again) == 0) << *again;
  ASSERT_TRUE(Ping(w, 30)) << "the clock did not answer";
  EXPECT_EQ(FindWindow(), w);
  EXPECT_EQ(Files(), before) << "the third start touched a file";

  ASSERT_NO_FATAL_FAILURE(CloseAndExpectExit(first, w));
  EXPECT_NE(ReadFile(settings).find("Clock.Latitude=48.5\n"), std::string::npos) << ReadFile(settings);
}

TEST_F(X11ProgramTest, AClockThatWasKilledDoesNotHoldBackTheNextStart) {
  ASSERT_FALSE(Program.empty());
  {
    TProgram crashed(FHome);
    ASSERT_NE(WaitForWindow(), 0u) << "the clock window did not appear";
    crashed.Kill();
  }
  // It left its lock and its socket behind.
  std::vector<std::string> left;
  for (const auto &entry : fs::directory_iterator(FHome / "run")) left.push_back(entry.path().extension());
  std::sort(left.begin(), left.end());
  ASSERT_EQ(left, (std::vector<std::string>{".lock", ".socket"}));

  TProgram next(FHome);
  const Window w = WaitForWindow();
  ASSERT_NE(w, 0u) << "the clock window did not appear after the crash";
  ASSERT_NO_FATAL_FAILURE(CloseAndExpectExit(next, w));
  // A clock that ends takes both with it.
  EXPECT_TRUE(fs::is_empty(FHome / "run"));
}

} // namespace

int main(int argc, char **argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (argc > 1) Program = fs::absolute(argv[1]).string();
  if (argc > 2) LocalMapsProgram = fs::absolute(argv[2]).string();
  TXvfb server;
  if (server.Display().empty()) {
    std::fprintf(stderr, "%s\n", server.Error().c_str());
    return 1;
  }
  setenv("DISPLAY", server.Display().c_str(), 1);
  // The program's windows come and go while the test looks at them: a
  // window that has gone by the time it is asked about is no error.
  XSetErrorHandler([](Display *, XErrorEvent *) { return 0; });
  return RUN_ALL_TESTS();
}
