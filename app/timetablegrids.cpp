// The timetable's two grids, kept up to date in place.
#include "app/timetablegrids.h"

#include "app/infotexts.h"
#include "clock/astro/planets.h"

#include <QLabel>
#include <QLocale>
#include <QPalette>
#include <QStyledItemDelegate>
#include <QTableWidget>

namespace {

// Rows of the hours grid that begin at solar midnight, sunrise, transit and
// sunset, and rows of the periods grid ruled by the hour's own ruler.
constexpr int GreenHourRows[] = {0, 6, 12, 18};
constexpr int GreenPeriodRows[] = {0, 7, 14};

// Cells with a colour of their own keep it and their text colour when
// their row is selected.
class TKeepColourDelegate final : public QStyledItemDelegate {
public:
  using QStyledItemDelegate::QStyledItemDelegate;

protected:
  void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override {
    QStyledItemDelegate::initStyleOption(option, index);
    if (index.data(Qt::BackgroundRole).isValid()) option->state &= ~QStyle::State_Selected;
  }
};

QTableWidgetItem *Cell(QTableWidget *grid, int row, int column) {
  QTableWidgetItem *item = grid->item(row, column);
  if (!item) {
    item = new QTableWidgetItem;
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    grid->setItem(row, column, item);
  }
  return item;
}

QTableWidgetItem *RowHeader(QTableWidget *grid, int row) {
  QTableWidgetItem *item = grid->verticalHeaderItem(row);
  if (!item) {
    item = new QTableWidgetItem;
    grid->setVerticalHeaderItem(row, item);
  }
  return item;
}

// Column -1 is the row header.
void SetText(QTableWidget *grid, int row, int column, const QString &text) {
  QTableWidgetItem *item = column < 0 ? RowHeader(grid, row) : Cell(grid, row, column);
  if (item->text() != text) item->setText(text);
}

void PaintGreen(QTableWidget *grid, int row, int column) {
  QTableWidgetItem *item = Cell(grid, row, column);
  item->setBackground(TTimetableGrids::MoneyGreen());
  item->setForeground(QColor(Qt::black));
}

// Alternate rows in the info-tip colour.
void AlternateInfoColour(QTableWidget *grid) {
  QPalette palette = grid->palette();
  palette.setColor(QPalette::AlternateBase, palette.color(QPalette::ToolTipBase));
  grid->setPalette(palette);
  grid->setAlternatingRowColors(true);
}

QString EnglishName(int planet) { return InfoTexts::RulerName(DTPlanetaryClock::clEnglish, planet); }

} // namespace

TTimetableGrids *TTimetableGrids::Of(QTableWidget *HoursGrid, QTableWidget *PeriodsGrid, QLabel *HourLabel) {
  const QString name = QStringLiteral("TimetableGrids");
  auto *keeper = HoursGrid->findChild<TTimetableGrids *>(name, Qt::FindDirectChildrenOnly);
  if (keeper) return keeper;
  keeper = new TTimetableGrids(HoursGrid, PeriodsGrid, HourLabel);
  keeper->setObjectName(name);
  // Select the first hour only now: selecting may ask the keeper for the
  // periods at once.
  if (HoursGrid->currentRow() < 0) HoursGrid->setCurrentCell(0, keeper->FHourRulerCol);
  return keeper;
}

TTimetableGrids::TTimetableGrids(QTableWidget *HoursGrid, QTableWidget *PeriodsGrid, QLabel *HourLabel)
    : QObject(HoursGrid), FHours(HoursGrid), FPeriods(PeriodsGrid), FLabel(HourLabel) {
  Prepare();
}

void TTimetableGrids::Prepare() {
  // Label, ruler, start, hidden start and step: the label is a column of
  // its own; with fewer columns it is the row header.
  FHourRulerCol = FHours->columnCount() >= 5 ? 1 : 0;
  FPeriodRulerCol = FPeriods->columnCount() >= 2 ? 0 : -1;
  if (FHours->rowCount() < Timetable::HourCount) FHours->setRowCount(Timetable::HourCount);
  if (FPeriods->rowCount() < Timetable::PeriodCount) FPeriods->setRowCount(Timetable::PeriodCount);

  for (int row = 0; row < Timetable::HourCount; ++row) {
    Cell(FHours, row, FHourRulerCol);
    Cell(FHours, row, FHourRulerCol + 1);
  }
  for (int row : GreenHourRows) {
    PaintGreen(FHours, row, FHourRulerCol);
    PaintGreen(FHours, row, FHourRulerCol + 1);
  }
  for (int row = 0; row < Timetable::PeriodCount; ++row) Cell(FPeriods, row, PeriodStartColumn());
  for (int row : GreenPeriodRows) PaintGreen(FPeriods, row, PeriodStartColumn());

  for (QTableWidget *grid : {FHours.data(), FPeriods.data()}) {
    AlternateInfoColour(grid);
    grid->setItemDelegate(new TKeepColourDelegate(grid));
  }
}

void TTimetableGrids::ShowHours(const Timetable::Hours &Hours) {
  if (!Hours.Valid || !FHours) return;
  for (int hour = 0; hour < Timetable::HourCount; ++hour) {
    const Timetable::HourRow &row = Hours.Rows[static_cast<std::size_t>(hour)];
    SetText(FHours, hour, FHourRulerCol, EnglishName(row.Ruler));
    SetText(FHours, hour, FHourRulerCol + 1, QString::fromStdString(row.StartText));
    FStart[static_cast<std::size_t>(hour)] = row.Start;
    FStep[static_cast<std::size_t>(hour)] = row.Step;
  }
  // The hidden columns show the same numbers as decimal text of the user's
  // locale; the periods are computed from the numbers kept above.
  if (FHours->columnCount() >= FHourRulerCol + 4) {
    const QLocale locale;
    for (int hour = 0; hour < Timetable::HourCount; ++hour) {
      const Timetable::HourRow &row = Hours.Rows[static_cast<std::size_t>(hour)];
      SetText(FHours, hour, FHourRulerCol + 2, locale.toString(static_cast<double>(row.Start), 'g', 17));
      SetText(FHours, hour, FHourRulerCol + 3, locale.toString(static_cast<double>(row.Step), 'g', 17));
    }
  }
}

void TTimetableGrids::ShowPeriods(int Year, int Month, int Day) {
  if (!FHours || !FPeriods) return;
  const int hour = SelectedHour();
  const Timetable::Periods periods = Timetable::ComputePeriods(
      Year, Month, Day, hour, FStart[static_cast<std::size_t>(hour)], FStep[static_cast<std::size_t>(hour)]);
  for (int p = 0; p < Timetable::PeriodCount; ++p) {
    const Timetable::PeriodRow &row = periods[static_cast<std::size_t>(p)];
    SetText(FPeriods, p, FPeriodRulerCol, EnglishName(row.Ruler));
    SetText(FPeriods, p, PeriodStartColumn(), QString::fromStdString(row.StartText));
  }
  if (FLabel) {
    const QString label = HourLabel(hour);
    if (FLabel->text() != label) FLabel->setText(label);
  }
}

int TTimetableGrids::SelectedHour() const {
  const int row = FHours ? FHours->currentRow() : -1;
  return row >= 0 && row < Timetable::HourCount ? row : 0;
}

QString TTimetableGrids::HourLabel(int Hour) const {
  if (!FHours) return {};
  if (FHourRulerCol == 0) {
    const QTableWidgetItem *header = FHours->verticalHeaderItem(Hour);
    return header ? header->text() : FHours->model()->headerData(Hour, Qt::Vertical).toString();
  }
  const QTableWidgetItem *item = FHours->item(Hour, 0);
  return item ? item->text() : QString();
}
