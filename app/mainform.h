#pragma once
// The main window: a round, frameless clock of 300 by 300 pixels that stays
// on top of other windows, keeps out of the task bar, lives in the tray, is
// dragged with the left button and turns opaque when the pointer nears its
// centre. It keeps the clock's place, offset and alarm flags in the settings
// file, shows mottos in the tray balloon and keeps the start-at-log-on entry
// in line with the setup window's tick box.
#include "app/mottos.h"
#include "app/persistentform.h"
#include "app/setupchoices.h"
#include "clock/dtplanetaryclock.h"

#include <QPoint>
#include <QRegion>
#include <QString>
#include <QStringList>

#include <memory>

class QAction;
class QMenu;
class QSystemTrayIcon;
class TSetupForm;

// The files the program keeps for the user: the settings file, the motto
// store, the downloaded motto file, the version file and the start-at-log-on
// entry (empty names where no folder is known).
QStringList KeptFileNames();

class TMainForm : public TPersistentForm {
  Q_OBJECT

public:
  explicit TMainForm(QWidget *parent = nullptr);
  ~TMainForm() override;

  TDTPlanetaryClock *Clock = nullptr;
  QAction *MenuItem1 = nullptr; // "Show"
  QAction *MenuItem2 = nullptr; // "Send to System Tray"
  QAction *MenuItem3 = nullptr; // "Setup"
  QAction *MenuItem4 = nullptr; // "Exit"
  QAction *MenuItem5 = nullptr; // separator
  QMenu *Popup = nullptr;
  QSystemTrayIcon *TrayIcon1 = nullptr;
  TMottoLists Mottos;

  // What the window reads of the setup window: the stored choices (below)
  // until a setup window sets itself. The caller keeps ownership; nullptr
  // returns to the stored choices.
  void SetSetupChoices(ISetupChoices *Choices);
  ISetupChoices &SetupChoices() const;
  // The setup window's choices as its section of the settings file gives
  // them (ReadSetupChoices), made to act as the window's restore makes them
  // act: a ticked planet box sets the clock's alarm flag (over the flag
  // restored from this window's section), and the face style, language and
  // start-at-log-on choice are read from them until the setup window is
  // made. The program calls it once, right after making this window; the
  // design values stand until then, and when the file cannot be read (this
  // window's own restore has reported that).
  void RestoreSetupChoices();
  // The setup window this window made for its "Setup" entry (at the first
  // use, kept until this window goes), or nullptr.
  TSetupForm *OwnSetupForm() const { return FSetupForm.get(); }

  QString BalloonTitle() const { return FBalloonTitle; }
  QString BalloonHint() const { return FBalloonHint; }
  void SetBalloonHint(const QString &Text) { FBalloonHint = Text; }
  // 80 or 255.
  int AlphaBlendValue() const { return FAlphaBlendValue; }
  bool Dragging() const { return MouseIsDown; }

  // The motto store: LoadMottos replaces the lists by its entries, SaveMottos
  // writes them. Both raise EFileError.
  void LoadMottos();
  void SaveMottos();
  // Creates or deletes the start-at-log-on entry by the setup window's box.
  void ApplyStartupShortcut();
  // Saves the settings, the mottos and the start-at-log-on entry as a close
  // of the window does while the program ends: without asking or showing
  // anything (the desktop session is ending).
  void SaveState() noexcept;
  // Ends the program, whatever is open: the program's end begins
  // (online/programend.h: a running lookup, download or update check
  // stops, and nothing is shown), every window shown closes and saves what
  // it can without a word, the clock saves as its close would when it is in
  // the tray, and every event loop ends, nested ones too: the program ends
  // with status 0. The first call acts; later ones change nothing. The end
  // signals call it, and so does the application's Quit event (the end of
  // the desktop session) unless the window has closed already.
  void EndProgram() noexcept;

  void MenuItem1Click(); // Show
  void MenuItem2Click(); // Send to System Tray
  void MenuItem3Click(); // Setup
  void MenuItem4Click(); // Exit
  // Restores a minimized window, picks a motto and shows the balloon.
  void TrayIcon1Click();

  // The opacity for the pointer at X, Y on the face: 255 within 120 pixels
  // of the centre (150, 150), border included, else 80.
  static int AlphaBlendAt(int X, int Y);
  // The window's round shape (from the "Planet" picture); raises
  // std::runtime_error when the picture is missing.
  static QRegion PlanetRegion();
  // Where the window goes at each showing: the primary screen's top-right corner.
  QPoint TopRightPosition() const;
  // Whether a tray can take the window ("Send to System Tray" hides it only then).
  virtual bool TrayAvailable() const;
  // Whether the desktop reads the balloon's text as markup: the tray goes
  // over D-Bus and its notification server announces body markup.
  virtual bool BalloonReadsMarkup() const;
  // The balloon's text as handed to the tray: a motto always shows as plain
  // text, so where the desktop reads markup its '&', '<' and '>' are escaped.
  static QString BalloonText(const QString &Text, bool ReadsMarkup);

signals:
  // The window has closed; the program ends.
  void Closed();
  // The clock has recalculated.
  void ClockChanged();

protected:
  void showEvent(QShowEvent *event) override;
  void closeEvent(QCloseEvent *event) override;
  void contextMenuEvent(QContextMenuEvent *event) override;
  bool eventFilter(QObject *watched, QEvent *event) override;
  void FormClose() override;

private:
  void FormShow();
  void ApplyShape();
  void ChooseBalloonMotto();
  void CopySetupChoices();
  void SetAlphaBlendValue(int Value);
  void UpdateMenu();
  // The program ends: saves as this window's close would, unless it has closed.
  void SaveWhatNoCloseSaved() noexcept;

  TStoredSetupChoices FStoredChoices;
  ISetupChoices *FChoices = nullptr;
  std::unique_ptr<TSetupForm> FSetupForm;
  QString FBalloonTitle;
  QString FBalloonHint;
  int FAlphaBlendValue = 80;
  bool MouseIsDown = false;
  QPoint Down;
  bool FClosed = false; // the window has closed: the program ends
};
