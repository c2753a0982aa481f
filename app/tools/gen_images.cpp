// Draws the pictures the program window needs, into the folder given as the
// only argument:
//   Planet.bmp   the window shape: a white disc of radius 150 centred in a
//                300 by 300 square, with an anti-aliased grey rim, on black
//                corners (uncompressed 24-bit bitmap). Black is the
//                transparent colour; every other pixel belongs to the window.
//   orvatide.png the program's icon, 64 by 64: a small clock face.
//   Icon32.png   the same icon drawn at 32 by 32 (the setup window's icon).
//   Logo.png     the maker's logo, 190 by 38: a small Sun and "Tessavine".
#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QLineF>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QString>

#include <cmath>
#include <cstdio>

namespace {

bool Save(const QImage &image, const QString &fileName, const char *format) {
  QImageWriter writer(fileName, format);
  if (!writer.write(image)) {
    std::fprintf(stderr, "cannot write %s: %s\n", qPrintable(fileName), qPrintable(writer.errorString()));
    return false;
  }
  return true;
}

QImage Planet() {
  QImage image(300, 300, QImage::Format_RGB32);
  image.fill(Qt::black);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing, true);
  p.setPen(Qt::NoPen);
  p.setBrush(Qt::white);
  p.drawEllipse(QRectF(0.0, 0.0, 300.0, 300.0));
  p.end();
  return image.convertToFormat(QImage::Format_RGB888);
}

// Drawn on a 64 by 64 grid and scaled to Pixels.
QImage Icon(int Pixels) {
  const qreal size = 64.0;
  QImage image(Pixels, Pixels, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing, true);
  p.scale(Pixels / size, Pixels / size);
  const QPointF centre(size / 2, size / 2);
  QRadialGradient face(centre, size / 2);
  face.setColorAt(0.0, QColor(0x2a, 0x3f, 0x7a));
  face.setColorAt(1.0, QColor(0x0e, 0x16, 0x33));
  p.setBrush(face);
  p.setPen(QPen(QColor(0xd8, 0xb0, 0x4a), 3.0));
  p.drawEllipse(centre, size / 2 - 2.5, size / 2 - 2.5);
  // Twelve hour marks.
  p.setPen(QPen(QColor(0xf0, 0xe6, 0xc8), 2.0, Qt::SolidLine, Qt::RoundCap));
  for (int i = 0; i < 12; ++i) {
    const qreal a = i * M_PI / 6.0;
    const QPointF dir(std::sin(a), -std::cos(a));
    p.drawLine(centre + dir * 22.0, centre + dir * 26.0);
  }
  // A small Sun at the top of the dial, and the two hands.
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0xf5, 0xc5, 0x3a));
  p.drawEllipse(QPointF(centre.x(), centre.y() - 12.0), 4.5, 4.5);
  p.setPen(QPen(QColor(0xf0, 0xe6, 0xc8), 3.0, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(centre, centre + QPointF(11.0, 6.0));
  p.setPen(QPen(QColor(0xf0, 0xe6, 0xc8), 2.0, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(centre, centre + QPointF(-5.0, -19.0));
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0xd8, 0xb0, 0x4a));
  p.drawEllipse(centre, 2.5, 2.5);
  p.end();
  return image;
}

QImage Logo() {
  QImage image(190, 38, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing, true);
  p.setRenderHint(QPainter::TextAntialiasing, true);
  // A Sun with eight rays at the left.
  const QPointF sun(19.0, 19.0);
  p.setPen(QPen(QColor(0xd8, 0xb0, 0x4a), 2.0, Qt::SolidLine, Qt::RoundCap));
  for (int i = 0; i < 8; ++i) {
    const qreal a = i * M_PI / 4.0;
    const QPointF dir(std::cos(a), std::sin(a));
    p.drawLine(sun + dir * 11.0, sun + dir * 16.0);
  }
  QRadialGradient disc(sun - QPointF(2.0, 2.0), 9.0);
  disc.setColorAt(0.0, QColor(0xff, 0xe0, 0x7a));
  disc.setColorAt(1.0, QColor(0xe0, 0x98, 0x20));
  p.setPen(Qt::NoPen);
  p.setBrush(disc);
  p.drawEllipse(sun, 8.0, 8.0);
  // The name, as large as fits beside it.
  QFont font(QStringLiteral("DejaVu Serif"));
  font.setBold(true);
  font.setPixelSize(26);
  const QRectF room(40.0, 0.0, 148.0, 38.0);
  while (font.pixelSize() > 8 &&
         QFontMetricsF(font).horizontalAdvance(QStringLiteral("Tessavine")) > room.width())
    font.setPixelSize(font.pixelSize() - 1);
  p.setFont(font);
  p.setPen(QColor(0x2a, 0x3f, 0x7a));
  p.drawText(room, Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Tessavine"));
  p.end();
  return image;
}

} // namespace

int main(int argc, char **argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
    return 2;
  }
  // Text needs the font database, which needs an application; no display.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  int appArgc = 1;
  QGuiApplication app(appArgc, argv);
  const QString folder = QString::fromLocal8Bit(argv[1]);
  bool ok = Save(Planet(), folder + QStringLiteral("/Planet.bmp"), "bmp");
  ok = Save(Icon(64), folder + QStringLiteral("/orvatide.png"), "png") && ok;
  ok = Save(Icon(32), folder + QStringLiteral("/Icon32.png"), "png") && ok;
  ok = Save(Logo(), folder + QStringLiteral("/Logo.png"), "png") && ok;
  return ok ? 0 : 1;
}
