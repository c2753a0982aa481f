// A test's own files, read and written whole.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <gtest/gtest.h>

// The bytes of FileName, or "(none)" when it cannot be read.
inline QByteArray FileBytes(const QString &FileName) {
  QFile File(FileName);
  return File.open(QIODevice::ReadOnly) ? File.readAll() : QByteArray("(none)");
}

// FileName made to hold Bytes; a failure fails the test.
inline void WriteFileBytes(const QString &FileName, const QByteArray &Bytes) {
  QFile File(FileName);
  ASSERT_TRUE(File.open(QIODevice::WriteOnly | QIODevice::Truncate));
  ASSERT_EQ(File.write(Bytes), Bytes.size());
}
