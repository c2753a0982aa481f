#include "app/mainform.h"

#include "app/autostart.h"
#include "app/mottodownload.h"
#include "app/onlineservices.h"
#include "app/services.h"
#include "app/setupform.h"
#include "online/inifile.h"
#include "online/programend.h"

#include "clock/clockpixels.h"

#include <QAction>
#include <QApplication>
#include <QBitmap>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QMenu>
#include <QMouseEvent>
#include <QPixmap>
#include <QRegion>
#include <QScreen>
#include <QShowEvent>
#include <QSystemTrayIcon>
#include <QWindow>

#include <cstdlib>
#include <functional>
#include <utility>

namespace {

const QString PlanetShape = QStringLiteral(":/app/Planet.bmp");
const QString IconFile = QStringLiteral(":/app/orvatide.png");

// Shown in the balloon until a motto takes its place.
const QString BuiltInQuotation = QStringLiteral(
    "\"To see a World in a Grain of Sand, And a Heaven in a Wild Flower, Hold Infinity in the palm of your "
    "hand, And Eternity in an hour.\" - William Blake");

// Qt's tray talks D-Bus (StatusNotifierItem, balloons as desktop
// notifications) when a StatusNotifier host is registered; notification
// servers with "body-markup" then read the balloon's text as markup. Asked
// once, at the first balloon, as Qt decides its tray once.
bool DesktopNotificationsReadMarkup() {
  static const bool markup = [] {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return false;
    constexpr int timeoutMs = 1000;
    QDBusMessage host = QDBusMessage::createMethodCall(
        QStringLiteral("org.kde.StatusNotifierWatcher"), QStringLiteral("/StatusNotifierWatcher"),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    host << QStringLiteral("org.kde.StatusNotifierWatcher")
         << QStringLiteral("IsStatusNotifierHostRegistered");
    const QDBusMessage hostReply = bus.call(host, QDBus::Block, timeoutMs);
    if (hostReply.type() != QDBusMessage::ReplyMessage || hostReply.arguments().isEmpty() ||
        !qvariant_cast<QDBusVariant>(hostReply.arguments().constFirst()).variant().toBool())
      return false;
    const QDBusMessage caps = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("/org/freedesktop/Notifications"),
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("GetCapabilities"));
    const QDBusMessage capsReply = bus.call(caps, QDBus::Block, timeoutMs);
    return capsReply.type() == QDBusMessage::ReplyMessage && !capsReply.arguments().isEmpty() &&
           capsReply.arguments().constFirst().toStringList().contains(QStringLiteral("body-markup"));
  }();
  return markup;
}

// Sees every event of the program (it filters the application object) and
// tells of the one that asks the application to quit.
class TQuitWatch final : public QObject {
public:
  TQuitWatch(QObject *parent, std::function<void()> OnQuit) : QObject(parent), FOnQuit(std::move(OnQuit)) {}
  bool eventFilter(QObject *watched, QEvent *event) override {
    if (event->type() == QEvent::Quit && watched == QCoreApplication::instance()) FOnQuit();
    return false;
  }

private:
  std::function<void()> FOnQuit;
};

} // namespace

QStringList KeptFileNames() {
  return {SettingsFileName(), MottoStoreFileName(), DownloadedMottoFileName(), VersionFileName(),
          AutostartEntryPath()};
}

TMainForm::TMainForm(QWidget *parent)
    : TPersistentForm(QStringLiteral("MainForm"), parent,
                      Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      FChoices(&FStoredChoices),
      FBalloonTitle(QStringLiteral("Tessavine - Quote of the time")),
      FBalloonHint(BuiltInQuotation) {
  setWindowTitle(QStringLiteral("Tessavine - Karnefel"));
  const QIcon icon{QPixmap::fromImage(orvatide::ReadPicture(IconFile, "PNG"))};
  setWindowIcon(icon);
  setFixedSize(300, 300);
  SetAlphaBlendValue(80);

  Clock = new TDTPlanetaryClock(this);
  Clock->setObjectName(QStringLiteral("Clock"));
  Clock->setGeometry(0, 0, 300, 300);
  Clock->setCursor(Qt::DragMoveCursor);
  Clock->setMouseTracking(true);
  Clock->installEventFilter(this);
  Clock->SetEnabled(true);
  connect(Clock, &TDTCustomPlanetaryClock::OnChange, this, [this] { emit ClockChanged(); });

  Popup = new QMenu(this);
  Popup->setObjectName(QStringLiteral("Popup"));
  MenuItem1 = Popup->addAction(QStringLiteral("Show"));
  MenuItem2 = Popup->addAction(QStringLiteral("Send to System Tray"));
  MenuItem5 = Popup->addSeparator();
  MenuItem3 = Popup->addAction(QStringLiteral("Setup"));
  MenuItem4 = Popup->addAction(QStringLiteral("Exit"));
  MenuItem1->setObjectName(QStringLiteral("MenuItem1"));
  MenuItem2->setObjectName(QStringLiteral("MenuItem2"));
  MenuItem5->setObjectName(QStringLiteral("MenuItem5"));
  MenuItem3->setObjectName(QStringLiteral("MenuItem3"));
  MenuItem4->setObjectName(QStringLiteral("MenuItem4"));
  connect(MenuItem1, &QAction::triggered, this, [this] { Guarded(this, [this] { MenuItem1Click(); }); });
  connect(MenuItem2, &QAction::triggered, this, [this] { Guarded(this, [this] { MenuItem2Click(); }); });
  connect(MenuItem3, &QAction::triggered, this, [this] { Guarded(this, [this] { MenuItem3Click(); }); });
  connect(MenuItem4, &QAction::triggered, this, [this] { Guarded(this, [this] { MenuItem4Click(); }); });
  connect(Popup, &QMenu::aboutToShow, this, [this] { UpdateMenu(); });

  TrayIcon1 = new QSystemTrayIcon(icon, this);
  TrayIcon1->setObjectName(QStringLiteral("TrayIcon1"));
  TrayIcon1->setToolTip(QStringLiteral("Tessavine - Orvatide"));
  TrayIcon1->setContextMenu(Popup);
  connect(TrayIcon1, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
    if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
      Guarded(this, [this] { TrayIcon1Click(); });
  });
  TrayIcon1->show();

  // Each registration restores what was saved so far.
  for (const char *pattern :
       {"TDTPlanetaryClock.Latitude", "TDTPlanetaryClock.Longitude", "TDTPlanetaryClock.TimeZone",
        "TDTPlanetaryClock.SaturnAlarm", "TDTPlanetaryClock.JupiterAlarm", "TDTPlanetaryClock.MarsAlarm",
        "TDTPlanetaryClock.SunAlarm", "TDTPlanetaryClock.VenusAlarm", "TDTPlanetaryClock.MercuryAlarm",
        "TDTPlanetaryClock.MoonAlarm"})
    AddPersistentProperty(QString::fromLatin1(pattern));
  Guarded(this, [this] { LoadMottos(); });

  // The end of the desktop session comes as a Quit event to the
  // application (after the session manager's save): the program ends as at
  // an end signal. After "Exit" the window has closed, and Qt's own quit
  // follows.
  if (QCoreApplication *app = QCoreApplication::instance())
    app->installEventFilter(new TQuitWatch(this, [this] {
      if (!FClosed) EndProgram();
    }));
}

TMainForm::~TMainForm() {
  // The setup window goes first: it hands the choices back as it goes.
  FSetupForm.reset();
  if (Clock) Clock->removeEventFilter(this);
}

void TMainForm::SetSetupChoices(ISetupChoices *Choices) { FChoices = Choices ? Choices : &FStoredChoices; }

void TMainForm::RestoreSetupChoices() {
  try {
    FStoredChoices.Values = ReadSetupChoices(TIniFile(IniFileName()));
  } catch (const std::exception &) {
    return;
  }
  // A box restored ticked differs from its design value and raises its
  // handler; an unticked one leaves the flag as restored here.
  using TSetter = void (TDTCustomPlanetaryClock::*)(bool);
  const TSetter setters[] = {
      &TDTCustomPlanetaryClock::SetSaturnAlarm, &TDTCustomPlanetaryClock::SetJupiterAlarm,
      &TDTCustomPlanetaryClock::SetMarsAlarm,   &TDTCustomPlanetaryClock::SetSunAlarm,
      &TDTCustomPlanetaryClock::SetVenusAlarm,  &TDTCustomPlanetaryClock::SetMercuryAlarm,
      &TDTCustomPlanetaryClock::SetMoonAlarm};
  for (std::size_t i = 0; i < std::size(setters); ++i)
    if (FStoredChoices.Values.AlarmBoxes[i]) (Clock->*setters[i])(true);
}

ISetupChoices &TMainForm::SetupChoices() const { return *FChoices; }

void TMainForm::LoadMottos() { Mottos.Load(MottoStoreFileName()); }

void TMainForm::SaveMottos() { Mottos.Save(MottoStoreFileName()); }

void TMainForm::ApplyStartupShortcut() {
  ApplyStartupRule(SetupChoices().StartupChecked(), AutostartEntryPath(),
                   QCoreApplication::applicationFilePath());
}

void TMainForm::SaveState() noexcept {
  Quietly([this] { SaveProperties(); });
  Quietly([this] { SaveMottos(); });
  Quietly([this] { ApplyStartupShortcut(); });
}

void TMainForm::EndProgram() noexcept {
  if (TProgramEnd::Begun()) return;
  TProgramEnd::Begin();
  // The windows shown close, each saving its own settings without a word:
  // this window, the setup window (unapplied changes hold nothing now), the
  // place lookup and any message box.
  Quietly([] { QApplication::closeAllWindows(); });
  SaveWhatNoCloseSaved();
  // Every event loop returns, the nested ones of a lookup or a message box
  // too, and the program's own ends with status 0.
  QCoreApplication::exit(0);
}

void TMainForm::SaveWhatNoCloseSaved() noexcept {
  // Every window that closed saved its own settings. This window has not
  // closed when it was in the tray (closeAllWindows passes hidden windows
  // by): what its close would have saved, it saves now. Once it has closed,
  // it has saved, and saves nothing twice.
  if (!FClosed) SaveState();
}

// ------------------------------------------------------------ showing

int TMainForm::AlphaBlendAt(int X, int Y) {
  const long dx = std::labs(long(X) - 150);
  const long dy = std::labs(long(Y) - 150);
  return dx * dx + dy * dy <= 14400 ? 255 : 80;
}

void TMainForm::SetAlphaBlendValue(int Value) {
  if (Value == FAlphaBlendValue && windowOpacity() == Value / 255.0) return;
  FAlphaBlendValue = Value;
  setWindowOpacity(Value / 255.0);
}

QPoint TMainForm::TopRightPosition() const {
  const QScreen *screen = QGuiApplication::primaryScreen();
  if (!screen) return pos();
  const QRect g = screen->geometry();
  return QPoint(g.x() + g.width() - width(), g.y());
}

QRegion TMainForm::PlanetRegion() {
  const QImage image = orvatide::ReadPicture(PlanetShape, "BMP");
  if (image.isNull()) throw std::runtime_error("The window shape \"Planet\" is missing.");
  // Black, the colour of the bottom-left pixel, is transparent. In the mask
  // image the matching pixels get the bitmap's background colour (white),
  // every other pixel its foreground (black), which is what the region keeps.
  const QRgb transparent = image.pixel(0, image.height() - 1);
  return QRegion(QBitmap::fromImage(image.createMaskFromColor(transparent, Qt::MaskInColor)));
}

void TMainForm::ApplyShape() {
  const QRegion shape = PlanetRegion();
  // The shape goes to the window only: a widget mask would also clip every
  // paint to its many rectangles, which makes each repaint of the clock
  // far dearer.
  if (!windowHandle()) create();
  windowHandle()->setMask(shape);
}

void TMainForm::ChooseBalloonMotto() {
  const QString motto =
      Mottos.Pick(Clock->PlanetaryRuler(), [](quint32 bound) { return Services().Random(bound); });
  if (!motto.isNull()) FBalloonHint = motto;
}

void TMainForm::CopySetupChoices() {
  const int style = SetupChoices().ClockStyleIndex();
  if (style >= TDTCustomPlanetaryClock::stlMidNight && style <= TDTCustomPlanetaryClock::stlSunriseRoman)
    Clock->SetStyle(static_cast<TClockStyle>(style));
  const int language = SetupChoices().FaceLanguageIndex();
  if (language >= TDTCustomPlanetaryClock::clLatin && language <= TDTCustomPlanetaryClock::clSpanish)
    Clock->SetLanguage(static_cast<TClockLanguage>(language));
}

void TMainForm::FormShow() {
  Guarded(this, [this] { ApplyShape(); });
  move(TopRightPosition());
  ChooseBalloonMotto();
  CopySetupChoices();
}

void TMainForm::showEvent(QShowEvent *event) {
  TPersistentForm::showEvent(event);
  // Only when the program shows the window, not when the desktop maps it again.
  if (!event->spontaneous()) Guarded(this, [this] { FormShow(); });
}

// -------------------------------------------------------------- mouse

bool TMainForm::eventFilter(QObject *watched, QEvent *event) {
  if (watched != Clock) return TPersistentForm::eventFilter(watched, event);
  switch (event->type()) {
    case QEvent::MouseButtonPress: {
      const auto *e = static_cast<QMouseEvent *>(event);
      if (e->button() == Qt::LeftButton) {
        MouseIsDown = true;
        Down = e->position().toPoint();
      }
      break;
    }
    case QEvent::MouseMove: {
      const auto *e = static_cast<QMouseEvent *>(event);
      const QPoint p = e->position().toPoint();
      if (MouseIsDown) move(pos() + p - Down);
      SetAlphaBlendValue(AlphaBlendAt(p.x(), p.y()));
      break;
    }
    case QEvent::MouseButtonRelease:
      MouseIsDown = false;
      break;
    case QEvent::ContextMenu: {
      const auto *e = static_cast<QContextMenuEvent *>(event);
      Popup->popup(e->globalPos());
      return true;
    }
    default:
      break;
  }
  return false;
}

void TMainForm::contextMenuEvent(QContextMenuEvent *event) {
  Popup->popup(event->globalPos());
  event->accept();
}

// --------------------------------------------------------------- menu

bool TMainForm::TrayAvailable() const {
  return QSystemTrayIcon::isSystemTrayAvailable() && TrayIcon1 && TrayIcon1->isVisible();
}

bool TMainForm::BalloonReadsMarkup() const { return DesktopNotificationsReadMarkup(); }

QString TMainForm::BalloonText(const QString &Text, bool ReadsMarkup) {
  if (!ReadsMarkup) return Text;
  QString escaped;
  escaped.reserve(Text.size());
  for (const QChar c : Text) {
    if (c == QLatin1Char('&'))
      escaped += QLatin1String("&amp;");
    else if (c == QLatin1Char('<'))
      escaped += QLatin1String("&lt;");
    else if (c == QLatin1Char('>'))
      escaped += QLatin1String("&gt;");
    else
      escaped += c;
  }
  return escaped;
}

void TMainForm::UpdateMenu() { MenuItem2->setEnabled(TrayAvailable()); }

void TMainForm::MenuItem1Click() {
  if (isMinimized() || !isVisible()) {
    setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
  }
}

void TMainForm::MenuItem2Click() {
  // Without a tray the window could not be brought back.
  if (!TrayAvailable()) return;
  setWindowState(windowState() | Qt::WindowMinimized);
  hide();
}

void TMainForm::MenuItem3Click() {
  if (!SetupChoices().HasSetupWindow()) {
    // Made at the first use: most users open it seldom, and it has a
    // hundred-odd controls. The place lookup takes the map key the
    // settings file holds now.
    LoadMapApiKey();
    FSetupForm = std::make_unique<TSetupForm>(this);
  }
  SetupChoices().ShowSetup();
}

void TMainForm::MenuItem4Click() { close(); }

void TMainForm::TrayIcon1Click() {
  MenuItem1Click();
  ChooseBalloonMotto();
  // The title of a desktop notification is always plain text; its body may not be.
  TrayIcon1->showMessage(FBalloonTitle, BalloonText(FBalloonHint, BalloonReadsMarkup()),
                         QSystemTrayIcon::Information, 6000);
}

// -------------------------------------------------------------- close

void TMainForm::FormClose() {
  if (ProgramEnding()) {
    Quietly([this] { SaveMottos(); });
    Quietly([this] { ApplyStartupShortcut(); });
    return;
  }
  // Mottos that cannot be written end the close request, as settings do:
  // the clock runs on with them in memory, and a later "Exit" saves them.
  SaveMottos();
  // An entry that cannot be made is reported; the clock ends all the same.
  Guarded(this, [this] { ApplyStartupShortcut(); });
}

void TMainForm::closeEvent(QCloseEvent *event) {
  TPersistentForm::closeEvent(event);
  if (event->isAccepted()) {
    FClosed = true;
    if (TrayIcon1) TrayIcon1->hide();
    emit Closed();
  }
}
