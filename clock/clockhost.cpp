// A small window that shows the planetary clock running, with the values
// the main window gives it: 300 by 300 pixels, place 0/0 with the system's
// time zone, Roman numerals from midnight, English.
#include "dtplanetaryclock.h"
#include "soundeffectbells.h"

#include <QApplication>
#include <QPalette>
#include <QWidget>

int main(int argc, char **argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Orvatide"));

  orvatide::SetDefaultBellSinkFactory([] { return std::make_unique<orvatide::SoundEffectBellSink>(); });

  QWidget window;
  window.setWindowTitle(QStringLiteral("Tessavine - Karnefel"));
  window.setFixedSize(300, 300);
  QPalette palette = window.palette();
  palette.setColor(QPalette::Window, QColor(48, 52, 58));
  window.setPalette(palette);
  window.setAutoFillBackground(true);

  auto *clock = new TDTPlanetaryClock(&window);
  clock->setObjectName(QStringLiteral("Clock"));
  clock->setGeometry(0, 0, 300, 300);
  clock->setCursor(Qt::OpenHandCursor);
  clock->SetEnabled(true);
  clock->SetLatitude(0.0);
  clock->SetLongitude(0.0);
  clock->SetTimeZone(0.0);
  clock->SetStyle(TDTCustomPlanetaryClock::stlMidNightRoman);
  clock->SetLanguage(TDTCustomPlanetaryClock::clEnglish);
  clock->SetSystemTimeZone(true);

  window.show();
  return app.exec();
}
