// The computer's clock and zone.
#include "apparent.h"
#include "sun.h"

#include <ctime>

namespace DTPlanetaryClock {

namespace {

std::timespec CurrentInstant() {
  std::timespec ts{};
  if (clock_gettime(CLOCK_REALTIME, &ts) != 0) {
    ts.tv_sec = std::time(nullptr);
    ts.tv_nsec = 0;
  }
  return ts;
}

} // namespace

LocalDateTime SystemTimeSource::Now() const {
  const std::timespec ts = CurrentInstant();
  last_ = ts.tv_sec;
  hasLast_ = true;
  LocalDateTime now;
  std::tm local{};
  if (localtime_r(&ts.tv_sec, &local) == nullptr) return now;
  now.Year = local.tm_year + 1900;
  now.Month = local.tm_mon + 1;
  now.Day = local.tm_mday;
  now.Hour = local.tm_hour;
  now.Minute = local.tm_min;
  now.Second = local.tm_sec;
  now.Millisecond = static_cast<int>(ts.tv_nsec / 1000000);
  return now;
}

Extended SystemTimeSource::SystemOffset() const {
  // The offset at the instant the last Now() read, so that a change of
  // summer time between the two calls cannot mix two offsets.
  if (!hasLast_) return LocalUtcOffsetAt(CurrentInstant().tv_sec);
  return LocalUtcOffsetAt(last_);
}

} // namespace DTPlanetaryClock
