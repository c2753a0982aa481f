#pragma once
// The setup window: a modal window of six pages ("About", "Info", "Alarms",
// "Timetable", "Setup", "Help") where the user chooses the clock's place,
// offset, face, alarms and options, looks places up, checks for a new
// version and reads the help. It writes the choices into the main window's
// clock, keeps its own controls in the settings file (section "SetupForm")
// and tells the main window the chosen face style, language and start at
// log-on (ISetupChoices).
//
// The main window makes the window at the first use of its "Setup" menu
// entry and keeps it until the program ends (its choices act from the start
// all the same: setupchoices.h). Every close
// attempt (close button, Escape, the program) first saves its persisted
// controls and is then refused while "Apply settings" is enabled; a save
// that fails keeps the window open too (its error is shown). Once the
// program ends, the window saves what it can and closes without asking.
//
// Grids: the title row of "AM" and "PP" is the horizontal header, so the
// hours are table rows 0..23 and the periods table rows 0..14. The hours'
// labels are column 0 of "AM" (a fixed-looking, read-only column), rulers
// column 1, civil starts column 2, and the hidden columns 3 and 4 hold each
// hour's start angle and period length in radians as decimal text of the
// user's locale. "PP" has the period's ruler in column 0 and its start in
// column 1.
#include "app/persistentform.h"
#include "app/setupchoices.h"
#include "app/stdcontrols.h"

#include <QPointer>
#include <QString>

#include <functional>

class QDateEdit;
class QFrame;
class QKeyEvent;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QShowEvent;
class QTabWidget;
class QTableWidget;
class QTextEdit;
class TADTimeEdit;
class TDateTimeEdit;
class TGeoSearchForm;
class TLatEdit;
class TLngEdit;
class TMainForm;
class TTimeZone;
class TWebUpgrade;

// The system's current offset from UT in days, east positive, by the clock's
// own rule (the local zone's offset at this instant).
long double SystemUtcOffset();
// The same offset as an offset text ("+05:30"); always true.
bool GetTimeZoneText(QString &OffsetText);
// Replaces where SystemUtcOffset reads the offset (tests); an empty function
// returns to the system's. Returns the previous replacement.
using TSystemOffsetSource = std::function<long double()>;
TSystemOffsetSource SetSystemOffsetSource(TSystemOffsetSource Source);

// The pictures of the "About" page and the window icon.
inline constexpr const char *LogoPicture = ":/app/Logo.png";   // 190 by 38
inline constexpr const char *IconPicture = ":/app/Icon32.png"; // 32 by 32

// The maker's web site (opened by a click on the logo or the notices).
QString MakerSiteURL();

class TSetupForm : public TPersistentForm, public ISetupChoices {
  Q_OBJECT

public:
  // Main: the main window whose clock the window sets; the window becomes
  // its setup window (choices, "Setup" menu entry, clock changes).
  explicit TSetupForm(TMainForm *Main, QWidget *parent = nullptr);
  ~TSetupForm() override;

  TMainForm *MainForm = nullptr;

  QTabWidget *PageControl1 = nullptr;
  QWidget *TabSheet1 = nullptr; // "About"
  QWidget *TabSheet4 = nullptr; // "Info"
  QWidget *TabSheet2 = nullptr; // "Alarms"
  QWidget *TabSheet5 = nullptr; // "Timetable"
  QWidget *TabSheet3 = nullptr; // "Setup"
  QWidget *TabSheet6 = nullptr; // "Help"

  // "About"
  TClickLabel *Image1 = nullptr;
  TClickLabel *Image2 = nullptr;
  TClickLabel *StaticText1 = nullptr;
  TClickLabel *VersionLabel = nullptr;
  QPushButton *BitBtn1 = nullptr;
  TClickLabel *Label21 = nullptr;
  TClickLabel *Label41 = nullptr;
  QLabel *Label22 = nullptr, *Label23 = nullptr, *Label24 = nullptr, *Label25 = nullptr;
  QLabel *Label18 = nullptr;
  QPlainTextEdit *Memo1 = nullptr;
  QPushButton *DownloadBtn = nullptr;

  // "Info"
  TDateTimeEdit *SolarDateTime = nullptr;
  TDateTimeEdit *CivilDateTime = nullptr;
  TADTimeEdit *SunriseTime = nullptr;
  TADTimeEdit *TransitTime = nullptr;
  TADTimeEdit *SunsetTime = nullptr;
  TEdit *HourRuler = nullptr;
  TEdit *PeriodRuler = nullptr;
  TEdit *MoonAge = nullptr;
  TEdit *PhaseVal = nullptr;
  TEdit *Lucky = nullptr;
  QLabel *Label36 = nullptr;

  // "Alarms"
  QLabel *Label26 = nullptr;
  TCheckBox *SaturnBox = nullptr, *JupiterBox = nullptr, *MarsBox = nullptr, *SunBox = nullptr,
            *VenusBox = nullptr, *MercuryBox = nullptr, *MoonBox = nullptr;
  QLabel *Label29 = nullptr;
  TComboBox *SoundsBox = nullptr;
  QPushButton *SoundBtn = nullptr;
  int SoundBtnTag = 0; // 0 idle, 1 the test sound plays

  // "Timetable"
  QLabel *Label38 = nullptr;
  QDateEdit *DateEdit1 = nullptr;
  QFrame *Panel1 = nullptr, *Panel2 = nullptr;
  QLabel *Label39 = nullptr, *Label40 = nullptr, *Label32 = nullptr, *Label37 = nullptr;
  QTableWidget *PP = nullptr;
  QTableWidget *AM = nullptr;

  // "Setup"
  QLabel *Label1 = nullptr;
  TEdit *Location = nullptr;
  QPushButton *BitBtn2 = nullptr;
  QLabel *Label2 = nullptr;
  TLatEdit *Latitude = nullptr;
  QLabel *Label3 = nullptr;
  TLngEdit *Longitude = nullptr;
  QLabel *Label6 = nullptr;
  TDateTimeEdit *DateTimeEdit1 = nullptr;
  QLabel *Label4 = nullptr;
  TTimeZone *LocationTZ = nullptr;
  QLabel *Label5 = nullptr;
  TTimeZone *SystemTZ = nullptr;
  QLabel *Label9 = nullptr;
  QLabel *Label8 = nullptr;
  TComboBox *ClockStyle = nullptr;
  QLabel *Label7 = nullptr;
  TComboBox *FaceLanguage = nullptr;
  TCheckBox *StartupCheck = nullptr;
  TCheckBox *UpdateCheck = nullptr;
  QPushButton *ApplyBtn = nullptr;

  // "Help"
  QTextEdit *RichMemo1 = nullptr;

  // The update check; lives as long as the window.
  TWebUpgrade *WebUpgrade = nullptr;

  // The timetable's date and its weekday (1 = Sunday), of the last fill.
  quint16 Year = 0, Month = 0, Day = 0;
  qint32 WeekDay = 0;

  // Makes the lookup form for each lookup (the window owns and frees it).
  // None is made while the program's map-service settings have no API key:
  // the Lookup button then only says where the key goes (NoMapKeyMessage).
  using TGeoSearchFactory = std::function<TGeoSearchForm *(QWidget *Owner)>;
  // Empty: the real lookup form with the program's map-service settings.
  void SetGeoSearchFactory(TGeoSearchFactory Factory);

  // Shows the window, modal to the whole program, centred on the desktop.
  void ShowModal();

  // ISetupChoices
  int ClockStyleIndex() const override;
  int FaceLanguageIndex() const override;
  bool StartupChecked() const override;
  bool HasSetupWindow() const override { return true; }
  void ShowSetup() override { ShowModal(); }

  // Handlers (each raised by the control its name says; errors are shown
  // by the caller's guard).
  void FormShow();
  void PageControl1Change();
  void LocationChange();
  void LocationClick();
  void ApplyBtnClick();
  void BitBtn2Click();
  void BitBtn1Click();
  void WebUpgradeGetURL(QObject *Sender, const QString &CurrentVersion, const QString &DownloadURL,
                        const QString &MD5Str, bool NewVersion);
  void WebUpgradeFailure(QObject *Sender);
  void SoundBtnClick();
  void Image1Click();
  void DownloadBtnClick();

  // The "Info" page and the timetable (setupform_info.cpp).
  void ClockChange();
  void FillTimetable();
  void FillPeriods();
  void DateEdit1AcceptDate();

  // The texts the window shows.
  static QString CloseRefusedMessage();
  static QString OffsetsQuestion();
  static QString NoMapKeyMessage(const QString &SettingsFile);
  static QString NewVersionQuestion(const QString &CurrentVersion, const QString &DownloadURL);
  static QString VersionAvailableCaption(const QString &CurrentVersion);
  static QString LatestVersionCaption();
  static QString CheckingCaption();
  static QString UpgradeFailedMessage();
  static QString LookForVersionCaption();

  // The program is ending once the main window has closed or the program's
  // end has begun: the window then shows no further results and closes
  // without asking.
  bool ProgramEnding() const override;

protected:
  bool FormCloseQuery() override;
  void showEvent(QShowEvent *event) override;
  void keyPressEvent(QKeyEvent *event) override;
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  void FormCreate();
  void CreateAboutPage();
  void CreateInfoPage();
  void CreateAlarmsPage();
  void CreateTimetablePage();
  void CreateSetupPage();
  void CreateHelpPage();
  void ConnectHandlers();

  TGeoSearchFactory FGeoSearchFactory;
  QPointer<TMainForm> FMain; // MainForm, for as long as it lives
  bool FProgramEnding = false;
};
