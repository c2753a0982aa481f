#pragma once
// The most memory a piece of work made resident: the peak resident set of
// the process (Linux keeps it, and lets it be set back to the present
// size) above what was resident when the work began.
#include <QByteArray>
#include <QFile>

#include <malloc.h>

class TPeakMemory {
public:
  // Sets the peak back to the present size and takes that as the base
  // (after the heap has given back what it no longer uses).
  TPeakMemory() {
    malloc_trim(0);
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly)) FReset = clear.write("5") == 1;
    FBase = Status("VmRSS:");
  }
  // Megabytes above the base at the peak since; -1 when not known.
  double PeakMegabytes() const {
    const qint64 peak = Status("VmHWM:");
    if (!FReset || peak < 0 || FBase < 0) return -1;
    return double(peak - FBase) / 1024.0;
  }

private:
  // A line of /proc/self/status in kilobytes, or -1.
  static qint64 Status(const QByteArray &name) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
      if (line.startsWith(name)) return line.mid(name.size()).trimmed().split(' ').value(0).toLongLong();
    return -1;
  }
  bool FReset = false;
  qint64 FBase = -1;
};
