#include "online/geosearchform.h"

#include "online/onlinemessages.h"
#include "online/programend.h"

#include "angleformats.h"
#include "numberformat.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QEventLoop>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QScopedValueRollback>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QUrl>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>
#include <chrono>
#include <limits>

namespace {

struct TColumn {
  const char *Title;
  int Width; // 0: hidden
  Qt::Alignment Alignment;
};

constexpr Qt::Alignment Left = Qt::AlignLeft | Qt::AlignVCenter;
constexpr Qt::Alignment Centred = Qt::AlignCenter;

const TColumn Columns[] = {
    {"Location(s) found:", 130, Left}, {"Description", 80, Left},        {"Type", 50, Left},
    {"Latitude", 80, Centred},         {"Longitude", 80, Centred},       {"Elevation(m)", 100, Centred},
    {"Time Zone ID", 100, Left},       {"Time Zone Name", 120, Centred}, {"Offset", 80, Centred},
    {"DST Offset", 80, Centred},       {"TZ Reference Date", 120, Left}, {"TZ", 0, Left},
};
constexpr int ColumnCount = 12;
static_assert(std::size(Columns) == ColumnCount);

// Columns widen to the text drawn in them plus 10 pixels, never narrow.
// The width changes after the paint that found the text too wide.
void Widen(QHeaderView *Header, int Column, int Needed) {
  if (Header->sectionSize(Column) >= Needed) return;
  QPointer<QHeaderView> Guard(Header);
  QMetaObject::invokeMethod(
      Header,
      [Guard, Column, Needed] {
        if (Guard && Guard->sectionSize(Column) < Needed) Guard->resizeSection(Column, Needed);
      },
      Qt::QueuedConnection);
}

class TWideningDelegate : public QStyledItemDelegate {
public:
  explicit TWideningDelegate(QTableWidget *Grid) : QStyledItemDelegate(Grid), FGrid(Grid) {}

  void paint(QPainter *Painter, const QStyleOptionViewItem &Option, const QModelIndex &Index) const override {
    QStyledItemDelegate::paint(Painter, Option, Index);
    const QString Text = Index.data(Qt::DisplayRole).toString();
    Widen(FGrid->horizontalHeader(), Index.column(), Option.fontMetrics.horizontalAdvance(Text) + 10);
  }

private:
  QTableWidget *FGrid;
};

// The title row follows the same rule.
class TWideningHeader : public QHeaderView {
public:
  explicit TWideningHeader(QWidget *Parent) : QHeaderView(Qt::Horizontal, Parent) {}

protected:
  void paintSection(QPainter *Painter, const QRect &Rect, int Section) const override {
    QHeaderView::paintSection(Painter, Rect, Section);
    if (!model()) return;
    const QString Text = model()->headerData(Section, Qt::Horizontal, Qt::DisplayRole).toString();
    Widen(const_cast<TWideningHeader *>(this), Section, fontMetrics().horizontalAdvance(Text) + 10);
  }
};

// While it lives, the keys, clicks, other input and close requests of the
// window system meant for one window are dropped: input made while a lookup
// runs is not acted on, neither then nor later. Other windows (a message box
// among them) keep theirs. While Ending is set, the window closes itself
// (through the window system too) and its close goes through; so does every
// close once the program ends (the application closes its windows through
// the window system).
class TInputDrop : public QObject {
public:
  TInputDrop(QWidget *Window, const bool &Ending) : FWindow(Window), FEnding(Ending) {
    QCoreApplication::instance()->installEventFilter(this);
  }
  ~TInputDrop() override { QCoreApplication::instance()->removeEventFilter(this); }
  TInputDrop(const TInputDrop &) = delete;
  TInputDrop &operator=(const TInputDrop &) = delete;

  // Lets the input that the window system held back while the lookup waited
  // arrive now, to be dropped; bounded in time.
  static void Flush() { QCoreApplication::processEvents(QEventLoop::AllEvents, 100); }

protected:
  bool eventFilter(QObject *Receiver, QEvent *Event) override {
    const bool WindowSystemClose =
        Event->type() == QEvent::Close && Event->spontaneous() && !FEnding && !TProgramEnd::Begun();
    if (!Event->isInputEvent() && Event->type() != QEvent::Shortcut && !WindowSystemClose) return false;
    if (!ForWindow(Receiver)) return false;
    // An accepted override keeps a shortcut from acting on the key; an
    // ignored close leaves the window open.
    Event->setAccepted(!WindowSystemClose);
    return true;
  }

private:
  bool ForWindow(QObject *Receiver) const {
    if (!FWindow) return false;
    if (Receiver->isWindowType()) return Receiver == FWindow->windowHandle();
    if (Receiver->isWidgetType()) return static_cast<QWidget *>(Receiver)->window() == FWindow;
    return false;
  }

  QPointer<QWidget> FWindow;
  const bool &FEnding;
};

QString Utf8(const std::string &Text) {
  return QString::fromUtf8(Text.data(), static_cast<qsizetype>(Text.size()));
}

// A lookup that has no time left for its next step.
struct ETimeSpent {};

class TLookupTime;

// One step of a lookup (the probe or a request): its configuration, each
// wait of which that was longer than the time left for the step cut to it,
// and whether it ran out of the lookup's time rather than its own.
class TLookupStep {
public:
  const TGeoServiceConfig Config;

  // Whether the wait that ended the request was one cut to the lookup's time.
  bool RanOut(const EGeoServiceError &E) const {
    return (E.Wait() == TNetworkWait::TimeOut && FRequestCut) ||
           (E.Wait() == TNetworkWait::Deadline && FDeadlineCut);
  }
  // Whether a probe that found nothing was cut short by the lookup's time.
  bool ProbeRanOut() const;

private:
  friend class TLookupTime;
  TLookupStep(const TLookupTime &Time, const TGeoServiceConfig &Cut, bool ProbeCut, bool RequestCut,
              bool DeadlineCut)
      : Config(Cut), FTime(Time), FProbeCut(ProbeCut), FRequestCut(RequestCut), FDeadlineCut(DeadlineCut) {}

  const TLookupTime &FTime;
  const bool FProbeCut;
  const bool FRequestCut;
  const bool FDeadlineCut;
};

// The time that a lookup has, counted on its clock. Each of its steps waits
// no longer than is left of it less the reading reserve, so that the reply
// that comes last is read within the limit too; no step starts once that is
// spent. The time that the lookup's message boxes wait for the user does
// not count.
class TLookupTime {
public:
  TLookupTime(TGeoSearchForm::TClock Clock, int LimitMs)
      : FClock(std::move(Clock)), FLimitMs(LimitMs), FStart(FClock()) {}

  // What is left of the limit for a step: the time left less the reading
  // reserve.
  qint64 LeftForStep() const {
    return FLimitMs - (FClock() - FStart - FUncounted) - TGeoSearchForm::ReadingReserveMs;
  }

  // The next step of Config. Raises ETimeSpent when no time is left for a
  // step: a cut wait is never 0 or less.
  TLookupStep Step(const TGeoServiceConfig &Config) const {
    const qint64 ForStep = LeftForStep();
    if (ForStep <= 0) throw ETimeSpent();
    const int LeftMs = int(std::min<qint64>(ForStep, std::numeric_limits<int>::max()));
    TGeoServiceConfig Cut = Config;
    const bool ProbeCut = CutWait(Cut.ProbeTimeoutMs, LeftMs);
    const bool RequestCut = CutWait(Cut.Network.TimeoutMs, LeftMs);
    const bool DeadlineCut = CutWait(Cut.Network.DeadlineMs, LeftMs);
    return TLookupStep(*this, Cut, ProbeCut, RequestCut, DeadlineCut);
  }

  // Runs one request (a call with the step's configuration), raising
  // ETimeSpent in place of its error when it ran out of the lookup's time.
  template <typename TRequest>
  auto Ask(const TGeoServiceConfig &Config, TRequest &&Request) const {
    const TLookupStep Next = Step(Config);
    try {
      return Request(Next.Config);
    } catch (const EGeoServiceError &E) {
      if (Next.RanOut(E)) throw ETimeSpent();
      throw;
    }
  }

  // Shows a notice of the lookup; the time it waits for the user is not
  // the service's and does not count.
  void ShowNotice(QWidget *Parent, const QString &Text) {
    const qint64 From = FClock();
    ShowOnlineMessage(Parent, TOnlineMessageKind::Notice, Text);
    FUncounted += FClock() - From;
  }

private:
  static bool CutWait(int &Wait, int LeftMs) {
    if (Wait <= LeftMs) return false;
    Wait = LeftMs;
    return true;
  }

  const TGeoSearchForm::TClock FClock;
  const qint64 FLimitMs;
  const qint64 FStart;
  qint64 FUncounted = 0;
};

bool TLookupStep::ProbeRanOut() const { return FProbeCut && FTime.LeftForStep() <= 0; }

} // namespace

TGeoSearchForm::TGeoSearchForm(QWidget *Owner, const TGeoServiceConfig &Config)
    : QDialog(Owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), FConfig(Config) {
  setObjectName(QStringLiteral("GeoSearchForm"));
  setWindowTitle(QStringLiteral("Tessavine - Geocoding"));
  setModal(true);

  SGG = new QTableWidget(this);
  SGG->setObjectName(QStringLiteral("SGG"));
  SGG->setHorizontalHeader(new TWideningHeader(SGG));
  SGG->setItemDelegate(new TWideningDelegate(SGG));
  SGG->setColumnCount(ColumnCount);
  SGG->setRowCount(0);
  SGG->verticalHeader()->hide();
  SGG->verticalHeader()->setMinimumSectionSize(1);
  SGG->verticalHeader()->setDefaultSectionSize(22);
  SGG->horizontalHeader()->setMinimumSectionSize(1);
  SGG->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  SGG->horizontalHeader()->setStretchLastSection(false);
  SGG->setSelectionBehavior(QAbstractItemView::SelectRows);
  SGG->setSelectionMode(QAbstractItemView::SingleSelection);
  SGG->setEditTriggers(QAbstractItemView::NoEditTriggers);
  SGG->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  SGG->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  SGG->setShowGrid(true);
  SGG->setWordWrap(false);
  SGG->setAlternatingRowColors(true);
  QPalette GridPalette = SGG->palette();
  GridPalette.setColor(QPalette::AlternateBase, GridPalette.color(QPalette::ToolTipBase));
  SGG->setPalette(GridPalette);
  for (int Column = 0; Column < ColumnCount; ++Column) {
    auto *Title = new QTableWidgetItem(QString::fromLatin1(Columns[Column].Title));
    Title->setTextAlignment(Columns[Column].Alignment);
    SGG->setHorizontalHeaderItem(Column, Title);
    if (Columns[Column].Width > 0)
      SGG->setColumnWidth(Column, Columns[Column].Width);
    else
      SGG->setColumnHidden(Column, true);
  }

  Panel1 = new QLabel(QStringLiteral("Select a location and press Ok or Cancel"), this);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  Panel1->setAlignment(Qt::AlignCenter);
  Panel1->setFixedHeight(26);
  Panel1->setTextFormat(Qt::PlainText);
  QPalette PanelPalette = Panel1->palette();
  PanelPalette.setColor(QPalette::WindowText, QColor(0x80, 0x00, 0x00)); // maroon
  Panel1->setPalette(PanelPalette);

  ButtonPanel1 = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  ButtonPanel1->setObjectName(QStringLiteral("ButtonPanel1"));
  ButtonPanel1->setFixedHeight(34);
  connect(ButtonPanel1, &QDialogButtonBox::accepted, this, &TGeoSearchForm::accept);
  connect(ButtonPanel1, &QDialogButtonBox::rejected, this, &TGeoSearchForm::reject);

  auto *Layout = new QVBoxLayout(this);
  Layout->setContentsMargins(0, 0, 0, 0);
  Layout->setSpacing(0);
  Layout->addWidget(SGG, 1);
  Layout->addWidget(Panel1);
  auto *Buttons = new QHBoxLayout;
  Buttons->setContentsMargins(6, 0, 6, 0);
  Buttons->addWidget(ButtonPanel1);
  Layout->addLayout(Buttons);

  resize(457, 270);
}

TGeoSearchForm::~TGeoSearchForm() = default;

void TGeoSearchForm::showEvent(QShowEvent *Event) {
  QDialog::showEvent(Event);
  if (FShown) return;
  FShown = true;
  // The size the owner gave is the size the user keeps.
  setFixedSize(size());
  // Nothing may end the form before the lookup has run.
  FBusy = true;
  ButtonPanel1->setEnabled(false);
  QMetaObject::invokeMethod(this, &TGeoSearchForm::StartLookup, Qt::QueuedConnection);
}

void TGeoSearchForm::StartLookup() {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  FNotice.clear();
  QString Error;
  {
    const TInputDrop Drop(this, FEnding);
    try {
      RunLookup();
    } catch (const std::exception &E) {
      Error = QString::fromUtf8(E.what());
      if (Error.isEmpty()) Error = QStringLiteral("The place lookup failed.");
    } catch (...) {
      Error = QStringLiteral("The place lookup failed.");
    }
    // Whoever put up a wait cursor, the form leaves the default one.
    while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
    FBusy = false;
    ButtonPanel1->setEnabled(true);
    // As in a grid whose first row is current: OK right away takes the first place.
    if (SGG->rowCount() > 0 && SGG->selectionModel()->selectedRows().isEmpty()) SGG->setCurrentCell(0, 0);
    // Work queued meanwhile finds the form ready; the user's input of that
    // time is still dropped.
    TInputDrop::Flush();
  }
  // The program ends: the form closes without a word.
  if (TProgramEnd::Begun()) {
    reject();
    return;
  }
  if (!Error.isEmpty())
    ShowOnlineMessage(this, TOnlineMessageKind::Error, Error);
  else if (!FNotice.isEmpty())
    ShowOnlineMessage(this, TOnlineMessageKind::Notice, FNotice);
}

void TGeoSearchForm::RunLookup() {
  SGG->setRowCount(0);
  TLookupTime Time(FClock, FLookupTimeLimitMs);
  try {
    const TLookupStep Probe = Time.Step(FConfig);
    if (!CheckConnection(QUrl(FConfig.BaseURL).host(), Probe.Config)) {
      // A probe that the lookup's time cut short found no missing connection.
      FNotice =
          Probe.ProbeRanOut() ? TimeLimitText(FLookupTimeLimitMs) : QStringLiteral("No connection available");
      return;
    }
    TGeoCodeReply Found = Time.Ask(
        FConfig, [this](const TGeoServiceConfig &Config) { return RequestGeoCode(SearchText, Config); });
    Results = std::move(Found.Results);
    SGG->setRowCount(0);
    if (Found.Status != QLatin1String("OK")) Time.ShowNotice(this, GeoCodeNotice(Found.Status));
    for (const TGCodeRec &Result : Results) {
      // A place without a position cannot be taken: it is not offered.
      if (!HasCoordinates(Result)) continue;
      const QString LatLng = ResultLatLng(Result);
      const TElevationReply Height = Time.Ask(
          FConfig, [&LatLng](const TGeoServiceConfig &Config) { return RequestElevation(LatLng, Config); });
      Elevation = ElevationText(Height.Metres);
      const TTimeZoneReply Zone = Time.Ask(FConfig, [this, &LatLng](const TGeoServiceConfig &Config) {
        return RequestTimeZone(LatLng, ReferenceTimestamp, Config);
      });
      if (Zone.Status != QLatin1String("OK")) Time.ShowNotice(this, TimeZoneNotice(Zone.Status));
      TimeZoneInfo = Zone.Zone;
      AddRow(RowTexts(Result, Elevation, TimeZoneInfo, Zone.Offsets, ReferenceDate));
    }
  } catch (const ETimeSpent &) {
    // The place being asked for is not complete; the rows before it stay.
    FNotice = TimeLimitText(FLookupTimeLimitMs);
  }
}

QString TGeoSearchForm::TimeLimitText(int LimitMs) {
  return QStringLiteral(
             "The map service did not complete the lookup within %1; "
             "the places found so far are shown.")
      .arg(WaitText(LimitMs));
}

qint64 TGeoSearchForm::MonotonicMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void TGeoSearchForm::AddRow(const QStringList &Texts) {
  const int Row = SGG->rowCount();
  SGG->setRowCount(Row + 1);
  for (int Column = 0; Column < ColumnCount; ++Column) {
    auto *Item = new QTableWidgetItem(Texts.value(Column));
    Item->setTextAlignment(Columns[Column].Alignment);
    Item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    SGG->setItem(Row, Column, Item);
  }
}

QStringList TGeoSearchForm::RowTexts(const TGCodeRec &Result, const QString &Elevation,
                                     const TGTimeZoneRec &Zone, const TZoneOffsets &Offsets,
                                     const QString &ReferenceDate) {
  using namespace AngleFormats;
  return {
      Utf8(Result.Address),
      Utf8(Result.FirstType),
      Utf8(Result.SecondType),
      Utf8(DegreesTextToLatText(Result.Lat)),
      Utf8(DegreesTextToLngText(Result.Lng)),
      Elevation,
      Utf8(Zone.TimeZoneId),
      Utf8(Zone.TimeZoneName),
      Utf8(SecondsToOffsetText(Offsets.Raw)),
      Utf8(SecondsToOffsetText(Offsets.Dst)),
      ReferenceDate,
      Utf8(SecondsToOffsetText(Offsets.Total())),
  };
}

QString TGeoSearchForm::ElevationText(std::optional<long double> Metres) {
  if (!Metres || !IsPlaceElevation(*Metres)) return {};
  return Utf8(NumberFormat::FormatFixed(*Metres, 1, NumberFormat::DecimalSeparator()));
}

void TGeoSearchForm::accept() {
  if (FBusy) return;
  const QModelIndexList Rows = SGG->selectionModel()->selectedRows();
  if (Rows.isEmpty()) {
    QDialog::reject();
    return;
  }
  const int Row = Rows.first().row();
  if (SGG->currentRow() != Row) SGG->setCurrentCell(Row, 0);
  QDialog::accept();
}

void TGeoSearchForm::reject() {
  if (FBusy && !TProgramEnd::Begun()) return;
  QDialog::reject();
}

void TGeoSearchForm::done(int Result) {
  const QScopedValueRollback Ending(FEnding, true);
  QDialog::done(Result);
}

void TGeoSearchForm::closeEvent(QCloseEvent *Event) {
  if (FBusy && !TProgramEnd::Begun()) {
    Event->ignore();
    return;
  }
  QDialog::closeEvent(Event);
}
