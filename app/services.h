#pragma once
// What the program asks of the desktop: message boxes, questions, opening a
// web address and random numbers. Everything goes through one replaceable
// object, so that tests can answer questions and record messages.
//
// Guarded() is the one place where errors that would otherwise leave an
// event handler are caught and shown to the user; Quietly() lets them go
// where there is no one left to tell (the program is ending). Once the
// program's end has begun (online/programend.h) the desktop's boxes show
// nothing.
#include <QString>
#include <QUrl>

#include <exception>
#include <utility>

class QWidget;

class IAppServices {
public:
  virtual ~IAppServices() = default;
  // An information box with an OK button.
  virtual void ShowMessage(QWidget *parent, const QString &text) = 0;
  // An error box with an OK button.
  virtual void ShowError(QWidget *parent, const QString &text) = 0;
  // A question with Yes and No; true only for Yes.
  virtual bool Question(QWidget *parent, const QString &text) = 0;
  // Opens a web address in the user's browser.
  virtual bool OpenUrl(const QUrl &url) = 0;
  // A number drawn uniformly from 0 .. bound - 1 (0 when bound is 0).
  virtual quint32 Random(quint32 bound) = 0;
};

// The services in use: the desktop's unless replaced.
IAppServices &Services();
// Replaces the services (nullptr: the desktop's again); returns the previous
// replacement, or nullptr. The caller keeps ownership.
IAppServices *SetServices(IAppServices *services);

// Shows an error message; never throws.
void ReportError(QWidget *parent, const QString &text) noexcept;

// Runs f and shows any error it raises instead of letting it escape.
// Returns whether f finished without an error.
template <class F>
bool Guarded(QWidget *parent, F &&f) noexcept {
  try {
    std::forward<F>(f)();
    return true;
  } catch (const std::exception &e) {
    ReportError(parent, QString::fromUtf8(e.what()));
  } catch (...) {
    ReportError(parent, QStringLiteral("An unexpected error occurred."));
  }
  return false;
}

// Runs f and lets any error it raises go without a word. Returns whether f
// finished without an error.
template <class F>
bool Quietly(F &&f) noexcept {
  try {
    std::forward<F>(f)();
    return true;
  } catch (...) {
    return false;
  }
}
