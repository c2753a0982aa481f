// The end of the program: one state for the whole process. Once the end has
// begun (an end signal, the end of the desktop session) nothing waits any
// longer: network jobs that run fail at once and none starts, the
// connection probe stops, the place lookup closes and no message is shown.
// The state is never undone: whoever begins the end quits the application.
#pragma once

#include <QObject>

class TProgramEnd final : public QObject {
  Q_OBJECT

public:
  // Whether the end has begun. Any thread.
  static bool Begun();
  // Begins the end: the first call emits Began at once, on the calling
  // thread; later calls change nothing.
  static void Begin();
  // The object that emits Began, made at the first use.
  static TProgramEnd *Notifier();

signals:
  void Began();

private:
  TProgramEnd() = default;
};
