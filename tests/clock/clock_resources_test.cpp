// The embedded Moon picture and bell sounds, and the fonts of the face.
#include "bellsink.h"
#include "clockpixels.h"
#include "clockview.h"
#include "facelayer.h"
#include "handslayer.h"
#include "media.h"
#include "moonlayer.h"
#include "soundeffectbells.h"

#include <QCoreApplication>
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QImage>
#include <QtEndian>

#include <gtest/gtest.h>

namespace {

TEST(ClockResources, MoonPictureIsTheFullMoonOnBlack) {
  orvatide::InitMediaResources();
  QFile file(QStringLiteral(":/Moon200x200"));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray bytes = file.readAll();
  ASSERT_TRUE(bytes.startsWith("\x89PNG"));
  QImage moon;
  ASSERT_TRUE(moon.loadFromData(bytes, "PNG"));
  EXPECT_EQ(moon.size(), QSize(200, 200));
  EXPECT_FALSE(moon.hasAlphaChannel());
  EXPECT_EQ(moon.pixel(0, 0) & 0xFFFFFF, 0u); // black sky in the corners
  EXPECT_EQ(moon.pixel(199, 199) & 0xFFFFFF, 0u);
  // The disc fills the square: bright near the edge midpoints.
  for (QPoint p : {QPoint(100, 2), QPoint(2, 100), QPoint(197, 100), QPoint(100, 197)})
    EXPECT_GT(qGray(moon.pixel(p)), 60) << p.x() << "," << p.y();
  // Maria are darker than the highlands: Mare Crisium (right) and Mare
  // Imbrium (upper left) against the southern highlands.
  const int highlands = qGray(moon.pixel(130, 165));
  EXPECT_LT(qGray(moon.pixel(182, 71)) + 40, highlands);
  EXPECT_LT(qGray(moon.pixel(75, 55)) + 40, highlands);
}

TEST(ClockResources, FiveDistinctBellsInCdFormat) {
  orvatide::InitMediaResources();
  QByteArray previous;
  for (int i = 0; i < 5; ++i) {
    QFile file(QStringLiteral(":/Bell%1").arg(i));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << i;
    const QByteArray wav = file.readAll();
    ASSERT_GT(wav.size(), 44);
    const auto *d = reinterpret_cast<const uchar *>(wav.constData());
    EXPECT_EQ(wav.left(4), QByteArray("RIFF"));
    EXPECT_EQ(wav.mid(8, 8), QByteArray("WAVEfmt "));
    EXPECT_EQ(qFromLittleEndian<quint16>(d + 20), 1); // PCM
    EXPECT_EQ(qFromLittleEndian<quint16>(d + 22), 2); // stereo
    EXPECT_EQ(qFromLittleEndian<quint32>(d + 24), 44100u);
    EXPECT_EQ(qFromLittleEndian<quint16>(d + 34), 16);
    const double seconds = qFromLittleEndian<quint32>(d + 40) / (44100.0 * 4);
    EXPECT_GE(seconds, 1.65) << i;
    EXPECT_LE(seconds, 1.85) << i;
    EXPECT_NE(wav, previous);
    previous = wav;
  }
}

} // namespace

namespace {

// The real sink, on whatever audio this machine has (on a test machine
// usually none): every bell returns at once, a new one cuts the last, and
// a name that is not a bell plays nothing.
TEST(ClockResources, TheRealBellSinkPlaysOrStaysSilent) {
  orvatide::SoundEffectBellSink bells;
  for (int round = 0; round < 2; ++round)
    for (int i = 0; i < 5; ++i) bells.Play(QStringLiteral("Bell%1").arg(i));
  bells.Play(QStringLiteral("Bell9"));
  bells.Play(QString());
  QCoreApplication::processEvents();
}

} // namespace

namespace {

// The generic names resolve to the faces the run and test scripts install,
// whatever other metric-compatible faces the machine has, and a font height
// is the height of a line of text.
TEST(ClockResources, FaceFontsAreDejaVuSansAndLiberationSerif) {
  const struct {
    const char *family, *face;
  } cases[] = {{"Sans", "DejaVu Sans"}, {"Times", "Liberation Serif"}};
  for (const auto &k : cases) {
    if (!QFontDatabase::hasFamily(QString::fromLatin1(k.face))) {
      ADD_FAILURE() << k.face << " is not installed (scripts/install-deps.sh installs it)";
      continue;
    }
    for (int height : {10, 18, 25}) {
      const QFont font = orvatide::FaceFont(QString::fromLatin1(k.family), height);
      EXPECT_EQ(QFontInfo(font).family(), QString::fromLatin1(k.face)) << k.family;
      EXPECT_NEAR(orvatide::TextSize(font, QStringLiteral("X")).height(), height, 1.5)
          << k.family << " " << height;
    }
  }
}

} // namespace
