// Bodies of the shapes a reply of the map services may take, each as large
// as a reply may be (MaxReplyBytes): a realistic reply of twenty places, and
// for every bound of the scan the worst body of that shape, refused or
// accepted. The benchmark reads them; the fuzz target of the replies starts
// from them.
#pragma once

#include <QByteArray>
#include <vector>

struct TReplyShape {
  const char *Name;
  QByteArray (*Make)();
};

// In a fixed order, with names that can be file names.
const std::vector<TReplyShape> &ReplyShapes();
