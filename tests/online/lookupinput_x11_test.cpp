// The place lookup form on an X server of its own (Xvfb, started here): keys
// and clicks made while the lookup runs are dropped, not acted on after it.
// The input comes from the XTEST extension, as from the user's devices, so
// the X server and Qt hold it back the way they do for a real user.
#include "online/geosearchform.h"
#include "testserver.h"
#include "xvfbserver.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTableWidget>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

namespace {

// A form whose lookup makes the test's input, then waits for a slow answer
// of the test server as a request does.
class TSlowLookupForm : public TGeoSearchForm {
public:
  TSlowLookupForm(const QString &SlowURL, std::function<void(TSlowLookupForm &)> Input)
      : TGeoSearchForm(nullptr), FSlowURL(SlowURL), FInput(std::move(Input)) {}
  bool Waited = false;

protected:
  void RunLookup() override {
    WaitUntil([this] { return isActiveWindow(); });
    SGG->setRowCount(1);
    SGG->setItem(0, 0, new QTableWidgetItem(QStringLiteral("Rome")));
    FInput(*this);
    TGeoServiceConfig Slow = Config();
    Slow.BaseURL = FSlowURL;
    Waited = GetElevation(QStringLiteral("1,2"), Slow) == QLatin1String("7");
  }

private:
  QString FSlowURL;
  std::function<void(TSlowLookupForm &)> FInput;
};

class LookupInput : public ::testing::Test {
protected:
  void SetUp() override {
    FDisplay = XOpenDisplay(nullptr);
    ASSERT_NE(FDisplay, nullptr);
    int Event = 0, Error = 0, Major = 0, Minor = 0;
    if (!XTestQueryExtension(FDisplay, &Event, &Error, &Major, &Minor)) GTEST_SKIP() << "no XTEST";
    ASSERT_TRUE(Server.IsListening());
    // An answer that takes a while: 16 bytes every 20 ms.
    const QByteArray Slow =
        "<ElevationResponse><status>OK</status><result><elevation>7</elevation>"
        "</result></ElevationResponse>" +
        QByteArray(200, ' ');
    Server.RouteOthers(TReply{200, Slow, TReply::TBody::Trickle, {}});
  }
  void TearDown() override {
    if (FDisplay) XCloseDisplay(FDisplay);
  }

  void Key(KeySym Symbol) {
    const KeyCode Code = XKeysymToKeycode(FDisplay, Symbol);
    XTestFakeKeyEvent(FDisplay, Code, True, CurrentTime);
    XTestFakeKeyEvent(FDisplay, Code, False, CurrentTime);
    XSync(FDisplay, False);
  }
  void Click(const QPoint &Global) {
    XTestFakeMotionEvent(FDisplay, DefaultScreen(FDisplay), Global.x(), Global.y(), CurrentTime);
    XTestFakeButtonEvent(FDisplay, 1, True, CurrentTime);
    XTestFakeButtonEvent(FDisplay, 1, False, CurrentTime);
    XSync(FDisplay, False);
  }

  // Shows the form, lets its lookup run, then presses Escape: the form must
  // end with that, not with what was pressed during the lookup.
  int Run(TSlowLookupForm &Form) {
    Form.move(100, 100);
    Form.resize(600, 200);
    Form.show();
    EXPECT_TRUE(WaitUntil([&Form] { return !Form.Busy(); }, 30000));
    EXPECT_TRUE(Form.Waited);
    EXPECT_EQ(Form.SGG->currentRow(), 0);
    // What was held back would come first.
    QApplication::processEvents();
    EXPECT_TRUE(Form.isVisible());
    if (Form.isVisible()) Key(XK_Escape);
    EXPECT_TRUE(WaitUntil([&Form] { return !Form.isVisible(); }, 10000));
    return Form.result();
  }

  Display *FDisplay = nullptr;
  TTestServer Server;
};

} // namespace

TEST_F(LookupInput, EnterPressedDuringTheLookupIsDropped) {
  TSlowLookupForm Form(Server.Url(QString()), [this](TSlowLookupForm &) { Key(XK_Return); });
  EXPECT_EQ(Run(Form), QDialog::Rejected);
}

TEST_F(LookupInput, ClickOnOkDuringTheLookupIsDropped) {
  TSlowLookupForm Form(Server.Url(QString()), [this](TSlowLookupForm &F) {
    const QPushButton *Ok = F.ButtonPanel1->button(QDialogButtonBox::Ok);
    Click(Ok->mapToGlobal(Ok->rect().center()));
  });
  EXPECT_EQ(Run(Form), QDialog::Rejected);
}

TEST_F(LookupInput, CloseRequestDuringTheLookupIsDropped) {
  TSlowLookupForm Form(Server.Url(QString()), [this](TSlowLookupForm &F) {
    XEvent Close{};
    Close.xclient.type = ClientMessage;
    Close.xclient.window = F.winId();
    Close.xclient.message_type = XInternAtom(FDisplay, "WM_PROTOCOLS", False);
    Close.xclient.format = 32;
    Close.xclient.data.l[0] = static_cast<long>(XInternAtom(FDisplay, "WM_DELETE_WINDOW", False));
    Close.xclient.data.l[1] = CurrentTime;
    XSendEvent(FDisplay, F.winId(), False, NoEventMask, &Close);
    XSync(FDisplay, False);
  });
  EXPECT_EQ(Run(Form), QDialog::Rejected);
}

TEST_F(LookupInput, EnterAfterTheLookupTakesTheFirstPlace) {
  TSlowLookupForm Form(Server.Url(QString()), [](TSlowLookupForm &) {});
  Form.move(100, 100);
  Form.resize(600, 200);
  Form.show();
  ASSERT_TRUE(WaitUntil([&Form] { return !Form.Busy(); }, 30000));
  Key(XK_Return);
  EXPECT_TRUE(WaitUntil([&Form] { return !Form.isVisible(); }, 10000));
  EXPECT_EQ(Form.result(), QDialog::Accepted);
  EXPECT_EQ(Form.SGG->currentRow(), 0);
}

int main(int argc, char **argv) {
  ::testing::InitGoogleTest(&argc, argv);
  TXvfb Server("1024x768x24");
  if (Server.Display().empty()) {
    std::fprintf(stderr, "Xvfb could not be started: %s\n", Server.Error().c_str());
    return 1;
  }
  setenv("DISPLAY", Server.Display().c_str(), 1);
  setenv("QT_QPA_PLATFORM", "xcb", 1);
  int Result = 0;
  {
    QApplication App(argc, argv);
    Result = RUN_ALL_TESTS();
  }
  return Result;
}
