// Failures inside the running clock: they reach the clock's error sink once,
// not once a second, and the clock keeps ticking. The Moon picture is made
// missing or unreadable through its path.
#include "clock_fixture.h"
#include "clockpixels.h"
#include "clockview.h"
#include "facelayer.h"
#include "handslayer.h"
#include "moonlayer.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <stdexcept>

using namespace clocktest;
using DTPlanetaryClock::LocalDateTime;

namespace {

const LocalDateTime kMorning = At(2015, 4, 1, 9, 0, 0);

// Records what reaches the clock's error sink while it lives.
struct SinkRecorder {
  QStringList messages;
  orvatide::ClockErrorSink previous;
  SinkRecorder() {
    previous = orvatide::SetClockErrorSink([this](const QString &m) { messages << m; });
  }
  ~SinkRecorder() { orvatide::SetClockErrorSink(std::move(previous)); }
};

// Puts the embedded Moon picture back when a test ends.
struct RealMoonAfterwards {
  ~RealMoonAfterwards() { orvatide::SetMoonPicturePath(QString()); }
};

// A tick as the running clock gets it: the timer's timeout.
void FireTimer(TDTCustomPlanetaryClock &clock) {
  QTimer *timer = clock.findChild<QTimer *>();
  ASSERT_NE(timer, nullptr);
  ASSERT_TRUE(QMetaObject::invokeMethod(timer, "timeout", Qt::DirectConnection));
}

TEST(ClockErrors, MissingOrUndecodableMoonPictureKeepsTheLayerAndIsReportedOnce) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString garbage = dir.filePath(QStringLiteral("moon.png"));
  {
    QFile f(garbage);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("\x89PNG\r\n\x1a\n but nothing that decodes");
  }
  for (const QString &path : {garbage, dir.filePath(QStringLiteral("absent.png"))}) {
    SCOPED_TRACE(path.toStdString());
    RealMoonAfterwards restore;
    ClockRig rig(kMorning);
    SinkRecorder sink;
    QSignalSpy changes(rig.clock.get(), &TDTCustomPlanetaryClock::OnChange);
    const QImage before = orvatide::ClockView(*rig.clock).MoonLayer();
    ASSERT_FALSE(before.isNull());

    orvatide::SetMoonPicturePath(path);
    // A day later the Moon must be drawn anew; it is tried again at every
    // tick while the picture is missing.
    for (int s = 1; s <= 5; ++s) {
      rig.time->Set(At(2015, 4, 2, 9, 0, s));
      FireTimer(*rig.clock);
      EXPECT_EQ(orvatide::ClockView(*rig.clock).MoonLayer(), before); // the layer as it was
    }
    EXPECT_EQ(rig.clock->moons, 5);
    EXPECT_EQ(changes.count(), 5); // and the clock ran on
    ASSERT_EQ(sink.messages.size(), 1);
    EXPECT_TRUE(sink.messages[0].contains(path));

    // Once the picture is back the Moon is drawn again; a later failure is
    // news, and reported.
    orvatide::SetMoonPicturePath(QString());
    rig.time->Set(At(2015, 4, 2, 9, 0, 6));
    FireTimer(*rig.clock);
    EXPECT_NE(orvatide::ClockView(*rig.clock).MoonLayer(), before);
    EXPECT_GT(qAlpha(orvatide::ClockView(*rig.clock).MoonLayer().pixel(68 + 40, 128 + 22)),
              200); // lit part of the Moon
    orvatide::SetMoonPicturePath(path);
    rig.time->Set(At(2015, 4, 3, 9, 0, 7));
    FireTimer(*rig.clock);
    (void)orvatide::ClockView(*rig.clock).MoonLayer();
    EXPECT_EQ(sink.messages.size(), 2);
  }
  EXPECT_FALSE(orvatide::MoonDisc(22.5).isNull()); // the real picture is back
}

TEST(ClockErrors, WithoutTheMoonPictureAResizeEmptiesTheLayerOnce) {
  RealMoonAfterwards restore;
  SinkRecorder sink;
  ClockRig rig(kMorning);
  orvatide::SetMoonPicturePath(QStringLiteral("/nonexistent/moon.png"));
  rig.clock->resize(200, 200);
  rig.Repaint();
  const QImage &moon = orvatide::ClockView(*rig.clock).MoonLayer();
  ASSERT_EQ(moon.size(), QSize(200, 200));
  EXPECT_EQ(qAlpha(moon.pixel(100 - 40, 100)), 0); // no Moon, not one misplaced
  // The layers have the clock's size, so a paint redraws nothing more.
  rig.clock->ResetCounts();
  rig.Repaint();
  rig.Repaint();
  EXPECT_EQ(rig.clock->faces + rig.clock->moons, 0);
  EXPECT_EQ(sink.messages.size(), 1);
}

// A time source that fails while told to.
class FailingTimeSource final : public DTPlanetaryClock::ClockTimeSource {
public:
  explicit FailingTimeSource(bool &fail) : fail_(fail) {}
  DTPlanetaryClock::LocalDateTime Now() const override {
    if (fail_) throw std::runtime_error("no time to be had");
    return kMorning;
  }
  Extended SystemOffset() const override { return 2.0L / 24.0L; }

private:
  bool &fail_;
};

TEST(ClockErrors, AFailingTickIsReportedOnceUntilATickSucceeds) {
  bool fail = false;
  ClockRig rig(kMorning);
  rig.clock->SetTimeSource(std::make_unique<FailingTimeSource>(fail));
  SinkRecorder sink;
  QSignalSpy changes(rig.clock.get(), &TDTCustomPlanetaryClock::OnChange);

  fail = true;
  for (int i = 0; i < 4; ++i) FireTimer(*rig.clock); // nothing escapes the slot
  ASSERT_EQ(sink.messages.size(), 1);
  EXPECT_TRUE(sink.messages[0].contains(QStringLiteral("no time to be had")));
  EXPECT_EQ(changes.count(), 0);

  fail = false;
  FireTimer(*rig.clock);
  EXPECT_EQ(changes.count(), 1);
  fail = true;
  FireTimer(*rig.clock);
  FireTimer(*rig.clock);
  EXPECT_EQ(sink.messages.size(), 2);
}

QStringList *gWarnings = nullptr;
void RecordWarning(QtMsgType type, const QMessageLogContext &, const QString &text) {
  if (gWarnings && type == QtWarningMsg) *gWarnings << text;
}

TEST(ClockErrors, WithoutASinkOrWithAFailingOneTheMessageIsLogged) {
  QStringList warnings;
  gWarnings = &warnings;
  const QtMessageHandler oldHandler = qInstallMessageHandler(RecordWarning);
  orvatide::ClockErrorSink previous = orvatide::SetClockErrorSink(nullptr);
  orvatide::ReportClockError(QStringLiteral("first"));
  orvatide::SetClockErrorSink([](const QString &) { throw std::runtime_error("the sink broke"); });
  orvatide::ReportClockError(QStringLiteral("second"));
  orvatide::SetClockErrorSink(std::move(previous));
  qInstallMessageHandler(oldHandler);
  gWarnings = nullptr;
  ASSERT_EQ(warnings.size(), 2);
  EXPECT_TRUE(warnings[0].contains(QStringLiteral("first")));
  EXPECT_TRUE(warnings[1].contains(QStringLiteral("second")));
}

} // namespace
