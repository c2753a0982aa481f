// A process-wide setting that tests replace, guarded for use from any thread.
#pragma once

#include <QMutex>
#include <QMutexLocker>

template <class T>
class TSharedValue {
public:
  T Get() {
    QMutexLocker Lock(&FMutex);
    return FValue;
  }
  void Set(const T &Value) {
    QMutexLocker Lock(&FMutex);
    FValue = Value;
  }

private:
  QMutex FMutex;
  T FValue{};
};
