#pragma once
// The error the program's file routines raise: a settings file, motto file or
// folder that cannot be read or written. It carries a message for the user.
// It lives beside the INI file class, which raises it, so that every library
// that reads or writes such files can use it.
#include <QString>

#include <stdexcept>

class EFileError : public std::runtime_error {
public:
  explicit EFileError(const QString &message) : std::runtime_error(message.toStdString()) {}
  QString Message() const { return QString::fromUtf8(what()); }
};
