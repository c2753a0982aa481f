// The motto file reader: any bytes load; saving what was loaded gives back
// every line byte for byte; load-save-load gives the same lists and a second
// save the same bytes; entries added in memory survive a save and a load;
// merging the same file twice adds nothing the second time.
#include <QByteArray>
#include <QString>

#include "app/mottos.h"
#include "fuzzsupport.h"
#include "online/textlines.h"

using namespace FuzzSupport;

namespace {

bool SameLists(const TMottoLists &a, const TMottoLists &b) {
  for (int planet = 1; planet <= 7; ++planet)
    if (a[planet] != b[planet]) return false;
  return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  Input input(data, size);
  const int planet = 1 + input.Take<std::uint8_t>() % 7;
  const std::string motto = input.TakeText(40);
  const std::string author = input.TakeText(20);
  const std::string rest = input.TakeRest();
  const QByteArray file(rest.data(), static_cast<qsizetype>(rest.size()));

  TMottoLists lists;
  lists.LoadBytes(file);
  const QByteArray saved = lists.SaveBytes();
  if (lists.Count() == 0) {
    FUZZ_CHECK(saved.isEmpty());
  } else {
    // Nothing changed: the same lines, each with its own line end.
    const QList<TTextLine> before = SplitTextLines(file), after = SplitTextLines(saved);
    FUZZ_CHECK(before.size() == after.size());
    for (qsizetype i = 0; i < before.size(); ++i) {
      FUZZ_CHECK(before[i].Bytes == after[i].Bytes);
      FUZZ_CHECK(before[i].Ending == after[i].Ending || before[i].Ending.isEmpty());
    }
    TMottoLists again;
    again.LoadBytes(saved);
    FUZZ_CHECK(SameLists(lists, again));
    FUZZ_CHECK(again.SaveBytes() == saved);
  }

  // An entry added in memory is written and reads back, when it is one line
  // and its motto holds no separator of its own.
  const QString m = QString::fromUtf8(motto.data(), qsizetype(motto.size()));
  const QString a = QString::fromUtf8(author.data(), qsizetype(author.size()));
  const QString entry = MottoEntry(m, a);
  const bool writable = !entry.contains(QLatin1Char('\r')) && !entry.contains(QLatin1Char('\n')) &&
                        entry.indexOf(QLatin1String("\" - ")) == m.size() + 1;
  lists[planet] << entry;
  const QByteArray withEntry = lists.SaveBytes();
  if (writable) {
    FUZZ_CHECK(!withEntry.isEmpty());
    TMottoLists loaded;
    loaded.LoadBytes(withEntry);
    FUZZ_CHECK(SameLists(lists, loaded));
  }

  // Merging.
  TMottoLists merged;
  const int added = merged.MergeBytes(file);
  FUZZ_CHECK(added == merged.Count());
  FUZZ_CHECK(added <= lists.Count());
  FUZZ_CHECK(merged.MergeBytes(file) == 0);
  return 0;
}
