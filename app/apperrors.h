#pragma once
// The error the program's file routines raise: a settings file, motto file or
// folder that cannot be read or written. It carries a message for the user.
#include <QString>

#include <stdexcept>

class EFileError : public std::runtime_error {
public:
  explicit EFileError(const QString &message) : std::runtime_error(message.toStdString()) {}
  QString Message() const { return QString::fromUtf8(what()); }
};
