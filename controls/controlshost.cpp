// A small window with the five entry edits, each with its values below it,
// updated on every change. "Read-only" makes all five read-only, to try
// which keys still step them.
#include <QApplication>
#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

#include "datetimeedit.h"
#include "latlngedit.h"
#include "timezoneedit.h"

namespace {

// Narrowed to double for QString::number; fixed notation, ten decimals unless asked otherwise.
QString Number(long double value, int decimals = 10) {
  return QString::number(static_cast<double>(value), 'f', decimals);
}

// Edit must emit TMaskedEdit::Changed; describe turns the edit into the text shown below it.
template <class Edit, class Describe>
Edit *AddRow(QFormLayout *form, const QString &caption, Describe describe) {
  auto *edit = new Edit;
  auto *values = new QLabel;
  values->setTextInteractionFlags(Qt::TextSelectableByMouse);
  // The label is the connection's context, so the refresh stops when the label is destroyed.
  auto refresh = [edit, values, describe] { values->setText(describe(*edit)); };
  QObject::connect(edit, &TMaskedEdit::Changed, values, refresh);
  // Run once here so the label shows the edit's first values before any change.
  refresh();
  auto *cell = new QWidget;
  auto *column = new QVBoxLayout(cell);
  column->setContentsMargins(0, 0, 0, 0);
  // Aligned left so the edit keeps its own width instead of stretching across the column.
  column->addWidget(edit, 0, Qt::AlignLeft);
  column->addWidget(values);
  form->addRow(caption, cell);
  return edit;
}

} // namespace

int main(int argc, char **argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Orvatide"));

  QWidget window;
  window.setWindowTitle(QStringLiteral("Orvatide entry edits"));
  auto *form = new QFormLayout(&window);

  // Kept so the read-only box can reach all five edits.
  QList<TMaskedEdit *> edits;
  edits << AddRow<TLatEdit>(form, QStringLiteral("Latitude"), [](const TLatEdit &e) {
    return QStringLiteral("radians %1   %2   %3   %4   %5")
        .arg(Number(e.radians()), e.DegMin(), e.DegMinSec(), e.HourMin(), e.HourMinSec());
  });
  edits << AddRow<TLngEdit>(form, QStringLiteral("Longitude"), [](const TLngEdit &e) {
    return QStringLiteral("radians %1   day %2   %3   %4   %5   %6   %7   %8")
        .arg(Number(e.radians()), Number(e.AsDayFraction()), e.DegMin(), e.DegMinSec(), e.HourMin(),
             e.HourMinSec(), e.ZodiacMin(), e.ZodiacMinSec());
  });
  // Shared by the offset and time-of-day rows, both passed as TTimeAngleEdit.
  auto describeTime = [](const TTimeAngleEdit &e) {
    return QStringLiteral("radians %1   hours %2   minutes %3   seconds %4   day %5")
        .arg(Number(e.radians()), Number(e.AsHours(), 6), Number(e.AsMinutes(), 4), Number(e.AsSeconds(), 2),
             Number(e.AsDayFraction()));
  };
  edits << AddRow<TTimeZone>(form, QStringLiteral("Offset"), describeTime);
  edits << AddRow<TADTimeEdit>(form, QStringLiteral("Time of day"), describeTime);
  edits << AddRow<TDateTimeEdit>(form, QStringLiteral("Date-time"), [](const TDateTimeEdit &e) {
    // Zero-padded to two digits: 7 becomes "07".
    auto two = [](int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); };
    // Each multi-argument arg fills the lowest numbered markers left, so the calls take %1–%2, %3,
    // %4–%8, %9, %10, %11, %12 and %13–%14 in turn.
    return QStringLiteral(
               "JD %1   Unix %2\n%3-%4-%5 %6:%7:%8   day %9 of %10, %11 days in the "
               "month, weekday %12, %13%14")
        .arg(Number(e.JulianDay(), 8), Number(e.UnixTimeStamp(), 3))
        .arg(e.Year())
        .arg(two(e.Month()), two(e.Day()), two(e.Hour()), two(e.Minutes()), two(e.Seconds()))
        .arg(e.DayOfYear())
        .arg(e.DaysInYear())
        .arg(e.DaysInMonth())
        .arg(e.WeekDay())
        .arg(e.Calendar(), e.Leap() ? QStringLiteral(", leap year") : QString());
  });

  auto *readOnly = new QCheckBox(QStringLiteral("Read-only"));
  // The list of pointers is copied into the handler, so it outlives main's locals.
  QObject::connect(readOnly, &QCheckBox::toggled, &window, [edits](bool on) {
    for (TMaskedEdit *edit : edits) edit->setReadOnly(on);
  });
  form->addRow(QString(), readOnly);

  window.show();
  return app.exec();
}
