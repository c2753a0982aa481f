#pragma once
// Shared pieces of the shell's tests: recorded message boxes and a fresh
// pair of XDG folders per test.
#include "../support/ownprocess.h"
#include "app/services.h"

#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>

#include <gtest/gtest.h>

class TFakeServices : public IAppServices {
public:
  QStringList Messages, Errors, Questions;
  bool Answer = false;
  QList<QUrl> Urls;
  QList<quint32> RandomResults; // used in turn; 0 when none left
  QList<quint32> RandomBounds;

  void ShowMessage(QWidget *, const QString &text) override { Messages << text; }
  void ShowError(QWidget *, const QString &text) override { Errors << text; }
  bool Question(QWidget *, const QString &text) override {
    Questions << text;
    return Answer;
  }
  bool OpenUrl(const QUrl &url) override {
    Urls << url;
    return true;
  }
  quint32 Random(quint32 bound) override {
    RandomBounds << bound;
    return RandomResults.isEmpty() ? 0 : RandomResults.takeFirst();
  }
};

// Each test gets its own XDG data and config folders, recorded services and
// the locale en_US.
class ShellTest : public ::testing::Test {
protected:
  void SetUp() override;
  void TearDown() override;

  QString DataHome() const { return FData.path(); }
  QString ConfigHome() const { return FConfig.path(); }
  // <data>/<test program>/Data
  QString SettingsDir() const;
  static QString ReadText(const QString &fileName);
  static void WriteText(const QString &fileName, const QByteArray &bytes);
  // ExpectZeroInOwnProcess (ownprocess.h), the child leaving no folders
  // behind.
  void ExpectZeroInOwnProcessWithFolders(const std::function<int()> &Body);
  // ExpectChecksInOwnProcess (ownprocess.h), the same.
  void ExpectChecksInOwnProcessWithFolders(const std::function<void(TOwnProcessChecks &)> &Body);

  TFakeServices Fake;

private:
  QTemporaryDir FData, FConfig;
  IAppServices *FPrevious = nullptr;
};
