#pragma once
// Keeps the timetable's two grids: the hours grid (a row per temporal hour:
// ruler, civil start) and the periods grid (a row per period of the selected
// hour: ruler, civil start). Items are updated in place, so that the
// selected hour, the scroll position and the keyboard focus survive the
// refresh that runs every second.
//
// The hours grid has the hour's label either as its first column or as its
// row headers, then the ruler and the start (and any hidden columns after
// them); the periods grid has the ruler either as its first column or as
// its row headers, then the start. The keeper finds out which from the
// column count.
#include "app/timetable.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QString>

#include <array>

class QLabel;
class QTableWidget;

class TTimetableGrids : public QObject {
  Q_OBJECT

public:
  // $C0DCC0: the rows of solar midnight, sunrise, transit and sunset, and
  // the periods of the hour's own ruler.
  static QColor MoneyGreen() { return QColor(0xC0, 0xDC, 0xC0); }

  // The keeper of these grids, made at the first call (a child of the hours
  // grid). It sets up the cells' colours and selects the first hour when no
  // hour is selected.
  static TTimetableGrids *Of(QTableWidget *HoursGrid, QTableWidget *PeriodsGrid, QLabel *HourLabel);

  // Shows the hours of a complete fill; a date on which the Sun does not
  // rise or set changes nothing (the grid keeps the previous date's hours).
  void ShowHours(const Timetable::Hours &Hours);
  // Fills the periods grid with the selected hour's periods on the given
  // date and puts the hour's label into the label.
  void ShowPeriods(int Year, int Month, int Day);

  // The selected hour, 0..23 (0 when none is).
  int SelectedHour() const;
  // The label of an hour as the grid shows it.
  QString HourLabel(int Hour) const;
  // Start and period step of an hour as last shown (0 before the first
  // complete fill).
  Extended Start(int Hour) const { return FStart.at(static_cast<std::size_t>(Hour)); }
  Extended Step(int Hour) const { return FStep.at(static_cast<std::size_t>(Hour)); }

  // Qt columns of the hours grid's ruler and start, and of the periods
  // grid's ruler (-1: the row headers) and start.
  int HourRulerColumn() const { return FHourRulerCol; }
  int PeriodRulerColumn() const { return FPeriodRulerCol; }
  int PeriodStartColumn() const { return FPeriodRulerCol + 1; }

private:
  TTimetableGrids(QTableWidget *HoursGrid, QTableWidget *PeriodsGrid, QLabel *HourLabel);
  void Prepare();

  QPointer<QTableWidget> FHours, FPeriods;
  QPointer<QLabel> FLabel;
  int FHourRulerCol = 1;
  int FPeriodRulerCol = 0;
  std::array<Extended, Timetable::HourCount> FStart{}, FStep{};
};
