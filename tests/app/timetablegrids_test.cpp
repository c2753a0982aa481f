// The timetable's grids kept in place: texts, colours, and the selected
// hour, scroll position and focus surviving the refresh.
#include "app/timetablegrids.h"

#include "app/timetable.h"

#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLocale>
#include <QScrollBar>
#include <QTableWidget>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// One label per hour row, 24 in all: rows 0, 6, 12 and 18 carry the names of solar midnight,
// sunrise, transit and sunset. The keeper's HourLabel(row) and the hour label's text are compared
// against these.
const char *const HourLabels[24] = {"Midnight",        "VII", "VIII", "IX",          "X",  "XI",
                                    "Sunrise - Prime", "I",   "II",   "III - Terce", "IV", "V",
                                    "Noon - Sext",     "VII", "VIII", "IX - None",   "X",  "XI",
                                    "Sunset",          "I",   "II",   "III",         "IV", "V"};

// The two grids as the setup window has them: the hour labels either as the
// first column or as the row headers.
struct Grids {
  // Owns every widget below through Qt parenting, so destroying a Grids destroys the grids and the
  // label with it.
  QWidget window;
  QTableWidget *AM = nullptr;
  QTableWidget *PP = nullptr;
  QLabel *Label37 = nullptr;

  // With labelColumn the labels take column 0 and every other column moves right by one; first is
  // that shift. For example, in the label-column layout the hidden columns are 3 and 4 out of 5.
  explicit Grids(bool labelColumn) {
    auto *layout = new QVBoxLayout(&window);
    Label37 = new QLabel(QStringLiteral("Hour"), &window);
    PP = new QTableWidget(Timetable::PeriodCount, labelColumn ? 2 : 1, &window);
    AM = new QTableWidget(Timetable::HourCount, labelColumn ? 5 : 4, &window);
    layout->addWidget(Label37);
    layout->addWidget(PP);
    layout->addWidget(AM);
    const int first = labelColumn ? 1 : 0;
    for (int row = 0; row < Timetable::HourCount; ++row) {
      const QString label = QString::fromLatin1(HourLabels[row]);
      if (labelColumn)
        AM->setItem(row, 0, new QTableWidgetItem(label));
      else
        AM->setVerticalHeaderItem(row, new QTableWidgetItem(label));
      // The two hidden columns start as "0"; the keeper's fill replaces them with the hour's start
      // and step as locale decimal text.
      AM->setItem(row, first + 2, new QTableWidgetItem(QStringLiteral("0")));
      AM->setItem(row, first + 3, new QTableWidgetItem(QStringLiteral("0")));
    }
    AM->setColumnHidden(first + 2, true);
    AM->setColumnHidden(first + 3, true);
    // Whole-row, single selection without editing: the refresh test expects exactly one selected
    // row, the current one, to survive.
    AM->setSelectionBehavior(QAbstractItemView::SelectRows);
    AM->setSelectionMode(QAbstractItemView::SingleSelection);
    AM->setEditTriggers(QAbstractItemView::NoEditTriggers);
    PP->setSelectionBehavior(QAbstractItemView::SelectRows);
    window.resize(300, 500);
  }
  // Of is called with the same three widgets each time; the first test checks it returns the same
  // keeper on a second call.
  TTimetableGrids *Keeper() { return TTimetableGrids::Of(AM, PP, Label37); }
  QString Hours(int row, int column) const {
    const QTableWidgetItem *item = AM->item(row, column);
    return item ? item->text() : QString();
  }
  QString Periods(int row, int column) const {
    // A negative column reads the periods grid's row header instead of a cell, for the layout
    // whose keeper reports no ruler column.
    if (column < 0) return PP->verticalHeaderItem(row) ? PP->verticalHeaderItem(row)->text() : QString();
    const QTableWidgetItem *item = PP->item(row, column);
    return item ? item->text() : QString();
  }
};

// Summer time in London, offset one hour as 1/24 day; only the day varies, so consecutive days
// refill the same layout.
Timetable::Hours London(int day) {
  return Timetable::ComputeHours(2015, 5, day, 51.5L, -0.12L, 1.0L / 24.0L);
}

// Indexed by the timetable's ruler numbers, 1 for Sun through 7 for Saturn; 0 gives the empty text
// shown before any ruler is known.
QString English(int planet) {
  static const char *const names[8] = {"", "Sun", "Moon", "Mercury", "Venus", "Mars", "Jupiter", "Saturn"};
  return QString::fromLatin1(names[planet]);
}

// The parameter is the labelColumn flag passed to Grids.
class TimetableGrids : public ::testing::TestWithParam<bool> {};

TEST_P(TimetableGrids, HoursAndPeriodsWithTheirColours) {
  Grids g(GetParam());
  TTimetableGrids *keeper = g.Keeper();
  EXPECT_EQ(keeper, g.Keeper()); // one keeper per grid
  const int ruler = keeper->HourRulerColumn();
  const int start = ruler + 1;
  EXPECT_EQ(g.AM->currentRow(), 0); // "Midnight" at first

  // Before the first complete fill, the periods start at zero hours.
  keeper->ShowPeriods(2015, 5, 26);
  // No hours have been filled yet, so each period starts at zero and the label names row 0, the
  // current row.
  EXPECT_EQ(g.Periods(0, keeper->PeriodStartColumn()), "0h00m00s");
  EXPECT_EQ(g.Periods(14, keeper->PeriodStartColumn()), "0h00m00s");
  EXPECT_EQ(g.Label37->text(), "Midnight");

  const Timetable::Hours h = London(26);
  ASSERT_TRUE(h.Valid);
  keeper->ShowHours(h);
  keeper->ShowPeriods(h.Year, h.Month, h.Day);
  for (int row = 0; row < Timetable::HourCount; ++row) {
    SCOPED_TRACE(row);
    const Timetable::HourRow &r = h.Rows[static_cast<std::size_t>(row)];
    EXPECT_EQ(g.Hours(row, ruler), English(r.Ruler));
    EXPECT_EQ(g.Hours(row, start), QString::fromStdString(r.StartText));
    EXPECT_EQ(keeper->Start(row), r.Start);
    EXPECT_EQ(keeper->Step(row), r.Step);
    // The hidden columns as decimal text of the user's locale.
    bool ok = false;
    // Parsed with the default QLocale, so the test holds whatever decimal separator the
    // environment uses.
    EXPECT_DOUBLE_EQ(QLocale().toDouble(g.Hours(row, start + 1), &ok), static_cast<double>(r.Start));
    EXPECT_TRUE(ok);
    EXPECT_DOUBLE_EQ(QLocale().toDouble(g.Hours(row, start + 2), &ok), static_cast<double>(r.Step));
    EXPECT_TRUE(ok);
    EXPECT_EQ(keeper->HourLabel(row), QString::fromLatin1(HourLabels[row]));
    // Solar midnight, sunrise, transit and sunset in money green with black
    // text, in the ruler and start columns only.
    const bool green = row % 6 == 0;
    for (int column : {ruler, start}) {
      const QTableWidgetItem *item = g.AM->item(row, column);
      EXPECT_EQ(item->background().style() != Qt::NoBrush, green);
      if (green) {
        EXPECT_EQ(item->background().color(), QColor(0xC0, 0xDC, 0xC0));
        EXPECT_EQ(item->foreground().color(), QColor(Qt::black));
      }
    }
    // In the label-column layout the label cell itself is never coloured.
    if (GetParam()) {
      EXPECT_EQ(g.AM->item(row, 0)->background().style(), Qt::NoBrush);
    }
  }
  // Row 0 is still current, so the periods shown are hour 0's, computed from its start and step.
  const Timetable::Periods periods =
      Timetable::ComputePeriods(2015, 5, 26, 0, h.Rows[0].Start, h.Rows[0].Step);
  for (int p = 0; p < Timetable::PeriodCount; ++p) {
    SCOPED_TRACE(p);
    EXPECT_EQ(g.Periods(p, keeper->PeriodRulerColumn()), English(periods[static_cast<std::size_t>(p)].Ruler));
    EXPECT_EQ(g.Periods(p, keeper->PeriodStartColumn()),
              QString::fromStdString(periods[static_cast<std::size_t>(p)].StartText));
    const QTableWidgetItem *item = g.PP->item(p, keeper->PeriodStartColumn());
    // Periods 1, 8 and 15 are the ones the hour's own ruler holds, and only their start cells are
    // coloured.
    EXPECT_EQ(item->background().style() != Qt::NoBrush, p == 0 || p == 7 || p == 14);
    if (keeper->PeriodRulerColumn() >= 0) {
      EXPECT_EQ(g.PP->item(p, keeper->PeriodRulerColumn())->background().style(), Qt::NoBrush);
    }
  }
  // The first period begins where its hour begins, so the two start texts must match.
  EXPECT_EQ(g.Periods(0, keeper->PeriodStartColumn()), g.Hours(0, start));
}

TEST_P(TimetableGrids, SelectionScrollAndFocusSurviveTheRefresh) {
  Grids g(GetParam());
  // Too short for 24 rows, so the vertical scroll bar has a range and a nonzero position can be
  // set.
  g.AM->setFixedHeight(200); // room for a few hours: the grid scrolls
  g.window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&g.window));
  TTimetableGrids *keeper = g.Keeper();
  keeper->ShowHours(London(26));
  g.AM->setFocus();
  // Row 12, the transit hour, is selected before the periods are shown so they follow it.
  g.AM->setCurrentCell(12, keeper->HourRulerColumn());
  keeper->ShowPeriods(2015, 5, 26);
  g.AM->verticalScrollBar()->setValue(g.AM->verticalScrollBar()->maximum() / 2);
  const int scroll = g.AM->verticalScrollBar()->value();
  ASSERT_GT(scroll, 0);
  QTableWidgetItem *const before = g.AM->item(12, keeper->HourRulerColumn());
  // Lets pending layout and scroll events run before the first refresh, so any later change comes
  // from the refresh itself.
  QApplication::processEvents();

  for (int day = 27; day <= 29; ++day) {
    const Timetable::Hours h = London(day);
    keeper->ShowHours(h);
    keeper->ShowPeriods(h.Year, h.Month, h.Day);
    QApplication::processEvents();
    SCOPED_TRACE(day);
    EXPECT_EQ(g.AM->currentRow(), 12);
    ASSERT_EQ(g.AM->selectionModel()->selectedRows().size(), 1);
    EXPECT_EQ(g.AM->selectionModel()->selectedRows().first().row(), 12);
    EXPECT_EQ(g.AM->verticalScrollBar()->value(), scroll);
    EXPECT_EQ(g.AM->item(12, keeper->HourRulerColumn()), before); // the same item, new text
    EXPECT_EQ(g.Label37->text(), "Noon - Sext");
    // The periods are the selected hour's: its ruler in periods 1, 8 and
    // 15, its start first.
    for (int p : {0, 7, 14}) EXPECT_EQ(g.Periods(p, keeper->PeriodRulerColumn()), English(h.Rows[12].Ruler));
    EXPECT_EQ(g.Periods(0, keeper->PeriodStartColumn()), QString::fromStdString(h.Rows[12].StartText));
  }
  // Skipped when no widget holds focus, as can happen without an active window on the display.
  if (QApplication::focusWidget()) {
    EXPECT_EQ(QApplication::focusWidget(), g.AM);
  }
}

TEST_P(TimetableGrids, PolarDateKeepsThePreviousHours) {
  Grids g(GetParam());
  TTimetableGrids *keeper = g.Keeper();
  const int ruler = keeper->HourRulerColumn();
  // May at Tromsø still has sunrise and sunset, so these hours are valid and fill the grid.
  const Timetable::Hours before = Timetable::ComputeHours(2015, 5, 1, 69.65L, 18.96L, 2.0L / 24.0L);
  ASSERT_TRUE(before.Valid);
  keeper->ShowHours(before);
  QStringList shown;
  // Each row's ruler and start text joined, to compare after the invalid date is shown.
  for (int row = 0; row < Timetable::HourCount; ++row) shown << g.Hours(row, ruler) + g.Hours(row, ruler + 1);

  // Midnight sun on a Sunday: the hours stay; the periods take the new
  // date's rulers with the starts kept.
  const Timetable::Hours polar = Timetable::ComputeHours(2015, 6, 21, 69.65L, 18.96L, 2.0L / 24.0L);
  ASSERT_FALSE(polar.Valid);
  keeper->ShowHours(polar);
  // Row 6, the sunrise hour, is made current so the periods follow it: their ruler is the new
  // Sunday's, their start is still May 1's.
  g.AM->setCurrentCell(6, ruler);
  keeper->ShowPeriods(polar.Year, polar.Month, polar.Day);
  for (int row = 0; row < Timetable::HourCount; ++row)
    EXPECT_EQ(g.Hours(row, ruler) + g.Hours(row, ruler + 1), shown[row]) << row;
  EXPECT_EQ(g.Periods(0, keeper->PeriodRulerColumn()), "Sun"); // Sunday's sunrise hour
  EXPECT_EQ(g.Periods(0, keeper->PeriodStartColumn()), QString::fromStdString(before.Rows[6].StartText));
}

// What the grid paints: the green rows stay green with the row selected,
// and alternate rows take the info-tip colour.
TEST_P(TimetableGrids, GreenRowsAndAlternateRowsAsPainted) {
  Grids g(GetParam());
  // Tall enough to show rows 0 to 7, so every cell sampled below is painted in the grab.
  g.AM->setFixedHeight(400); // rows 1 to 8 at least
  g.window.resize(700, 600);
  g.window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&g.window));
  TTimetableGrids *keeper = g.Keeper();
  keeper->ShowHours(London(26));
  g.AM->setCurrentCell(0, keeper->HourRulerColumn());
  QApplication::processEvents();
  const QImage picture = g.AM->viewport()->grab().toImage();
  auto colourAt = [&](int row, int column) {
    const QRect cell = g.AM->visualItemRect(g.AM->item(row, column));
    // Sampled three pixels inside the cell's right edge, where short texts leave the background
    // bare.
    return QColor(picture.pixel(cell.right() - 3, cell.center().y())); // right of the text
  };
  const int ruler = keeper->HourRulerColumn();
  EXPECT_EQ(colourAt(0, ruler), TTimetableGrids::MoneyGreen()); // selected, still green
  EXPECT_EQ(colourAt(0, ruler + 1), TTimetableGrids::MoneyGreen());
  EXPECT_EQ(colourAt(6, ruler + 1), TTimetableGrids::MoneyGreen());
  // Row 1 is the first alternate row and takes the tooltip base colour; row 2 takes the plain base
  // colour.
  EXPECT_EQ(colourAt(1, ruler), g.AM->palette().color(QPalette::ToolTipBase));
  EXPECT_EQ(colourAt(2, ruler), g.AM->palette().color(QPalette::Base));
  EXPECT_NE(colourAt(7, ruler), TTimetableGrids::MoneyGreen());
}

// Runs each test in both layouts and names each run by its layout instead of by the flag's value.
INSTANTIATE_TEST_SUITE_P(Layouts, TimetableGrids, ::testing::Bool(),
                         [](const auto &info) { return info.param ? "LabelColumn" : "RowHeaders"; });

} // namespace
