// The main window on the offscreen platform, with the real clock: shape,
// flags, placement, opacity, dragging, the menu with and without a tray,
// the balloon motto, and what closing writes.
#include "app/mainform.h"
#include "../online/fakedns.h"
#include "../online/testserver.h"
#include "app/mottos.h"
#include "app/platform.h"
#include "app/setupform.h"
#include "online/geoservices.h"
#include "online/inifile.h"
#include "online/onlinemessages.h"
#include "online/programend.h"
#include "testsupport.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QSocketNotifier>
#include <QSystemTrayIcon>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <cstdio>
#include <cstring>

#include <string>

#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class TChoices : public ISetupChoices {
public:
  int Style = 0, Language = 3;
  bool Startup = false;
  int ClockStyleIndex() const override { return Style; }
  int FaceLanguageIndex() const override { return Language; }
  bool StartupChecked() const override { return Startup; }
};

// A desktop with a tray.
class TTrayForm : public TMainForm {
public:
  bool TrayAvailable() const override { return true; }
};

class MainFormTest : public ShellTest {
protected:
  static void Mouse(QWidget *w, QEvent::Type type, QPoint at, Qt::MouseButton button = Qt::NoButton) {
    const Qt::MouseButtons buttons =
        type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent e(type, QPointF(at), QPointF(w->mapToGlobal(at)), button, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
  }
  QPoint TopRight() const {
    const QRect g = QGuiApplication::primaryScreen()->geometry();
    return QPoint(g.right() + 1 - 300, g.top());
  }
};

TEST_F(MainFormTest, ARoundFramelessToolWindowAtTheTopRight) {
  TMainForm form;
  EXPECT_EQ(form.objectName(), "MainForm");
  EXPECT_EQ(form.windowTitle(), "Tessavine - Karnefel");
  EXPECT_EQ(form.size(), QSize(300, 300));
  EXPECT_EQ(form.Clock->geometry(), QRect(0, 0, 300, 300));
  const Qt::WindowFlags flags = form.windowFlags();
  EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Tool);
  EXPECT_TRUE(flags & Qt::FramelessWindowHint);
  EXPECT_TRUE(flags & Qt::WindowStaysOnTopHint);
  EXPECT_EQ(form.AlphaBlendValue(), 80);
  EXPECT_NEAR(form.windowOpacity(), 80.0 / 255.0, 0.002);
  form.move(10, 20);
  form.show();
  EXPECT_EQ(form.pos(), TopRight());
  EXPECT_EQ(form.TopRightPosition(), TopRight());
  ASSERT_NE(form.windowHandle(), nullptr);
  EXPECT_TRUE(form.mask().isEmpty()); // the window is shaped, its painting is not clipped
  const QRegion shape = form.windowHandle()->mask();
  for (QPoint inside : {QPoint(150, 150), QPoint(1, 150), QPoint(298, 150), QPoint(150, 1), QPoint(150, 298),
                        QPoint(45, 45), QPoint(254, 254)})
    EXPECT_TRUE(shape.contains(inside)) << inside.x() << "," << inside.y();
  for (QPoint outside :
       {QPoint(0, 0), QPoint(299, 0), QPoint(0, 299), QPoint(299, 299), QPoint(40, 40), QPoint(259, 259)})
    EXPECT_FALSE(shape.contains(outside)) << outside.x() << "," << outside.y();
  // Every showing puts it back at the corner.
  form.move(100, 200);
  form.hide();
  form.show();
  EXPECT_EQ(form.pos(), TopRight());
}

TEST_F(MainFormTest, OpaqueWithin120PixelsOfTheCentre) {
  struct Case {
    int x, y, alpha;
  } cases[] = {{150, 150, 255}, {270, 150, 255}, {271, 150, 80},  {150, 30, 255}, {150, 29, 80},
               {30, 150, 255},  {29, 150, 80},   {234, 234, 255}, {235, 235, 80}, {0, 0, 80}};
  for (const Case &c : cases) EXPECT_EQ(TMainForm::AlphaBlendAt(c.x, c.y), c.alpha) << c.x << "," << c.y;
  TMainForm form;
  form.show();
  Mouse(form.Clock, QEvent::MouseMove, {200, 200});
  EXPECT_EQ(form.AlphaBlendValue(), 255);
  EXPECT_NEAR(form.windowOpacity(), 1.0, 0.002);
  Mouse(form.Clock, QEvent::MouseMove, {290, 10});
  EXPECT_EQ(form.AlphaBlendValue(), 80);
  EXPECT_NEAR(form.windowOpacity(), 80.0 / 255.0, 0.002);
}

TEST_F(MainFormTest, DraggedWithTheLeftButtonOnly) {
  TMainForm form;
  form.show();
  const QPoint start = form.pos();
  Mouse(form.Clock, QEvent::MouseButtonPress, {100, 100}, Qt::RightButton);
  EXPECT_FALSE(form.Dragging());
  Mouse(form.Clock, QEvent::MouseMove, {120, 120});
  EXPECT_EQ(form.pos(), start);
  Mouse(form.Clock, QEvent::MouseButtonRelease, {120, 120}, Qt::RightButton);

  Mouse(form.Clock, QEvent::MouseButtonPress, {100, 100}, Qt::LeftButton);
  EXPECT_TRUE(form.Dragging());
  Mouse(form.Clock, QEvent::MouseMove, {70, 130});
  EXPECT_EQ(form.pos(), start + QPoint(-30, 30));
  Mouse(form.Clock, QEvent::MouseButtonRelease, {70, 130}, Qt::LeftButton);
  EXPECT_FALSE(form.Dragging());
  Mouse(form.Clock, QEvent::MouseMove, {90, 90});
  EXPECT_EQ(form.pos(), start + QPoint(-30, 30));
}

TEST_F(MainFormTest, TheMenuAndTheTray) {
  TMainForm form;
  const QList<QAction *> items = form.Popup->actions();
  ASSERT_EQ(items.size(), 5);
  EXPECT_EQ(items[0]->text(), "Show");
  EXPECT_EQ(items[1]->text(), "Send to System Tray");
  EXPECT_TRUE(items[2]->isSeparator());
  EXPECT_EQ(items[3]->text(), "Setup");
  EXPECT_EQ(items[4]->text(), "Exit");
  EXPECT_EQ(form.TrayIcon1->contextMenu(), form.Popup);
  EXPECT_EQ(form.TrayIcon1->toolTip(), "Tessavine - Orvatide");
  form.show();
  // A right click on the clock opens the same menu.
  QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(150, 150),
                          form.Clock->mapToGlobal(QPoint(150, 150)));
  QCoreApplication::sendEvent(form.Clock, &click);
  EXPECT_TRUE(form.Popup->isVisible());
  form.Popup->hide();
  // No tray here: the window is never hidden where it could not come back.
  emit form.Popup->aboutToShow();
  EXPECT_FALSE(form.MenuItem2->isEnabled());
  form.MenuItem2->trigger();
  EXPECT_TRUE(form.isVisible());

  // With a tray: to the tray and back to the corner.
  TTrayForm tray;
  tray.show();
  emit tray.Popup->aboutToShow();
  EXPECT_TRUE(tray.MenuItem2->isEnabled());
  tray.move(5, 5);
  tray.MenuItem2->trigger();
  EXPECT_FALSE(tray.isVisible());
  EXPECT_TRUE(tray.isMinimized());
  tray.MenuItem1->trigger();
  EXPECT_TRUE(tray.isVisible());
  EXPECT_FALSE(tray.isMinimized());
  EXPECT_EQ(tray.pos(), TopRight());
  tray.move(5, 5);
  tray.MenuItem1->trigger(); // not minimized: nothing
  EXPECT_EQ(tray.pos(), QPoint(5, 5));
  // "Exit" from the tray menu while the window is in the tray ends the program.
  tray.MenuItem2->trigger();
  ASSERT_FALSE(tray.isVisible());
  QSignalSpy closed(&tray, &TMainForm::Closed);
  tray.MenuItem4->trigger();
  EXPECT_EQ(closed.count(), 1);
  EXPECT_TRUE(QFileInfo::exists(SettingsDir() + "/Orvatide.dat"));
}

TEST_F(MainFormTest, TheBalloonShowsARandomMottoOfThePeriodRuler) {
  TMainForm form;
  const int ruler = form.Clock->PlanetaryRuler();
  ASSERT_GE(ruler, 1); // the Sun rises and sets at latitude 0
  ASSERT_LE(ruler, 7);
  EXPECT_EQ(form.BalloonTitle(), "Tessavine - Quote of the time");
  const QString builtIn = form.BalloonHint();
  EXPECT_TRUE(builtIn.startsWith('"') && builtIn.contains("\" - "));
  form.TrayIcon1Click(); // no mottos: the quotation stays
  EXPECT_EQ(form.BalloonHint(), builtIn);
  form.Mottos[ruler] << "\"a\" - A"
                     << "\"b\" - B"
                     << "\"c\" - C";
  Fake.RandomResults = {2, 0};
  form.TrayIcon1Click();
  EXPECT_EQ(form.BalloonHint(), "\"c\" - C");
  form.hide(); // each showing picks one too
  form.show();
  EXPECT_EQ(form.BalloonHint(), "\"a\" - A");
  EXPECT_EQ(Fake.RandomBounds, QList<quint32>({3, 3}));
}

// A motto is plain text: where the desktop reads the balloon as markup, its
// markup characters are escaped; elsewhere it goes out unchanged.
TEST(BalloonText, AMottoShowsAsPlainText) {
  const QString motto = "\"Love <b>&</b> war > peace\" - A. N. Other";
  EXPECT_EQ(TMainForm::BalloonText(motto, false), motto);
  EXPECT_EQ(TMainForm::BalloonText(motto, true),
            "\"Love &lt;b&gt;&amp;&lt;/b&gt; war &gt; peace\" - A. N. Other");
  EXPECT_EQ(TMainForm::BalloonText("&amp;", true), "&amp;amp;");
  EXPECT_EQ(TMainForm::BalloonText("", true), "");
}

TEST_F(MainFormTest, ShowingCopiesStyleAndLanguageOfTheSetupWindow) {
  TMainForm form;
  EXPECT_EQ(form.Clock->Style(), TDTCustomPlanetaryClock::stlMidNightRoman);
  EXPECT_EQ(form.Clock->Language(), TDTCustomPlanetaryClock::clEnglish);
  TChoices choices;
  form.SetSetupChoices(&choices);
  form.show();
  EXPECT_EQ(form.Clock->Style(), TDTCustomPlanetaryClock::stlMidNight);
  EXPECT_EQ(form.Clock->Language(), TDTCustomPlanetaryClock::clGerman);
  form.hide();
  choices.Style = -1; // no selection: unchanged
  choices.Language = 5;
  form.show();
  EXPECT_EQ(form.Clock->Style(), TDTCustomPlanetaryClock::stlMidNight);
  EXPECT_EQ(form.Clock->Language(), TDTCustomPlanetaryClock::clGerman);
  form.SetSetupChoices(nullptr);
}

TEST_F(MainFormTest, ClosingSavesPlaceOffsetAlarmsMottosAndTheStartupEntry) {
  {
    TMainForm form;
    QSignalSpy closed(&form, &TMainForm::Closed);
    form.show();
    form.Clock->setProperty("Latitude", 48.5);
    form.Clock->setProperty("Longitude", -3.25);
    form.Clock->setProperty("TimeZone", -5.0);
    form.Clock->SetSunAlarm(true);
    form.Mottos[2] << MottoEntry("Wax", "Selene");
    form.MenuItem4->trigger();
    EXPECT_EQ(closed.count(), 1);
    EXPECT_FALSE(form.isVisible());
  }
  const QString settings = SettingsDir() + "/Orvatide.dat";
  EXPECT_EQ(TIniFile(settings).ReadSection("MainForm"),
            QStringList({"Clock.JupiterAlarm", "Clock.Latitude", "Clock.Longitude", "Clock.MarsAlarm",
                         "Clock.MercuryAlarm", "Clock.MoonAlarm", "Clock.SaturnAlarm", "Clock.SunAlarm",
                         "Clock.TimeZone", "Clock.VenusAlarm"}));
  EXPECT_TRUE(ReadText(settings).contains("Clock.Latitude=48.5\nClock.Longitude=-3.25\n"));
  EXPECT_TRUE(ReadText(settings).contains("Clock.SunAlarm=True\nClock.TimeZone=-5\n"));
  EXPECT_EQ(ReadText(SettingsDir() + "/Orvatide.mot"), "\"Moon\",\"Wax\",\"Selene\"\r\n");
  // The setup window's design value ticks start at log-on.
  EXPECT_TRUE(QFileInfo::exists(ConfigHome() + "/autostart/" + ProgramFileBaseName() + ".desktop"));

  TChoices unticked;
  TMainForm again;
  again.SetSetupChoices(&unticked);
  EXPECT_DOUBLE_EQ(again.Clock->property("Latitude").toDouble(), 48.5);
  EXPECT_DOUBLE_EQ(again.Clock->property("Longitude").toDouble(), -3.25);
  EXPECT_DOUBLE_EQ(again.Clock->property("TimeZone").toDouble(), -5.0);
  EXPECT_TRUE(again.Clock->SunAlarm());
  EXPECT_FALSE(again.Clock->MoonAlarm());
  EXPECT_EQ(again.Mottos[2], QStringList({MottoEntry("Wax", "Selene")}));
  again.close();
  EXPECT_FALSE(QFileInfo::exists(ConfigHome() + "/autostart/" + ProgramFileBaseName() + ".desktop"));
  EXPECT_TRUE(Fake.Errors.isEmpty());
}

// Settings written under a full-stop locale and read under a comma locale
// keep the place; the next save writes it in the user's locale and leaves
// the other lines as they were.
TEST_F(MainFormTest, ThePlaceSurvivesAChangeOfLocale) {
  const QString settings = SettingsDir() + "/Orvatide.dat";
  WriteText(settings,
            "[MainForm]\nClock.Latitude=48.850\nClock.Longitude=-2.35\nClock.TimeZone=5.5\n"
            "Clock.SunAlarm=True\n[Other]\nNote=Caf\xE9\n");
  QLocale::setDefault(QLocale(QStringLiteral("de_DE")));
  {
    TMainForm form;
    EXPECT_DOUBLE_EQ(form.Clock->property("Latitude").toDouble(), 48.85);
    EXPECT_DOUBLE_EQ(form.Clock->property("Longitude").toDouble(), -2.35);
    EXPECT_DOUBLE_EQ(form.Clock->property("TimeZone").toDouble(), 5.5);
    form.SaveProperties();
  }
  QFile f(settings);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray saved = f.readAll();
  EXPECT_TRUE(
      saved.startsWith("[MainForm]\nClock.Latitude=48.85\nClock.Longitude=-2.35\nClock.TimeZone=5.5\n"
                       "Clock.SunAlarm=True\n"))
      << saved.constData();
  EXPECT_TRUE(saved.endsWith("[Other]\nNote=Caf\xE9\n")) << saved.constData();
}

// An "Exit" that cannot save keeps the clock running with everything in
// memory: the error is shown once, the window stays and the program does
// not end; once the fault has gone, the next "Exit" saves and ends. A
// start-up entry that cannot be made is reported and holds nothing.
TEST_F(MainFormTest, AnExitThatCannotSaveKeepsTheClockUntilItCan) {
  const QString settings = SettingsDir() + "/Orvatide.dat";
  const QString store = SettingsDir() + "/Orvatide.mot";
  const QString entry = ConfigHome() + "/autostart/" + ProgramFileBaseName() + ".desktop";
  const QByteArray savedMotto = "\"Sun\",\"Shine\",\"Helios\"\r\n";
  struct Case {
    const char *name;
    QString blocker; // a file, or a folder, where the save must put something
    bool blockerIsFolder;
    const char *reported;            // within the error
    bool holds;                      // the window stays after the first "Exit"
    bool settingsFirst, mottosFirst; // written by the first "Exit"
  };
  const Case cases[] = {
      {"settings", DataHome() + "/" + ProgramFileBaseName(), false, "the settings file", true, false, false},
      {"mottos", store, true, "the motto file", true, true, false},
      {"start-up entry", ConfigHome() + "/autostart", false, "the start-up entry", false, true, true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Fake.Errors.clear();
    for (const QString &home : {DataHome(), ConfigHome()}) {
      QDir(home).removeRecursively();
      QDir().mkpath(home);
    }
    TMainForm form;
    QSignalSpy closed(&form, &TMainForm::Closed);
    form.show();
    if (c.blockerIsFolder)
      ASSERT_TRUE(QDir().mkpath(c.blocker));
    else
      WriteText(c.blocker, "in the way");
    form.Clock->setProperty("Latitude", 48.5);
    form.Mottos[1] << MottoEntry("Shine", "Helios");
    form.MenuItem4->trigger();
    ASSERT_EQ(Fake.Errors.size(), 1) << Fake.Errors.join('|').toStdString();
    EXPECT_TRUE(Fake.Errors[0].contains(c.reported)) << Fake.Errors[0].toStdString();
    EXPECT_EQ(closed.count(), c.holds ? 0 : 1);
    EXPECT_EQ(form.isVisible(), c.holds);
    EXPECT_EQ(form.TrayIcon1->isVisible(), c.holds);
    EXPECT_EQ(ReadText(settings).contains("Clock.Latitude=48.5\n"), c.settingsFirst);
    EXPECT_EQ(QFileInfo(store).isFile(), c.mottosFirst);
    if (c.holds) {
      // Nothing was lost: the place and the motto are still in memory.
      EXPECT_DOUBLE_EQ(form.Clock->property("Latitude").toDouble(), 48.5);
      EXPECT_EQ(form.Mottos[1], QStringList{MottoEntry("Shine", "Helios")});
      // Space has been freed.
      if (c.blockerIsFolder)
        ASSERT_TRUE(QDir(c.blocker).removeRecursively());
      else
        ASSERT_TRUE(QFile::remove(c.blocker));
      form.MenuItem4->trigger();
      EXPECT_EQ(closed.count(), 1);
      EXPECT_FALSE(form.isVisible());
      EXPECT_EQ(Fake.Errors.size(), 1) << Fake.Errors.join('|').toStdString();
      EXPECT_TRUE(QFileInfo::exists(entry));
    }
    EXPECT_TRUE(ReadText(settings).contains("Clock.Latitude=48.5\n")) << ReadText(settings).toStdString();
    EXPECT_EQ(ReadText(store), QString::fromLatin1(savedMotto));
  }
}

// The end of the desktop session ends the clock even when something cannot
// be saved: the session manager has it save without asking, then tells the
// program to quit, which closes the window. Nothing is shown, an "Exit" held
// before does not hold it, and what can be written still is. In the tray the
// window is not closed by the quit, and it saves all the same: the settings,
// the mottos and the start-up entry, as its close would. The end acts
// once: called again, it writes none of them again. (Each case in a process
// of its own: the quit ends every event loop of the process.)
TEST_F(MainFormTest, TheEndOfTheSessionEndsTheClockThoughItCannotSave) {
  const QString settings = SettingsDir() + "/Orvatide.dat";
  const QString store = SettingsDir() + "/Orvatide.mot";
  const QString entry = ConfigHome() + "/autostart/" + ProgramFileBaseName() + ".desktop";
  struct Case {
    const char *name;
    QString blocker; // a file, or a folder, where the save must put something
    bool blockerIsFolder;
    bool inTray;                                // sent to the tray before the end
    bool exitHeld;                              // an "Exit" before the end is held
    bool settingsSaved, mottosSaved, entryMade; // at the end
  };
  const Case cases[] = {
      {"settings", DataHome() + "/" + ProgramFileBaseName(), false, false, true, false, false, true},
      {"mottos", store, true, false, true, true, false, true},
      {"start-up entry", ConfigHome() + "/autostart", false, false, false, true, true, false},
      {"in the tray", QString(), false, true, false, true, true, true},
  };
  // A file as a save leaves it: a save writes a new file in its place.
  const auto written = [](const QString &file) {
    struct stat st {};
    if (::stat(QFile::encodeName(file).constData(), &st) != 0) return std::string("none");
    return std::to_string(st.st_ino) + "@" + std::to_string(st.st_mtim.tv_sec) + "." +
           std::to_string(st.st_mtim.tv_nsec);
  };
  const auto sessionEnds = [&](const Case &c) {
    const qsizetype errors = c.exitHeld ? 1 : 0;
    {
      TTrayForm form;
      QSignalSpy closed(&form, &TMainForm::Closed);
      form.show();
      if (c.blocker.isEmpty())
        ;
      else if (c.blockerIsFolder)
        QDir().mkpath(c.blocker);
      else
        WriteText(c.blocker, "in the way");
      form.Clock->setProperty("Latitude", 48.5);
      form.Mottos[1] << MottoEntry("Shine", "Helios");
      if (c.exitHeld) {
        form.MenuItem4->trigger();
        CHECK_IN_OWN_PROCESS(form.isVisible() && Fake.Errors.size() == 1); // the "Exit" is held
      }
      if (c.inTray) {
        form.MenuItem2->trigger();
        CHECK_IN_OWN_PROCESS(!form.isVisible()); // in the tray
      }
      form.SaveState(); // the session manager's save
      CHECK_IN_OWN_PROCESS(Fake.Errors.size() == errors);
      QEvent quit(QEvent::Quit); // and its end
      QCoreApplication::sendEvent(QCoreApplication::instance(), &quit);
      CHECK_IN_OWN_PROCESS(!form.isVisible());
      CHECK_IN_OWN_PROCESS(closed.count() == (c.inTray ? 0 : 1));
      CHECK_IN_OWN_PROCESS(Fake.Errors.size() == errors && Fake.Messages.isEmpty() &&
                           Fake.Questions.isEmpty());
      // The end once more: nothing is written again.
      const std::string settingsBefore = written(settings), storeBefore = written(store),
                        entryBefore = written(entry);
      form.EndProgram();
      CHECK_IN_OWN_PROCESS(written(settings) == settingsBefore);
      CHECK_IN_OWN_PROCESS(written(store) == storeBefore);
      CHECK_IN_OWN_PROCESS(written(entry) == entryBefore);
    }
    CHECK_IN_OWN_PROCESS(ReadText(settings).contains("Clock.Latitude=48.5\n") == c.settingsSaved);
    CHECK_IN_OWN_PROCESS(QFileInfo(store).isFile() == c.mottosSaved);
    CHECK_IN_OWN_PROCESS(QFileInfo::exists(entry) == c.entryMade);
    return 0;
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    ExpectZeroInOwnProcessWithFolders([&] { return sessionEnds(c); });
  }
}

// The end of the session while a place lookup waits, on a probe that gets
// no answer or on a map service that never replies: the lookup stops at
// once (not after the waits of 25 s), its form and the setup window close
// without a word, and the settings are saved, the place typed into the
// setup window among them, not applied. (Each case in a process of its own.)
TEST_F(MainFormTest, TheEndOfTheSessionStopsAWaitingLookup) {
  const QString settings = SettingsDir() + "/Orvatide.dat";
  const auto sessionEnds = [&](bool probeAnswers) {
    TTestServer server;
    server.RouteOthers(TReply::Hang());
    TFakeDns dns(probeAnswers ? TFakeDns::TMode::Answer : TFakeDns::TMode::Silent);
    TGeoServiceConfig config = DefaultGeoServiceConfig();
    config.BaseURL = QStringLiteral("http://127.0.0.1:%1").arg(server.Port());
    config.DnsServer = QStringLiteral("127.0.0.1");
    config.DnsPort = dns.Port();
    config.ProbeTimeoutMs = 25000;
    config.Network.TimeoutMs = 25000;
    SetDefaultGeoServiceConfig(config);
    WriteText(settings, "[Orvatide]\nMapApiKey=k\n[SetupForm]\nUpdateCheck.Checked=False\n");
    TMainForm form;
    form.show();
    form.MenuItem3->trigger();
    TSetupForm *setup = form.OwnSetupForm();
    CHECK_IN_OWN_PROCESS(setup && setup->isVisible());
    setup->Location->setText("Lisbon");
    // The session ends once the lookup waits.
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
      if (probeAnswers ? server.Requests().size() == 1 : dns.Queries().size() == 1) {
        watch.stop();
        form.SaveState();
        QEvent quit(QEvent::Quit);
        QCoreApplication::sendEvent(QCoreApplication::instance(), &quit);
      }
    });
    watch.start(10);
    QElapsedTimer clock;
    clock.start();
    setup->BitBtn2->click();
    CHECK_IN_OWN_PROCESS(clock.elapsed() <= 10000); // stopped at the end, not after its waits
    CHECK_IN_OWN_PROCESS(!form.isVisible() && !setup->isVisible());
    for (const QWidget *window : QApplication::topLevelWidgets()) CHECK_IN_OWN_PROCESS(!window->isVisible());
    CHECK_IN_OWN_PROCESS(Fake.Errors.isEmpty() && Fake.Messages.isEmpty() && Fake.Questions.isEmpty());
    const QString text = ReadText(settings);
    CHECK_IN_OWN_PROCESS(text.contains("Clock.Latitude=") && text.contains("Location.Text=Lisbon\n"));
    return 0;
  };
  for (const bool probeAnswers : {false, true}) {
    SCOPED_TRACE(probeAnswers ? "the map service is silent" : "the probe gets no answer");
    ExpectZeroInOwnProcessWithFolders([&] { return sessionEnds(probeAnswers); });
  }
}

// The end signals (SIGTERM, SIGHUP, SIGINT) are told once, from the event
// loop: a second signal gives no second Received. A signal ignored when the
// object is made (SIGHUP under nohup, SIGINT in a job started with '&')
// stays ignored, also after the object has gone; the others are caught.
TEST(EndSignals, ToldOnceAndAnIgnoredSignalStaysIgnored) {
  const auto disposition = [](int number) {
    struct sigaction current {};
    sigaction(number, nullptr, &current);
    return current.sa_handler;
  };
  // After the loop has run the notifiers of every socket ready now: a
  // sentinel's byte is seen in the same pass as the signal's.
  const auto settle = [] {
    int pair[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, pair) != 0) return false;
    bool seen = false;
    {
      QSocketNotifier sentinel(pair[0], QSocketNotifier::Read);
      QObject::connect(&sentinel, &QSocketNotifier::activated, [&] { seen = true; });
      const char byte = 1;
      if (::write(pair[1], &byte, 1) != 1) seen = false;
      seen = QTest::qWaitFor([&] { return seen; }, 10000);
    }
    ::close(pair[0]);
    ::close(pair[1]);
    return seen;
  };
  const struct {
    const char *name;
    int ignored;
    int caught[2];
  } cases[] = {{"SIGHUP ignored", SIGHUP, {SIGTERM, SIGINT}},
               {"SIGTERM ignored", SIGTERM, {SIGINT, SIGHUP}},
               {"SIGINT ignored", SIGINT, {SIGHUP, SIGTERM}}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    signal(c.ignored, SIG_IGN);
    for (const int caught : c.caught) signal(caught, SIG_DFL);
    {
      TEndSignals endSignals;
      QSignalSpy received(&endSignals, &TEndSignals::Received);
      EXPECT_EQ(disposition(c.ignored), SIG_IGN);
      // At their default the signals would end the test.
      for (const int caught : c.caught) ASSERT_NE(disposition(caught), SIG_DFL) << strsignal(caught);
      raise(c.ignored);
      ASSERT_TRUE(settle());
      EXPECT_EQ(received.count(), 0);
      raise(c.caught[0]);
      EXPECT_TRUE(received.wait(10000));
      raise(c.caught[1]);
      raise(c.caught[0]);
      raise(c.ignored);
      ASSERT_TRUE(settle());
      EXPECT_EQ(received.count(), 1);
    }
    EXPECT_EQ(disposition(c.ignored), SIG_IGN);
    for (const int caught : c.caught) {
      EXPECT_NE(disposition(caught), SIG_DFL) << strsignal(caught); // caught and dropped
      raise(caught);
    }
  }
  for (const int number : {SIGHUP, SIGTERM, SIGINT}) signal(number, SIG_DFL);
}

// Once the program ends, the desktop's boxes show nothing: notices, errors,
// questions (they count as No) and the online services' plain boxes. A box
// that did show is closed by the test, and counted. (In a process of its
// own: the end is never undone.)
TEST(ProgramEnd, NoBoxIsShownOnceTheProgramEnds) {
  ExpectZeroInOwnProcess([] {
    TProgramEnd::Begin();
    int shown = 0;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&shown] {
      for (QWidget *window : QApplication::topLevelWidgets())
        if (window->isVisible() && qobject_cast<QMessageBox *>(window)) {
          ++shown;
          window->close();
        }
    });
    closer.start(10);
    Services().ShowMessage(nullptr, "a notice");
    Services().ShowError(nullptr, "an error");
    const bool yes = Services().Question(nullptr, "a question");
    ReportError(nullptr, "a reported error");
    ShowOnlineMessage(nullptr, TOnlineMessageKind::Notice, "a lookup notice");
    ShowOnlineMessage(nullptr, TOnlineMessageKind::Error, "a lookup error");
    return shown == 0 && !yes ? 0 : 1 + shown;
  });
}

void SetOrUnset(const char *name, const char *value) {
  if (value)
    qputenv(name, QByteArray(value));
  else
    qunsetenv(name);
}

TEST(PlatformChoice, X11UnlessTheUserChoseOrThereIsNoDisplay) {
  const QByteArray platform = qgetenv("QT_QPA_PLATFORM"), display = qgetenv("DISPLAY");
  const bool hadPlatform = qEnvironmentVariableIsSet("QT_QPA_PLATFORM");
  const bool hadDisplay = qEnvironmentVariableIsSet("DISPLAY");
  struct Case {
    const char *platform, *display, *expected; // nullptr: unset
  } cases[] = {
      {nullptr, ":1", "xcb"},
      {"wayland", ":1", "wayland"},
      {nullptr, nullptr, nullptr},
      {"", ":1", "xcb"},
  };
  for (const Case &c : cases) {
    SetOrUnset("QT_QPA_PLATFORM", c.platform);
    SetOrUnset("DISPLAY", c.display);
    ChooseX11Platform();
    if (c.expected)
      EXPECT_EQ(qgetenv("QT_QPA_PLATFORM"), QByteArray(c.expected));
    else
      EXPECT_FALSE(qEnvironmentVariableIsSet("QT_QPA_PLATFORM"));
  }
  SetOrUnset("QT_QPA_PLATFORM", hadPlatform ? platform.constData() : nullptr);
  SetOrUnset("DISPLAY", hadDisplay ? display.constData() : nullptr);
  // Pictures go within the requests, unless the user chose otherwise.
  const QByteArray shm = qgetenv("QT_XCB_NO_MITSHM");
  const bool hadShm = qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM");
  SetOrUnset("QT_XCB_NO_MITSHM", nullptr);
  ChooseX11Platform();
  EXPECT_EQ(qgetenv("QT_XCB_NO_MITSHM"), QByteArray("1"));
  SetOrUnset("QT_XCB_NO_MITSHM", "");
  ChooseX11Platform();
  EXPECT_EQ(qgetenv("QT_XCB_NO_MITSHM"), QByteArray(""));
  SetOrUnset("QT_XCB_NO_MITSHM", hadShm ? shm.constData() : nullptr);
}

} // namespace
