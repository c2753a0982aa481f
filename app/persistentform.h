#pragma once
// The base of the program's windows: the Qt properties of the components a
// window owns are saved to the user's settings file at every close request
// and restored whenever the window registers which properties persist.
//
// A window registers patterns with AddPersistentProperty from its
// constructor, after creating its components:
//   "Checked"              that property of every owned component
//   "TCheckBox.Checked"    that property of components of exactly that class
//   "SaturnBox.Checked"    that property of the component of that name
// Patterns are compared without regard to letter case. Each registration
// restores every property registered so far.
//
// Settings file: <data folder>/<program file name>/Data/<title>.dat, where the
// data folder is $XDG_DATA_HOME (~/.local/share when that is unset, empty or
// relative), an INI file with one
// section per window (the window's object name), keys "<component>.<property>".
// Numbers in it are written with a full stop in every locale and read with a
// full stop or a comma for the decimal separator.
#include <QHash>
#include <QMetaProperty>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <memory>

// Folder identifiers of GetSpecialFolder.
inline constexpr int CSIDL_STARTUP = 7;        // $XDG_CONFIG_HOME/autostart
inline constexpr int CSIDL_LOCAL_APPDATA = 28; // $XDG_DATA_HOME

// The path of a special folder without a trailing separator. A relative
// XDG variable is ignored, as the XDG rules say: the default under the home
// folder stands instead. Empty when no home folder is known either.
QString GetSpecialFolder(int CSIDL);
// The running program's file name without folder and extension.
QString ProgramFileBaseName();
// The application title that names the settings file and the motto store.
QString ApplicationTitle();
// <data folder>/<program file name>/Data, or empty when no data folder is known.
QString SettingsFolder();
// A file in the settings folder, or empty when no data folder is known.
QString SettingsFolderFile(const QString &name);
// The settings file: <settings folder>/<title>.dat; empty when no data
// folder is known.
QString SettingsFileName();
// The version file of the update check: <settings folder>/<title>.ver;
// empty when no data folder is known.
QString VersionFileName();

// Text of a property value as stored in the settings file; empty for kinds
// that are never stored (enumerations, sets, unknown types) and for values
// that have no text (a colour without a name).
QString PropertyToText(const QObject *Instance, const QMetaProperty &PropInfo);
// Sets the property from its stored text. A text that does not convert, or
// a property that cannot be written, leaves the property as it was; the
// result tells whether the value was applied.
bool TextToProperty(QObject *Instance, const QMetaProperty &PropInfo, const QString &Text);
// The value a stored text gives a property of type int, or of type bool,
// by the rules of TextToProperty; false when the text does not convert.
bool TextToInteger(const QString &Text, int &Value);
bool TextToBoolean(const QString &Text, bool &Value);

class TIniFile;

class TPersistentForm : public QWidget {
  Q_OBJECT

public:
  // Name: the window's object name, which is also its section.
  explicit TPersistentForm(const QString &Name, QWidget *parent = nullptr,
                           Qt::WindowFlags flags = Qt::WindowFlags());
  ~TPersistentForm() override;

  // Registers a pattern (once) and restores all registered properties. A
  // settings file that cannot be read is reported once, however many
  // windows read it.
  void AddPersistentProperty(const QString &Pattern);

  // Restores every persistent property from the settings file. Raises
  // EFileError when the file exists but cannot be read. The file is read
  // once for all the restores of one turn of the event loop (the
  // registrations of a window's creation), and again when it has changed.
  // A stored text that does not convert leaves its property as it was.
  virtual void LoadProperties();
  // Stores every persistent property in the settings file (created with its
  // folder when needed). Raises EFileError when it cannot be written; the
  // file is then left as it was. A key whose stored text did not convert
  // at the last restore keeps its line while its property still has the
  // value it had then.
  virtual void SaveProperties();
  // Whether Prefix.PropName (or the bare PropName) is registered.
  virtual bool IsPersistent(const QString &Prefix, const QString &PropName) const;
  virtual void SortPersistentProperties();

  // The close request's first step: saves the settings, then asks
  // FormCloseQuery. A save that fails ends the request: its error is shown,
  // FormCloseQuery is not asked and the window stays open, its values kept
  // for a later attempt. While the program ends the settings are saved as
  // far as they can be, without a word, and a failed save holds nothing.
  virtual bool CloseQuery();
  // Whether the program is ending (its end has begun: an end signal, the
  // end of the desktop session; online/programend.h): close requests then
  // save what they can without asking or showing anything, and nothing
  // holds them.
  virtual bool ProgramEnding() const;

  bool Loading() const { return FLoading; }
  QString IniFileName() const { return FIniFileName; }
  QString Section() const { return FSection; }
  QStringList PersistList() const { return FPersistList; }

  // The components whose properties may persist, in creation order: the
  // window's named descendants, each after its parent.
  virtual QObjectList OwnedComponents() const;
  // A component's properties in the order they are saved and restored: by
  // name, character codes compared; a property hidden by a derived class's
  // property of the same name (letter case ignored) is left out.
  static QList<QMetaProperty> SortedProperties(const QObject *Component);
  // The class name used by patterns (without namespace).
  static QString ComponentClassName(const QObject *Component);

protected:
  // Uses another settings file (tests, or a window that keeps its own).
  void SetIniFileName(const QString &FileName) { FIniFileName = FileName; }
  // The window's own answer to a close request (true: it may close).
  virtual bool FormCloseQuery() { return true; }
  // Runs when the window closes, after the settings were saved. An error it
  // raises ends the close request as a failed save does (shown once, the
  // window stays); while the program ends it is let go.
  virtual void FormClose() {}
  void closeEvent(QCloseEvent *event) override;

private:
  bool Persists(const QObject *Component, const QMetaProperty &Property) const;
  // The settings file as read by the last restore, or read now when there
  // was none or the file has changed since.
  const TIniFile &CurrentSettings();

  struct TSettingsCache;
  std::unique_ptr<TSettingsCache> FCache;
  // Keys whose stored text did not convert, with the text of the value
  // their property kept.
  QHash<QString, QString> FUnconverted;
  QString FIniFileName;
  QString FSection;
  QStringList FPersistList;
  bool FLoading = false;
};
