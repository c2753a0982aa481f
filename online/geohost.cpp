// Opens the place lookup form for the place text given on the command line
// and prints the chosen row's cells, one per line.
//
//   orvatide_geohost PLACE [SETTINGS_FILE]
//
// SETTINGS_FILE: a settings file of the program whose API key is used.
#include "online/geosearchform.h"

#include <QApplication>
#include <QDateTime>
#include <QTableWidget>
#include <cstdio>

int main(int argc, char **argv) {
  QApplication App(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Orvatide"));
  const QStringList Arguments = QApplication::arguments();
  if (Arguments.size() < 2 || Arguments.size() > 3) {
    std::fputs("usage: orvatide_geohost PLACE [SETTINGS_FILE]\n", stderr);
    return 2;
  }
  TGeoServiceConfig Config = DefaultGeoServiceConfig();
  if (Arguments.size() == 3) Config.ApiKey = ReadMapApiKey(Arguments[2]);

  TGeoSearchForm Form(nullptr, Config);
  const QDateTime Now = QDateTime::currentDateTimeUtc();
  Form.SearchText = Arguments[1];
  Form.ReferenceDate = Now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss 'UTC'"));
  Form.ReferenceTimestamp = static_cast<long double>(Now.toMSecsSinceEpoch()) / 1000.0L;
  Form.resize(900, 300);
  if (Form.exec() != QDialog::Accepted) return 1;
  const int Row = Form.SGG->currentRow();
  for (int Column = 0; Column < Form.SGG->columnCount(); ++Column) {
    const QTableWidgetItem *Item = Form.SGG->item(Row, Column);
    std::printf("%s\n", (Item ? Item->text() : QString()).toLocal8Bit().constData());
  }
  return 0;
}
