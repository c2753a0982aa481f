/*
 * An atomic flag marks the end; exchange lets only the first Begin emit Began, from the notifier
 * made at first use.
 */
#include "online/programend.h"

#include <atomic>

namespace {
std::atomic<bool> EndBegun{false};
} // namespace

bool TProgramEnd::Begun() { return EndBegun.load(); }

void TProgramEnd::Begin() {
  if (EndBegun.exchange(true)) return;
  emit Notifier()->Began();
}

TProgramEnd *TProgramEnd::Notifier() {
  static TProgramEnd *const Object = new TProgramEnd;
  return Object;
}
