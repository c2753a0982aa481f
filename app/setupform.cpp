/*
 * Builds and runs the setup window: six tab pages for information, alarms, timetable, place and
 * clock settings, and help. The constructor first creates the pages, then wraps every widget
 * signal in Guarded through ConnectHandlers, and only then calls FormCreate, which registers the
 * persistent properties so that saved values are restored. While the window exists, the main form
 * reads its style, language and startup choices from it instead of from stored values. The enabled
 * state of the Apply button records unsaved edits and is what FormCloseQuery tests before allowing
 * a close. Update checks run through TWebUpgrade, whose answer and failure signals arrive at
 * WebUpgradeGetURL and WebUpgradeFailure.
 */
#include "app/setupform.h"

#include "app/autostart.h"
#include "app/helptext.h"
#include "app/mainform.h"
#include "app/mottodownload.h"
#include "app/rtfreader.h"
#include "app/services.h"
#include "app/soundplayer.h"
#include "clock/astro/angles.h"
#include "clock/astro/sun.h"
#include "clock/clockpixels.h"
#include "clock/dtplanetaryclock.h"
#include "controls/datetimeedit.h"
#include "controls/formats/angleformats.h"
#include "controls/formats/timeformats.h"
#include "controls/latlngedit.h"
#include "controls/timezoneedit.h"
#include "online/geosearchform.h"
#include "online/quotedtext.h"
#include "online/versioninfo.h"
#include "online/webhost.h"
#include "online/webupgrade.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QDateEdit>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QKeyEvent>
#include <QLocale>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextEdit>
#include <QUrl>
#include <QVBoxLayout>

#include <utility>

// ------------------------------------------------------ system offset

namespace {

// A function-local static is built on first use, so it never depends on the order of static
// initialisation. It starts out empty.
TSystemOffsetSource &OffsetSource() {
  static TSystemOffsetSource source;
  return source;
}

} // namespace

long double SystemUtcOffset() {
  const TSystemOffsetSource &source = OffsetSource();
  // When no source has been installed, the clock's own local offset is used.
  return source ? source() : DTPlanetaryClock::LocalUtcOffset();
}

bool GetTimeZoneText(QString &OffsetText) {
  // The offset is multiplied by TwoPi to give the angle that RadToOffsetText formats, so an offset
  // of 1/24 becomes 2π/24.
  const long double angle = SystemUtcOffset() * DTPlanetaryClock::TwoPi;
  OffsetText = QString::fromStdString(TimeFormats::RadToOffsetText(angle));
  // Returns true on every path, so callers that test the result always go on to set the text.
  return true;
}

TSystemOffsetSource SetSystemOffsetSource(TSystemOffsetSource Source) {
  // std::exchange installs the new source and returns the old one, so a caller can put it back
  // later. Passing an empty source brings back the clock's default.
  return std::exchange(OffsetSource(), std::move(Source));
}

// The site address is the web host followed by a trailing slash.
QString MakerSiteURL() { return WebHost() + QLatin1Char('/'); }

// -------------------------------------------------------------- texts

QString TSetupForm::CloseRefusedMessage() {
  // Message texts break lines with CR LF; the message box helper turns these into LF before
  // showing them.
  return QStringLiteral("Please click on \"Apply Settings\"\r\nto close this window.");
}

QString TSetupForm::OffsetsQuestion() {
  return QStringLiteral("Time Zone Offsets discrepancy.\r\nSave settings anyway?");
}

QString TSetupForm::NoMapKeyMessage(const QString &SettingsFile) {
  return QStringLiteral(
             "The place lookup needs a map API key of your own, and the settings file has none. While the "
             "clock is not running, add a section [Orvatide] with the line MapApiKey=YOUR-KEY to %1.")
      .arg(QDir::toNativeSeparators(SettingsFile));
}

// The version and the address are the version file's: they are quoted.
QString TSetupForm::NewVersionQuestion(const QString &CurrentVersion, const QString &DownloadURL) {
  return QStringLiteral("A new version (") + QuoteOutsideText(CurrentVersion) +
         QStringLiteral(") of this program\r\n") + QStringLiteral("is avaliable at: \r\n\r\n") +
         QuoteOutsideText(DownloadURL) + QStringLiteral("\r\n\r\n") +
         QStringLiteral("Do you wan't to download it?");
}

QString TSetupForm::VersionAvailableCaption(const QString &CurrentVersion) {
  return QStringLiteral("Version ") + QuoteOutsideText(CurrentVersion) +
         QStringLiteral(" is available for download.");
}

QString TSetupForm::LatestVersionCaption() {
  return QStringLiteral("You have the latest version. Click here later to check again.");
}

QString TSetupForm::CheckingCaption() { return QStringLiteral("Checking for updates..."); }

QString TSetupForm::UpgradeFailedMessage() {
  return QStringLiteral(
      "Upgrade information was not available.\r\nPlease check your internet connection\r\nand try again "
      "later.");
}

QString TSetupForm::LookForVersionCaption() {
  return QStringLiteral("Click here to look for the latest version online.");
}

// ------------------------------------------------------------- helpers

namespace {

// Captions are written with the line breaks of message texts; a label
// breaks its lines at "\n".
QString Caption(const char *text) {
  // For example, "Shows\r\nfor" becomes "Shows\nfor", so a label shows two lines rather than a
  // stray CR.
  QString s = QString::fromUtf8(text);
  s.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  return s;
}

template <class W>
W *Named(W *widget, const char *name) {
  // Object names double as the first part of the settings keys, the same names ReadSetupChoices
  // looks up. Renaming a control therefore loses its stored value.
  widget->setObjectName(QString::fromLatin1(name));
  return widget;
}

// Read-only fields and memos have the background of info tips.
void InfoColours(QWidget *w) {
  QPalette p = w->palette();
  // Base is the field background and Text the typed text; both take the tool-tip colours so that
  // read-only fields look different from editable ones.
  p.setColor(QPalette::Base, p.color(QPalette::ToolTipBase));
  p.setColor(QPalette::Text, p.color(QPalette::ToolTipText));
  w->setPalette(p);
}

void TextColour(QWidget *w, const QColor &colour) {
  QPalette p = w->palette();
  p.setColor(QPalette::WindowText, colour);
  w->setPalette(p);
}

const QColor Grey(0x80, 0x80, 0x80);
const QColor Maroon(0x80, 0x00, 0x00);

// The user's date separator, from the locale's short date format.
QString DateSeparator() {
  const QString format = QLocale().dateFormat(QLocale::ShortFormat);
  // The first of "/", "-" or "." in the locale's short date format is used: "dd.MM.yyyy" gives
  // ".". A format with none of the three falls back to "/".
  for (const QChar c : format)
    if (c == QLatin1Char('/') || c == QLatin1Char('-') || c == QLatin1Char('.')) return QString(c);
  return QStringLiteral("/");
}

// Shows the hourglass until it goes out of scope, whatever happens meanwhile.
struct TBusyCursor {
  // Paired with restoreOverrideCursor in the destructor, so an exception or an early return still
  // brings the normal cursor back. Copying is deleted so the restore runs once for each set.
  TBusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~TBusyCursor() { QApplication::restoreOverrideCursor(); }
  TBusyCursor(const TBusyCursor &) = delete;
  TBusyCursor &operator=(const TBusyCursor &) = delete;
};

// A grid of the timetable: whole rows selected, nothing typed, the title
// row as header, fixed row height, alternate rows in the info-tip colour.
QTableWidget *MakeGrid(QWidget *parent, const char *name, int rows, const QStringList &titles) {
  // The grid has one column per title, and its rows are filled with items further down.
  auto *grid = Named(new QTableWidget(rows, int(titles.size()), parent), name);
  grid->setHorizontalHeaderLabels(titles);
  grid->verticalHeader()->hide();
  grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  grid->verticalHeader()->setMinimumSectionSize(20);
  // Every row is exactly 20 pixels high; the fixed size computed in CreateTimetablePage relies on
  // this, as 20 × rowCount.
  grid->verticalHeader()->setDefaultSectionSize(20);
  grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  grid->horizontalHeader()->setHighlightSections(false);
  grid->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid->setSelectionMode(QAbstractItemView::SingleSelection);
  grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid->setShowGrid(true);
  grid->setWordWrap(false);
  grid->setAlternatingRowColors(true);
  grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // No scroll bars: the grid is sized to show all its rows and columns at once.
  grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  grid->setTabKeyNavigation(false);
  QPalette p = grid->palette();
  p.setColor(QPalette::AlternateBase, p.color(QPalette::ToolTipBase));
  grid->setPalette(p);
  // Every cell receives an item here, so later code such as AM->item(r, 0)->setText can call
  // item() without first checking for null.
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < grid->columnCount(); ++c) {
      auto *item = new QTableWidgetItem;
      if (c == 0) {
        // The fixed column: looks like the title row and is not selected.
        item->setFlags(Qt::ItemIsEnabled);
        item->setBackground(p.color(QPalette::Button));
        item->setForeground(p.color(QPalette::ButtonText));
      } else {
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        item->setTextAlignment(Qt::AlignCenter);
      }
      grid->setItem(r, c, item);
    }
  return grid;
}

QLabel *MakeLabel(QWidget *parent, const char *name, const QString &text) {
  return Named(new QLabel(text, parent), name);
}

} // namespace

// ------------------------------------------------------------ creation

TSetupForm::TSetupForm(TMainForm *Main, QWidget *parent)
    : TPersistentForm(QStringLiteral("SetupForm"), parent,
                      Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      MainForm(Main),
      FMain(Main) {
  setWindowTitle(QStringLiteral("Tessavine - Quillane Setup"));
  // The same icon picture is also shown on the About page.
  setWindowIcon(QIcon(QPixmap::fromImage(orvatide::ReadPicture(QString::fromLatin1(IconPicture), "PNG"))));
  setWindowModality(Qt::ApplicationModal);
  // Fixed at 502 × 551, matching the fixed-size dialog hint given to the base window.
  setFixedSize(502, 551);

  auto *outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  PageControl1 = Named(new QTabWidget(this), "PageControl1");
  outer->addWidget(PageControl1);
  TabSheet1 = Named(new QWidget, "TabSheet1");
  TabSheet4 = Named(new QWidget, "TabSheet4");
  TabSheet2 = Named(new QWidget, "TabSheet2");
  TabSheet5 = Named(new QWidget, "TabSheet5");
  TabSheet3 = Named(new QWidget, "TabSheet3");
  TabSheet6 = Named(new QWidget, "TabSheet6");
  // The order of these tabs sets the indexes the other methods use: 0 About, 1 Info, 2 Alarms, 3
  // Timetable, 4 Setup, 5 Help.
  PageControl1->addTab(TabSheet1, QStringLiteral("About"));
  PageControl1->addTab(TabSheet4, QStringLiteral("Info"));
  PageControl1->addTab(TabSheet2, QStringLiteral("Alarms"));
  PageControl1->addTab(TabSheet5, QStringLiteral("Timetable"));
  PageControl1->addTab(TabSheet3, QStringLiteral("Setup"));
  PageControl1->addTab(TabSheet6, QStringLiteral("Help"));

  // The pages must exist before ConnectHandlers and FormCreate, because both use their widgets
  // directly.
  CreateAboutPage();
  CreateInfoPage();
  CreateAlarmsPage();
  CreateTimetablePage();
  CreateSetupPage();
  CreateHelpPage();

  WebUpgrade = Named(new TWebUpgrade(this), "WebUpgrade");
  // The update checker receives the address of the version file; the check itself starts only in
  // BitBtn1Click.
  WebUpgrade->setURLCurrVerFile(VersionFileURL());

  // "Setup" is the page of the first showing; later showings keep the last one.
  PageControl1->setCurrentIndex(4);

  // Handlers are connected before FormCreate restores the saved values, so the restore's changes
  // do reach them. LocationChange ignores them while Loading() is true, and restored alarm boxes
  // that change state write their flags into the clock.
  ConnectHandlers();
  FormCreate();

  if (MainForm) {
    // From here on, the main form reads its choices from this window's controls; the destructor
    // undoes this.
    MainForm->SetSetupChoices(this);
    connect(MainForm, &TMainForm::ClockChanged, this, [this] { Guarded(this, [this] { ClockChange(); }); });
    // Once the main form has closed, FProgramEnding makes close queries and late update replies
    // return without asking the user anything.
    connect(MainForm, &TMainForm::Closed, this, [this] { FProgramEnding = true; });
  }
}

TSetupForm::~TSetupForm() {
  // WebUpgrade is a child and is deleted after this destructor body. Disconnecting first keeps a
  // late answer or failure from reaching a window that is half destroyed.
  WebUpgrade->disconnect(this);
  // A non-zero SoundBtnTag means SoundBtnClick started a looping sound that is still playing.
  if (SoundBtnTag != 0) SoundPlayer().Stop();
  // The registration is cleared only if the main form still points at this window, so another
  // registered source is left alone.
  if (FMain && &FMain->SetupChoices() == static_cast<ISetupChoices *>(this)) FMain->SetSetupChoices(nullptr);
}

void TSetupForm::CreateAboutPage() {
  QWidget *page = TabSheet1;
  auto *layout = new QVBoxLayout(page);
  layout->setSpacing(4);
  layout->setContentsMargins(9, 8, 9, 8);

  Image1 = Named(new TClickLabel(page), "Image1");
  Image1->setPixmap(QPixmap::fromImage(orvatide::ReadPicture(QString::fromLatin1(LogoPicture), "PNG")));
  Image1->setFixedSize(190, 38);
  Image2 = Named(new TClickLabel(page), "Image2");
  Image2->setPixmap(QPixmap::fromImage(orvatide::ReadPicture(QString::fromLatin1(IconPicture), "PNG")));
  Image2->setFixedSize(32, 32);
  StaticText1 =
      Named(new TClickLabel(QStringLiteral("Quillane Planetary Hours Clock - (C) 2026 Tessavine"), page),
            "StaticText1");
  VersionLabel = Named(new TClickLabel(QStringLiteral("Version 1.5.0.0"), page), "VersionLabel");
  BitBtn1 = Named(new QPushButton(QStringLiteral("Click here to look for the latest version online"), page),
                  "BitBtn1");
  BitBtn1->setFixedSize(432, 30);
  Label21 = Named(
      new TClickLabel(QStringLiteral("Quillane is a sundial simulator: it gives you both the civil time "
                                     "of your clock and the true apparent time of the place where you "
                                     "are.\n\nLet the natural hours of the Sun, not only the hours of "
                                     "the clock, set the rhythm of your days."),
                      page),
      "Label21");
  Label21->setWordWrap(true);
  Label21->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  Label21->setFixedWidth(432);
  const QUrl site(MakerSiteURL());
  // Falls back to WebHost() itself when the site address parses without a host.
  Label41 = Named(new TClickLabel(site.host().isEmpty() ? WebHost() : site.host(), page), "Label41");
  QFont underlined = Label41->font();
  underlined.setUnderline(true);
  Label41->setFont(underlined);
  for (TClickLabel *l : {Image1, Image2, StaticText1, VersionLabel, Label21, Label41}) {
    l->setAlignment(l->alignment() | Qt::AlignHCenter);
    // Each clickable label on the About page, including the plain text ones, opens the site
    // through Image1Click.
    connect(l, &TClickLabel::Clicked, this, [this] { Guarded(this, [this] { Image1Click(); }); });
  }
  // StaticText1 and VersionLabel respond to clicks as well, but keep the normal cursor.
  for (TClickLabel *l : {Image1, Image2, Label21, Label41}) l->setCursor(Qt::PointingHandCursor);

  Label22 = MakeLabel(page, "Label22", QStringLiteral("Ruler of the Hour"));
  Label23 = MakeLabel(page, "Label23", QStringLiteral("Ruler of the Period"));
  Label24 = MakeLabel(page, "Label24", QStringLiteral("Ruler"));
  Label25 = MakeLabel(page, "Label25", QStringLiteral("Ruler"));
  TextColour(Label22, Grey);
  TextColour(Label23, Grey);
  QFont bold = Label24->font();
  bold.setBold(true);
  Label24->setFont(bold);
  Label25->setFont(bold);
  auto *rulers = new QGridLayout;
  // Two columns: a grey caption above each bold name.
  rulers->setVerticalSpacing(2);
  rulers->addWidget(Label22, 0, 0, Qt::AlignHCenter);
  rulers->addWidget(Label23, 0, 1, Qt::AlignHCenter);
  rulers->addWidget(Label24, 1, 0, Qt::AlignHCenter);
  rulers->addWidget(Label25, 1, 1, Qt::AlignHCenter);
  auto *rulersBox = new QWidget(page);
  rulersBox->setLayout(rulers);
  rulers->setContentsMargins(0, 0, 0, 0);
  rulersBox->setFixedWidth(432);

  Label18 = MakeLabel(page, "Label18", QStringLiteral("Motto"));
  QFont boldUnderlined = Label18->font();
  boldUnderlined.setBold(true);
  boldUnderlined.setUnderline(true);
  Label18->setFont(boldUnderlined);
  Memo1 = Named(new QPlainTextEdit(page), "Memo1");
  Memo1->setReadOnly(true);
  Memo1->setFixedSize(432, 66);
  InfoColours(Memo1);
  DownloadBtn = Named(new QPushButton(QStringLiteral("Click here to download new Mottos. It's free!"), page),
                      "DownloadBtn");
  DownloadBtn->setMinimumHeight(30);

  // Equal stretches above and below the column centre it vertically on the page.
  layout->addStretch(1);
  for (QWidget *w :
       std::initializer_list<QWidget *>{Image1, Image2, StaticText1, VersionLabel, BitBtn1, Label21, Label41,
                                        rulersBox, Label18, Memo1, DownloadBtn})
    layout->addWidget(w, 0, Qt::AlignHCenter);
  layout->addStretch(1);
}

void TSetupForm::CreateInfoPage() {
  QWidget *page = TabSheet4;
  auto *layout = new QVBoxLayout(page);
  layout->setContentsMargins(12, 12, 12, 12);
  auto *grid = new QGridLayout;
  grid->setHorizontalSpacing(10);
  grid->setVerticalSpacing(6);
  SolarDateTime = Named(new TDateTimeEdit(page), "SolarDateTime");
  CivilDateTime = Named(new TDateTimeEdit(page), "CivilDateTime");
  SunriseTime = Named(new TADTimeEdit(page), "SunriseTime");
  TransitTime = Named(new TADTimeEdit(page), "TransitTime");
  SunsetTime = Named(new TADTimeEdit(page), "SunsetTime");
  HourRuler = Named(new TEdit(QStringLiteral("HourRuler"), page), "HourRuler");
  PeriodRuler = Named(new TEdit(QStringLiteral("PeriodRuler"), page), "PeriodRuler");
  MoonAge = Named(new TEdit(QStringLiteral("MoonAge"), page), "MoonAge");
  PhaseVal = Named(new TEdit(QStringLiteral("PhaseVal"), page), "PhaseVal");
  Lucky = Named(new TEdit(QStringLiteral("Lucky"), page), "Lucky");
  // Each caption is paired with its field; all fields are line edits, so the loop can treat them
  // alike.
  const std::pair<const char *, QLineEdit *> rows[] = {{"Solar True Time:", SolarDateTime},
                                                       {"Civil Time:", CivilDateTime},
                                                       {"Sunrise time:", SunriseTime},
                                                       {"Sun's transit time:", TransitTime},
                                                       {"Sunset time:", SunsetTime},
                                                       {"Ruler of the Hour:", HourRuler},
                                                       {"Ruler of the planetary period:", PeriodRuler},
                                                       {"Moon's Age:", MoonAge},
                                                       {"Moon's phase:", PhaseVal},
                                                       {"Lucky number(s) as digital root(s):", Lucky}};
  int row = 0;
  for (const auto &[caption, field] : rows) {
    auto *label = new QLabel(QString::fromUtf8(caption), page);
    // The label's name is derived from its field, e.g. "SolarDateTimeLabel".
    label->setObjectName(field->objectName() + QStringLiteral("Label"));
    label->setBuddy(field);
    field->setReadOnly(true);
    InfoColours(field);
    // The two date-and-time fields are 200 pixels wide, the others 150.
    field->setFixedWidth(field == SolarDateTime || field == CivilDateTime ? 200 : 150);
    grid->addWidget(label, row, 0, Qt::AlignLeft | Qt::AlignVCenter);
    grid->addWidget(field, row, 1, Qt::AlignLeft | Qt::AlignVCenter);
    ++row;
  }
  grid->setColumnStretch(1, 1);
  layout->addLayout(grid);
  layout->addSpacing(16);
  Label36 = MakeLabel(
      page, "Label36",
      QStringLiteral("The 'Lucky Number(s)' of a planet are considered 'digital roots'. The digital "
                     "root of a number is the value obtained after adding up all its digits, "
                     "iterating until a single-digit number is reached, i.e. the 'Lucky Number' 5 "
                     "comprises 5, but also 14, 23,  32, 41, 50, and 113, among many others."));
  Label36->setWordWrap(true);
  Label36->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  layout->addWidget(Label36);
  layout->addStretch(1);
}

void TSetupForm::CreateAlarmsPage() {
  QWidget *page = TabSheet2;
  auto *layout = new QGridLayout(page);
  layout->setContentsMargins(9, 9, 9, 9);
  layout->setHorizontalSpacing(6);
  layout->setVerticalSpacing(5);
  Label26 =
      MakeLabel(page, "Label26", QStringLiteral("Sound Alarm when the Hour/Planetary Ruler is favoring:"));
  QFont bold = Label26->font();
  bold.setBold(true);
  Label26->setFont(bold);
  layout->addWidget(Label26, 0, 0, 1, 2);
  struct TAlarmRow {
    // A reference to the member pointer, so the loop below assigns SaturnBox and the other boxes
    // directly.
    TCheckBox *&Box;
    const char *Name;
    const char *Caption;
    const char *Description;
  };
  // The rows are in the same order as AlarmBoxNames and as the setter table in ConnectHandlers.
  const TAlarmRow rows[] = {
      {SaturnBox, "SaturnBox", "Saturn",
       "Discipline and patience; overcoming obstacles; success with difficult tasks or people; projects of "
       "long "
       "duration; planting perennials; treating chronic illness; making repairs; laying foundations. "},
      {JupiterBox, "JupiterBox", "Jupiter",
       "Wisdom, optimism, rulership; money: borrowing, lending, investing, earning, winning; enthusiasm; "
       "lottery; "
       "seeking advice, consultation; settling disputes; seeking favors from grandparents, aunts and uncles, "
       "advisers. "},
      {MarsBox, "MarsBox", "Mars",
       "Courage, adventure; enforcing your will; success with drastic actions: lawsuits, conflicts, war, "
       "surgery; "
       "sports, exercises; risk-taking; making complaints; firing employees; seeking favors of husband or "
       "boyfriend."},
      {SunBox, "SunBox", "Sun",
       "Making big decisions, scheduling meetings for reaching decisions, giving speeches, launching new "
       "projects; "
       "seeking favors from father, husband, boss, authorities."},
      {VenusBox, "VenusBox", "Venus",
       "Parties, social gatherings, recitals/exhibitions, weddings, visits, dating and seeking romance; "
       "planting "
       "ornamentals; buying gifts, clothing, luxuries; beauty treatments; seeking favors from women."},
      {MercuryBox, "MercuryBox", "Mercury",
       "Teaching, learning; business letters, phone calls; meetings to develop or communicate ideas; "
       "buying/selling; routine shopping, errands, travel; job applications/interviews; seeking favors from "
       "neighbors, co-workers."},
      {MoonBox, "MoonBox", "Moon",
       "Health; home buying, moving; vacationing, wandering, meditation, making reservations, finding lost "
       "objects "
       "or people; planting food crops; hiring employees; seeking favors from mother, wife, employees."}};
  int row = 1;
  for (const TAlarmRow &r : rows) {
    // r.Name must match AlarmBoxNames, because ReadSetupChoices reads the stored ticks by those
    // names.
    r.Box = Named(new TCheckBox(QString::fromUtf8(r.Caption), page), r.Name);
    auto *description = new QLabel(QString::fromUtf8(r.Description), page);
    description->setObjectName(QString::fromLatin1(r.Name) + QStringLiteral("Label"));
    description->setWordWrap(true);
    description->setFixedWidth(400);
    description->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    layout->addWidget(r.Box, row, 0, Qt::AlignLeft | Qt::AlignTop);
    layout->addWidget(description, row, 1, Qt::AlignLeft | Qt::AlignTop);
    ++row;
  }
  // The sound test: present, not shown.
  Label29 = MakeLabel(page, "Label29", QStringLiteral("Test Sounds:"));
  SoundsBox = Named(new TComboBox(page), "SoundsBox");
  SoundsBox->addItems({QStringLiteral("A Tone"), QStringLiteral("Bell"), QStringLiteral("Bells 1"),
                       QStringLiteral("Bells 2"), QStringLiteral("Bells 3")});
  SoundsBox->setCurrentIndex(0);
  SoundBtn = Named(new QPushButton(QStringLiteral("Play"), page), "SoundBtn");
  auto *test = new QHBoxLayout;
  test->addWidget(Label29);
  test->addWidget(SoundsBox);
  test->addWidget(SoundBtn);
  test->addStretch(1);
  layout->addLayout(test, row, 0, 1, 2);
  // The sound-test widgets are created and connected but hidden, so SoundBtnClick and the
  // destructor's sound stop can still refer to them.
  Label29->setVisible(false);
  SoundsBox->setVisible(false);
  SoundBtn->setVisible(false);
  // Stretch below the last row keeps the rows packed at the top.
  layout->setRowStretch(row + 1, 1);
  layout->setColumnStretch(1, 1);
}

void TSetupForm::CreateTimetablePage() {
  QWidget *page = TabSheet5;
  auto *layout = new QHBoxLayout(page);
  layout->setContentsMargins(6, 6, 6, 6);
  layout->setSpacing(8);
  auto *left = new QVBoxLayout;
  left->setSpacing(4);

  Label38 = MakeLabel(page, "Label38", QStringLiteral("Date:"));
  DateEdit1 = Named(new QDateEdit(page), "DateEdit1");
  const QString sep = DateSeparator();
  // Year, month and day joined by the user's separator: with "." the date reads "2015.05.26".
  DateEdit1->setDisplayFormat(QStringLiteral("yyyy") + sep + QStringLiteral("MM") + sep +
                              QStringLiteral("dd"));
  DateEdit1->setCalendarPopup(true);
  // The calendar shows its headings, the day names and the week numbers.
  DateEdit1->calendarWidget()->setVerticalHeaderFormat(QCalendarWidget::ISOWeekNumbers);
  DateEdit1->setDate(QDate(2015, 5, 26));
  DateEdit1->setToolTip(QStringLiteral("Select a date"));
  // The date is picked in the calendar, not typed or stepped.
  DateEdit1->installEventFilter(this);
  auto *dateRow = new QHBoxLayout;
  dateRow->addWidget(Label38);
  dateRow->addWidget(DateEdit1, 1);
  left->addLayout(dateRow);

  auto makePanel = [page](const char *name) {
    auto *panel = Named(new QFrame(page), name);
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Sunken);
    panel->setLineWidth(1);
    // At 172 × 4 pixels, each sunken panel serves as a horizontal dividing line.
    panel->setFixedSize(172, 4);
    return panel;
  };
  Panel1 = makePanel("Panel1");
  left->addWidget(Panel1, 0, Qt::AlignHCenter);
  Label39 =
      MakeLabel(page, "Label39", QStringLiteral("Each day is named after the Ruler presiding at Sunrise"));
  Label40 = MakeLabel(page, "Label40", Caption("Each 'Temporal Hour' has 15\r\nPlanetary Periods"));
  for (QLabel *l : {Label39, Label40}) {
    TextColour(l, Grey);
    l->setWordWrap(true);
    l->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    l->setFixedWidth(176);
    left->addWidget(l, 0, Qt::AlignHCenter);
  }
  Panel2 = makePanel("Panel2");
  left->addWidget(Panel2, 0, Qt::AlignHCenter);
  Label32 = MakeLabel(page, "Label32", QStringLiteral("Planetary Periods of the Hour"));
  Label37 = MakeLabel(page, "Label37", QStringLiteral("Hour"));
  QFont bold = Label37->font();
  bold.setBold(true);
  Label37->setFont(bold);
  left->addWidget(Label32, 0, Qt::AlignHCenter);
  left->addWidget(Label37, 0, Qt::AlignHCenter);

  // Fifteen rows, one for each planetary period of a temporal hour, as Label40 states.
  PP = MakeGrid(page, "PP", 15, {QStringLiteral("Period"), QStringLiteral("Starts at")});
  PP->setColumnWidth(0, 86);
  PP->setColumnWidth(1, 86);
  PP->setToolTip(Caption("Shows the Planetary Periods\r\nfor the selected 'Temporal Hour'"));
  left->addWidget(PP, 0, Qt::AlignHCenter);
  left->addStretch(1);

  // Twenty-four rows, one per temporal hour. The last two columns carry hidden values per hour and
  // are left out of the width.
  AM = MakeGrid(page, "AM", 24,
                {QStringLiteral("Temporal Hour"), QStringLiteral("Ruler"), QStringLiteral("Civil Time"),
                 QStringLiteral("Title"), QStringLiteral("Title")});
  AM->setColumnWidth(0, 90);
  AM->setColumnWidth(1, 90);
  AM->setColumnWidth(2, 90);
  AM->setColumnWidth(3, 0);
  // With width 0 and hidden, these columns are skipped by the width sum further down.
  AM->setColumnWidth(4, 0);
  AM->setColumnHidden(3, true);
  AM->setColumnHidden(4, true);
  AM->setToolTip(
      Caption("Shows the beginning of all 'Temporal Hours'\r\nfor the selected date.\r\n\r\nClick on any "
              "'Temporal Hour' to show its\r\n'Planetary Periods'."));
  // The rows begin four quarters of six hours each: row 0 Midnight, row 6 Sunrise, row 12 Noon and
  // row 18 Sunset.
  static const char *const labels[24] = {"Midnight",        "VII", "VIII", "IX",          "X",  "XI",
                                         "Sunrise - Prime", "I",   "II",   "III - Terce", "IV", "V",
                                         "Noon - Sext",     "VII", "VIII", "IX - None",   "X",  "XI",
                                         "Sunset",          "I",   "II",   "III",         "IV", "V"};
  for (int r = 0; r < 24; ++r) AM->item(r, 0)->setText(QString::fromLatin1(labels[r]));
  // The label column is 90 pixels, wider where the font needs it for its
  // longest label or its title.
  {
    const QFontMetrics items(AM->font());
    const QFontMetrics titles(AM->horizontalHeader()->font());
    // 12 pixels of margin: if the longest label measures 100 pixels, the column becomes 112;
    // anything narrower keeps the 90-pixel minimum.
    int needed = titles.horizontalAdvance(QStringLiteral("Temporal Hour")) + 12;
    for (int r = 0; r < 24; ++r)
      needed = std::max(needed, items.horizontalAdvance(AM->item(r, 0)->text()) + 12);
    AM->setColumnWidth(0, std::max(90, needed));
  }
  // The first hour is the selected one until the user picks another.
  AM->setCurrentCell(0, 1);

  // Sizes: the title row and every row 20 pixels high, columns as set, and
  // the frame; taller where the font needs a taller title row.
  for (QTableWidget *grid : {PP, AM}) {
    grid->horizontalHeader()->setMinimumHeight(20);
    const int header = std::max(20, grid->horizontalHeader()->sizeHint().height());
    int width = 2 * grid->frameWidth();
    for (int c = 0; c < grid->columnCount(); ++c)
      if (!grid->isColumnHidden(c)) width += grid->columnWidth(c);
    // Example with a 1-pixel frame and a 20-pixel header: PP is 86 + 86 + 2 = 174 wide and 20 +
    // 300 + 2 = 322 high; AM is 272 wide (or more if column 0 grew) and 502 high.
    grid->setFixedSize(width, header + 20 * grid->rowCount() + 2 * grid->frameWidth());
  }

  layout->addLayout(left);
  layout->addWidget(AM, 0, Qt::AlignRight | Qt::AlignTop);
}

void TSetupForm::CreateSetupPage() {
  QWidget *page = TabSheet3;
  auto *layout = new QVBoxLayout(page);
  layout->setContentsMargins(12, 10, 12, 10);
  layout->setSpacing(6);

  Label1 = MakeLabel(page, "Label1", QStringLiteral("Location:"));
  // This initial text is a design value; the restore in FormCreate may replace it.
  Location = Named(new TEdit(QStringLiteral("Rome, Italy"), page), "Location");
  Location->setFixedWidth(312);
  Location->setToolTip(QStringLiteral("Enter your location and press the Lookup button"));
  BitBtn2 = Named(new QPushButton(QStringLiteral("Lookup"), page), "BitBtn2");
  layout->addWidget(Label1);
  auto *place = new QHBoxLayout;
  place->addWidget(Location);
  place->addWidget(BitBtn2);
  place->addStretch(1);
  layout->addLayout(place);

  auto *form = new QFormLayout;
  form->setLabelAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  form->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
  form->setHorizontalSpacing(10);
  form->setVerticalSpacing(6);
  Label2 = MakeLabel(page, "Label2", QStringLiteral("Latitude:"));
  Latitude = Named(new TLatEdit(page), "Latitude");
  Label3 = MakeLabel(page, "Label3", QStringLiteral("Longitude:"));
  Longitude = Named(new TLngEdit(page), "Longitude");
  Label6 = MakeLabel(page, "Label6", QStringLiteral("System Time:"));
  DateTimeEdit1 = Named(new TDateTimeEdit(page), "DateTimeEdit1");
  // The system time and system offset rows are for display only: read-only and in info colours.
  DateTimeEdit1->setReadOnly(true);
  InfoColours(DateTimeEdit1);
  Label4 = MakeLabel(page, "Label4", QStringLiteral("Location Time Offset:"));
  LocationTZ = Named(new TTimeZone(page), "LocationTZ");
  Label5 = MakeLabel(page, "Label5", QStringLiteral("System Time Offset:"));
  SystemTZ = Named(new TTimeZone(page), "SystemTZ");
  SystemTZ->setReadOnly(true);
  InfoColours(SystemTZ);
  Latitude->setFixedWidth(150);
  Longitude->setFixedWidth(150);
  DateTimeEdit1->setFixedWidth(200);
  LocationTZ->setFixedWidth(150);
  SystemTZ->setFixedWidth(150);
  form->addRow(Label2, Latitude);
  form->addRow(Label3, Longitude);
  form->addRow(Label6, DateTimeEdit1);
  form->addRow(Label4, LocationTZ);
  form->addRow(Label5, SystemTZ);
  layout->addLayout(form);

  Label9 = MakeLabel(
      page, "Label9",
      Caption("Both Time Offsets above should be equal.\r\n\r\nIf not, the application will use the "
              "Location Time Offset and will not apply the system's daylight time bias."));
  TextColour(Label9, Maroon);
  Label9->setWordWrap(true);
  Label9->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  layout->addSpacing(4);
  layout->addWidget(Label9);
  layout->addSpacing(4);

  auto *face = new QFormLayout;
  face->setLabelAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  face->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
  face->setHorizontalSpacing(10);
  face->setVerticalSpacing(6);
  Label8 = MakeLabel(page, "Label8", QStringLiteral("Style:"));
  ClockStyle = Named(new TComboBox(page), "ClockStyle");
  ClockStyle->addItems(ClockStyleItems());
  // Design index 2 must stay equal to TSetupChoices::ClockStyle, the value ReadSetupChoices starts
  // from before the window exists.
  ClockStyle->setCurrentIndex(2);
  Label7 = MakeLabel(page, "Label7", QStringLiteral("Face language:"));
  FaceLanguage = Named(new TComboBox(page), "FaceLanguage");
  FaceLanguage->addItems(FaceLanguageItems());
  // Design index 1 likewise matches TSetupChoices::FaceLanguage.
  FaceLanguage->setCurrentIndex(1);
  face->addRow(Label8, ClockStyle);
  face->addRow(Label7, FaceLanguage);
  // The labels of both blocks line up.
  const int labelWidth =
      std::max({Label2->sizeHint().width(), Label3->sizeHint().width(), Label6->sizeHint().width(),
                Label4->sizeHint().width(), Label5->sizeHint().width(), Label8->sizeHint().width(),
                Label7->sizeHint().width()});
  for (QLabel *l : {Label2, Label3, Label6, Label4, Label5, Label8, Label7}) l->setMinimumWidth(labelWidth);
  layout->addLayout(face);

  StartupCheck =
      Named(new TCheckBox(QStringLiteral("Run Orvatide at boot by adding it to the startup folder."), page),
            "StartupCheck");
  StartupCheck->setChecked(true);
  const QUrl site(MakerSiteURL());
  const QString host = site.host().isEmpty() ? WebHost() : site.host();
  UpdateCheck = Named(new TCheckBox(QStringLiteral("Check ") + host + QStringLiteral(" for updates."), page),
                      "UpdateCheck");
  UpdateCheck->setChecked(true);
  layout->addWidget(StartupCheck);
  layout->addWidget(UpdateCheck);
  layout->addSpacing(6);
  ApplyBtn = Named(new QPushButton(QStringLiteral("Apply settings"), page), "ApplyBtn");
  // At least 123 pixels wide, wider if the caption needs it, and always 30 pixels high.
  ApplyBtn->setFixedSize(std::max(123, ApplyBtn->sizeHint().width()), 30);
  // Apply starts disabled; LocationChange enables it and ApplyBtnClick disables it again, and
  // FormCloseQuery refuses to close while it is enabled.
  ApplyBtn->setEnabled(false);
  layout->addWidget(ApplyBtn, 0, Qt::AlignHCenter);
  layout->addStretch(1);

  // The keyboard goes through the page from top to bottom.
  QWidget *order[] = {Location, BitBtn2,    Latitude,     Longitude,    DateTimeEdit1, LocationTZ,
                      SystemTZ, ClockStyle, FaceLanguage, StartupCheck, UpdateCheck,   ApplyBtn};
  // Each pair sets one link of the chain, so Tab moves from Location through every field down to
  // ApplyBtn.
  for (std::size_t i = 1; i < std::size(order); ++i) QWidget::setTabOrder(order[i - 1], order[i]);
}

void TSetupForm::CreateHelpPage() {
  QWidget *page = TabSheet6;
  auto *layout = new QVBoxLayout(page);
  layout->setContentsMargins(0, 0, 0, 0);
  RichMemo1 = Named(new QTextEdit(page), "RichMemo1");
  RichMemo1->setReadOnly(true);
  RichMemo1->setAcceptRichText(true);
  RichMemo1->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  RichMemo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  InfoColours(RichMemo1);
  // The built-in help is shown first; FormCreate may replace it with help.rtf.
  RichMemo1->setPlainText(BuiltInHelpText(MakerSiteURL()));
  layout->addWidget(RichMemo1);
}

void TSetupForm::ConnectHandlers() {
  // Every handler runs guarded: its errors are shown, never passed on.
  auto guarded = [this](void (TSetupForm::*handler)()) {
    // Turns a member-function pointer into a slot whose exceptions are shown in a box instead of
    // escaping the event loop.
    return [this, handler] { Guarded(this, [this, handler] { (this->*handler)(); }); };
  };
  connect(PageControl1, &QTabWidget::currentChanged, this, guarded(&TSetupForm::PageControl1Change));
  // Every edit to a setting, including the two tick boxes, ends up in LocationChange, which only
  // enables Apply.
  connect(Location, &QLineEdit::textChanged, this, guarded(&TSetupForm::LocationChange));
  connect(Latitude, &TLatEdit::Changed, this, guarded(&TSetupForm::LocationChange));
  connect(Longitude, &TLngEdit::Changed, this, guarded(&TSetupForm::LocationChange));
  connect(LocationTZ, &TTimeZone::Changed, this, guarded(&TSetupForm::LocationChange));
  connect(ClockStyle, &QComboBox::currentIndexChanged, this, guarded(&TSetupForm::LocationChange));
  connect(FaceLanguage, &QComboBox::currentIndexChanged, this, guarded(&TSetupForm::LocationChange));
  connect(StartupCheck, &QCheckBox::toggled, this, guarded(&TSetupForm::LocationChange));
  connect(UpdateCheck, &QCheckBox::toggled, this, guarded(&TSetupForm::LocationChange));
  // Lets eventFilter see mouse releases in the place field, so a click selects its text.
  Location->installEventFilter(this);
  connect(ApplyBtn, &QPushButton::clicked, this, guarded(&TSetupForm::ApplyBtnClick));
  connect(BitBtn2, &QPushButton::clicked, this, guarded(&TSetupForm::BitBtn2Click));
  connect(BitBtn1, &QPushButton::clicked, this, guarded(&TSetupForm::BitBtn1Click));
  connect(SoundBtn, &QPushButton::clicked, this, guarded(&TSetupForm::SoundBtnClick));
  connect(DownloadBtn, &QPushButton::clicked, this, guarded(&TSetupForm::DownloadBtnClick));
  connect(DateEdit1, &QDateEdit::dateChanged, this, guarded(&TSetupForm::DateEdit1AcceptDate));
  // Connected after the constructor's setCurrentCell, so the first selection made there does not
  // trigger FillPeriods.
  connect(AM, &QTableWidget::itemSelectionChanged, this, guarded(&TSetupForm::FillPeriods));

  // The alarm boxes write the clock's alarm flags.
  using TSetter = void (TDTCustomPlanetaryClock::*)(bool);
  const std::pair<TCheckBox *, TSetter> alarms[] = {{SaturnBox, &TDTCustomPlanetaryClock::SetSaturnAlarm},
                                                    {JupiterBox, &TDTCustomPlanetaryClock::SetJupiterAlarm},
                                                    {MarsBox, &TDTCustomPlanetaryClock::SetMarsAlarm},
                                                    {SunBox, &TDTCustomPlanetaryClock::SetSunAlarm},
                                                    {VenusBox, &TDTCustomPlanetaryClock::SetVenusAlarm},
                                                    {MercuryBox, &TDTCustomPlanetaryClock::SetMercuryAlarm},
                                                    {MoonBox, &TDTCustomPlanetaryClock::SetMoonAlarm}};
  for (const auto &[box, setter] : alarms)
    connect(box, &QCheckBox::toggled, this, [this, setter = setter](bool checked) {
      Guarded(this, [&] {
        // Without a main form or clock, toggling a box changes only the box itself.
        if (MainForm && MainForm->Clock) (MainForm->Clock->*setter)(checked);
      });
    });

  connect(WebUpgrade, &TWebUpgrade::OnGetURL, this,
          [this](QObject *Sender, const QString &CurrentVersion, const QString &DownloadURL,
                 const QString &MD5Str, bool NewVersion) {
            Guarded(this, [&] { WebUpgradeGetURL(Sender, CurrentVersion, DownloadURL, MD5Str, NewVersion); });
          });
  connect(WebUpgrade, &TWebUpgrade::OnFailure, this,
          [this](QObject *Sender) { Guarded(this, [&] { WebUpgradeFailure(Sender); }); });
}

void TSetupForm::FormCreate() {
  // Each registration restores the window's section as registered so far.
  for (const char *pattern : {"TEdit.Text", "TComboBox.Text", "TLatEdit.Text", "TLngEdit.Text",
                              "TTimeZone.Text", "TComboBox.ItemIndex", "TCheckBox.Checked"})
    AddPersistentProperty(QString::fromLatin1(pattern));
  // The hidden start and period length of every hour, until the first fill.
  for (int r = 0; r < AM->rowCount(); ++r) {
    // Placeholder "0" values keep the hidden cells filled until the first fill.
    AM->item(r, 3)->setText(QStringLiteral("0"));
    AM->item(r, 4)->setText(QStringLiteral("0"));
  }
  // The user's own help text, from the current folder, when there is one
  // that reads as rich text; otherwise the built-in text stays.
  const QString helpFile = QStringLiteral("help.rtf");
  // The path is relative to the current folder. LoadRtfFile replaces the text only when the file
  // parses, and its status is ignored, so a refused file silently leaves the built-in help in
  // place.
  if (QFileInfo::exists(helpFile)) LoadRtfFile(helpFile, *RichMemo1->document());
}

// ------------------------------------------------------------ choices

int TSetupForm::ClockStyleIndex() const { return ClockStyle->currentIndex(); }
// Returns -1 when the box has no selection.
int TSetupForm::FaceLanguageIndex() const { return FaceLanguage->currentIndex(); }
bool TSetupForm::StartupChecked() const { return StartupCheck->isChecked(); }

// Lets a caller supply the lookup dialog. When no factory is set, BitBtn2Click makes a
// TGeoSearchForm itself.
void TSetupForm::SetGeoSearchFactory(TGeoSearchFactory Factory) { FGeoSearchFactory = std::move(Factory); }

// ---------------------------------------------------- showing, closing

void TSetupForm::ShowModal() {
  // A second call only brings the window that is already open to the front.
  if (isVisible()) {
    raise();
    activateWindow();
    return;
  }
  if (const QScreen *screen = QGuiApplication::primaryScreen()) {
    const QRect desktop = screen->availableGeometry();
    // Centred on the primary screen's available area; without a screen, the window keeps its
    // position.
    move(desktop.center() - QPoint(width() / 2, height() / 2));
  }
  // show() returns at once. It is the ApplicationModal setting from the constructor that keeps the
  // other windows from receiving input.
  show();
  raise();
  activateWindow();
  // On the "Setup" page typing starts in the place field.
  if (PageControl1->currentWidget() == TabSheet3) Location->setFocus(Qt::OtherFocusReason);
}

void TSetupForm::showEvent(QShowEvent *event) {
  TPersistentForm::showEvent(event);
  // Shows the system itself produces, such as restoring from minimised, are spontaneous and do not
  // refresh the window.
  if (!event->spontaneous()) Guarded(this, [this] { FormShow(); });
}

void TSetupForm::FormShow() {
  if (MainForm) {
    // Guarded on its own, so a failing tray click still lets the motto, version and offset below
    // be set.
    Guarded(this, [this] { MainForm->TrayIcon1Click(); });
    Memo1->setPlainText(MainForm->BalloonHint());
  }
  const QString version = VersionInfoValue(GetVersionInfo(), QStringLiteral("ProductVersion"));
  // Without a product version, the label is left blank.
  VersionLabel->setText(version.isEmpty() ? QString() : QStringLiteral("Product Version ") + version);
  QString offset;
  if (GetTimeZoneText(offset)) SystemTZ->SetText(offset);
  // With update checking ticked, every showing of the window starts a check.
  if (UpdateCheck->isChecked()) BitBtn1Click();
}

bool TSetupForm::FormCloseQuery() {
  // While the program is ending, closing is always allowed, even with unsaved edits.
  if (ProgramEnding()) return true;
  // For example, after an edit has enabled Apply, a close attempt is refused, a message is shown
  // and the Setup tab is brought forward.
  const bool canClose = !ApplyBtn->isEnabled();
  if (!canClose) {
    Services().ShowMessage(this, CloseRefusedMessage());
    PageControl1->setCurrentIndex(4);
  }
  return canClose;
}

void TSetupForm::keyPressEvent(QKeyEvent *event) {
  // Escape is a close attempt like any other.
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    // Only a bare Escape is handled here; with modifiers, the key goes to the base window.
    event->accept();
    close();
    return;
  }
  TPersistentForm::keyPressEvent(event);
}

bool TSetupForm::eventFilter(QObject *watched, QEvent *event) {
  if (watched == Location && event->type() == QEvent::MouseButtonRelease &&
      static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
    // A click into the place field selects its text, once the field has
    // handled the click itself.
    QMetaObject::invokeMethod(
        this, [this] { Guarded(this, [this] { LocationClick(); }); }, Qt::QueuedConnection);
    // Returning false lets the field handle the release itself first; the queued selectAll runs
    // afterwards.
    return false;
  }
  if (watched == DateEdit1) {
    // The date is picked in the calendar: no typing, stepping or wheel.
    if (event->type() == QEvent::Wheel) return true;
    if (event->type() == QEvent::KeyPress) {
      const auto *key = static_cast<QKeyEvent *>(event);
      const bool popup =
          key->key() == Qt::Key_F4 ||
          ((key->key() == Qt::Key_Down || key->key() == Qt::Key_Up) && (key->modifiers() & Qt::AltModifier));
      const bool leaves = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab ||
                          key->key() == Qt::Key_Escape || key->key() == Qt::Key_Return ||
                          key->key() == Qt::Key_Enter;
      // Every other key is eaten: a digit returns true, while F4, Alt+Down, Tab or Return return
      // false so that the calendar opens or focus moves.
      return !(popup || leaves);
    }
  }
  // Other widgets and other events go to the base class.
  return TPersistentForm::eventFilter(watched, event);
}

bool TSetupForm::ProgramEnding() const {
  // The program counts as ending when the main form has closed, when the application is shutting
  // down, or when the base window says so.
  return FProgramEnding || QCoreApplication::closingDown() || TPersistentForm::ProgramEnding();
}

// -------------------------------------------------------------- pages

void TSetupForm::PageControl1Change() {
  // Only a change to tab index 3 refreshes the system offset text.
  if (PageControl1->currentIndex() != 3) return;
  QString offset;
  if (GetTimeZoneText(offset)) SystemTZ->SetText(offset);
}

void TSetupForm::LocationChange() {
  // Changes made by the restore while Loading() is true leave Apply disabled.
  if (!Loading()) ApplyBtn->setEnabled(true);
}

void TSetupForm::LocationClick() { Location->selectAll(); }

void TSetupForm::ApplyBtnClick() {
  const long double location = LocationTZ->AsHours();
  const long double system = SystemTZ->AsHours();
  // The offsets are compared exactly. Answering No returns with nothing applied and Apply still
  // enabled.
  if (location != system && !Services().Question(this, OffsetsQuestion())) return;
  // Without a clock, nothing is applied or saved, and Apply stays enabled.
  if (!MainForm || !MainForm->Clock) return;
  TDTPlanetaryClock *clock = MainForm->Clock;
  const int language = FaceLanguage->currentIndex();
  // A -1 (no selection) or any index outside the enum leaves the clock's language unchanged; the
  // style check below does the same for the style.
  if (language >= TDTCustomPlanetaryClock::clLatin && language <= TDTCustomPlanetaryClock::clSpanish)
    clock->SetLanguage(static_cast<TDTCustomPlanetaryClock::TClockLanguage>(language));
  const int style = ClockStyle->currentIndex();
  if (style >= TDTCustomPlanetaryClock::stlMidNight && style <= TDTCustomPlanetaryClock::stlSunriseRoman)
    clock->SetStyle(static_cast<TDTCustomPlanetaryClock::TClockStyle>(style));
  clock->SetTimeZone(location);
  // The system time zone rule applies only when both offsets are equal.
  clock->SetSystemTimeZone(location == system);
  // The edits hold radians; the clock is given degrees.
  clock->SetLatitude(Latitude->radians() * AngleFormats::RadToDeg);
  clock->SetLongitude(Longitude->radians() * AngleFormats::RadToDeg);
  // An entry that cannot be written is reported; the settings are saved still.
  Guarded(this, [this] {
    ApplyStartupRule(StartupCheck->isChecked(), AutostartEntryPath(),
                     QCoreApplication::applicationFilePath());
  });
  // Saving comes before disabling Apply; if saving throws, Apply stays enabled and the window will
  // not close.
  MainForm->SaveProperties();
  MainForm->SaveMottos();
  ApplyBtn->setEnabled(false);
}

void TSetupForm::BitBtn2Click() {
  // Without a key the services deny every request: nothing is asked.
  if (DefaultGeoServiceConfig().ApiKey.isEmpty()) {
    Services().ShowMessage(this, NoMapKeyMessage(SettingsFileName()));
    return;
  }
  TBusyCursor busy;
  // Freed on every path; the window may also free it first, when it goes.
  struct TOwned {
    QPointer<TGeoSearchForm> Form;
    // Deleting through the QPointer does nothing when the dialog has already been destroyed,
    // because the pointer is then null.
    ~TOwned() { delete Form.data(); }
  } lookup;
  // A factory that returns null ends the lookup without any message.
  lookup.Form = FGeoSearchFactory ? FGeoSearchFactory(this) : new TGeoSearchForm(this);
  if (!lookup.Form) return;
  TGeoSearchForm *form = lookup.Form;
  // x is taken from Label1 and y from the Location field, so the dialog opens over the place row,
  // as wide as this window and half as tall.
  const QPoint client(Label1->mapTo(this, QPoint(0, 0)).x(), Location->mapTo(this, QPoint(0, 0)).y());
  form->move(mapToGlobal(client));
  form->resize(width(), height() / 2);
  form->SearchText = Location->text();
  form->ReferenceTimestamp = DateTimeEdit1->UnixTimeStamp();
  form->ReferenceDate = DateTimeEdit1->Text();
  const int result = form->exec();
  // The dialog is checked again after exec, because it may have been destroyed while it ran.
  if (result != QDialog::Accepted || !lookup.Form) return;
  // OK without a chosen result row copies nothing.
  const QTableWidget *grid = form->SGG;
  // A missing grid gives -1, which the next line rejects before grid is used.
  const int row = grid ? grid->currentRow() : -1;
  if (row < 0 || row >= grid->rowCount()) return;
  auto cell = [grid, row](int column) {
    const QTableWidgetItem *item = grid->item(row, column);
    return item ? item->text() : QString();
  };
  // Result columns 0, 3, 4 and 11 supply the place, latitude, longitude and offset text.
  const QString address = cell(0), latitude = cell(3), longitude = cell(4), offset = cell(11);
  // Setting these texts fires the change handlers, so Apply becomes enabled.
  Location->setText(address);
  Latitude->SetText(latitude);
  Longitude->SetText(longitude);
  LocationTZ->SetText(offset);
}

// -------------------------------------------------------- update check

void TSetupForm::BitBtn1Click() {
  // The caption changes first, on every path, including the two early returns below.
  BitBtn1->setText(CheckingCaption());
  // The cursor is restored when this method returns.
  TBusyCursor busy;
  if (!UpdateCheck->isChecked()) return;
  // One check at a time: a press while one runs waits for its answer.
  if (WebUpgrade->RunningChecks() > 0) return;
  const QString versionFile = VersionFileName();
  // The temporary file is set only when its folder exists or can be created; otherwise the checker
  // keeps its own setting.
  if (!versionFile.isEmpty() && QDir().mkpath(QFileInfo(versionFile).absolutePath()))
    WebUpgrade->setTempFile(versionFile);
  WebUpgrade->CheckForUpdate();
}

void TSetupForm::WebUpgradeGetURL(QObject *, const QString &CurrentVersion, const QString &DownloadURL,
                                  const QString &, bool NewVersion) {
  // While the program is ending, answers are dropped.
  if (ProgramEnding()) return;
  if (!NewVersion) {
    BitBtn1->setText(LatestVersionCaption());
    return;
  }
  // Only a web address goes to the browser, and only while the window is
  // there to ask; otherwise the caption tells of the new version.
  if (IsWebURL(DownloadURL) && isVisible() &&
      Services().Question(this, NewVersionQuestion(CurrentVersion, DownloadURL))) {
    // StrictMode makes QUrl reject an address it cannot parse strictly instead of correcting it.
    Services().OpenUrl(QUrl(DownloadURL, QUrl::StrictMode));
    return;
  }
  BitBtn1->setText(VersionAvailableCaption(CurrentVersion));
}

void TSetupForm::WebUpgradeFailure(QObject *) {
  if (ProgramEnding()) return;
  // A version file that came but could not be written says why.
  if (!WebUpgrade->FileError().isEmpty())
    ReportError(this, WebUpgrade->FileError());
  else if (isVisible())
    Services().ShowMessage(this, UpgradeFailedMessage());
  // In either case, the caption goes back to inviting a new check.
  BitBtn1->setText(LookForVersionCaption());
}

// --------------------------------------------------------------- misc

void TSetupForm::SoundBtnClick() {
  // SoundBtnTag toggles between 0 (silent) and 1 (playing); the button's caption follows it.
  if (SoundBtnTag == 0) {
    const int index = SoundsBox->currentIndex();
    // Index 0 to 4 gives "Bell0" to "Bell4", so "Bells 2" at index 3 plays "Bell3"; any other
    // index gives an empty name.
    const QString name = index >= 0 && index <= 4 ? QStringLiteral("Bell%1").arg(index) : QString();
    SoundPlayer().PlayLooping(name);
    SoundBtnTag = 1;
    SoundBtn->setText(QStringLiteral("Stop"));
  } else {
    SoundPlayer().Stop();
    SoundBtnTag = 0;
    SoundBtn->setText(QStringLiteral("Play"));
  }
}

// Every clickable label on the About page routes here.
void TSetupForm::Image1Click() { Services().OpenUrl(QUrl(MakerSiteURL())); }

void TSetupForm::DownloadBtnClick() {
  // Without a main form, there are no mottos to download into, and nothing happens.
  if (MainForm) DownloadMottos(MainForm->Mottos, this);
}
