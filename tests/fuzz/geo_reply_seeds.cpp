// Writes the large seeds of the map replies' fuzz target: each shape of
// tests/support/replyshapes.h, as large as a reply may be, into the folder
// given, one file per shape. Kept out of the repository for their size.
// A shape larger than a reply may be would be refused for its size alone,
// never reaching the bound it is meant to test: none is written then, and
// the writer fails.
//
//   geo_reply_seeds FOLDER
#include "online/replyscan.h"
#include "replyshapes.h"

#include <QDir>
#include <QFile>
#include <QString>

#include <cstdio>

int main(int argc, char **argv) {
  if (argc != 2) {
    std::fputs("usage: geo_reply_seeds FOLDER\n", stderr);
    return 2;
  }
  const QDir Folder(QString::fromLocal8Bit(argv[1]));
  if (!Folder.mkpath(QStringLiteral("."))) {
    std::fprintf(stderr, "geo_reply_seeds: cannot make %s\n", argv[1]);
    return 1;
  }
  for (const TReplyShape &Shape : ReplyShapes()) {
    QFile File(Folder.filePath(QString::fromLatin1(Shape.Name) + QStringLiteral(".xml")));
    const QByteArray Body = Shape.Make();
    if (Body.size() > MaxReplyBytes) {
      std::fprintf(stderr, "geo_reply_seeds: the shape %s has %lld bytes, more than a reply may have (%lld)\n",
                   Shape.Name, static_cast<long long>(Body.size()), static_cast<long long>(MaxReplyBytes));
      return 1;
    }
    if (!File.open(QIODevice::WriteOnly) || File.write(Body) != Body.size() || !File.flush()) {
      std::fprintf(stderr, "geo_reply_seeds: cannot write %s\n", qPrintable(File.fileName()));
      return 1;
    }
  }
  return 0;
}
