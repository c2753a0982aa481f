/*
 * Gives windows settings that persist. Properties of named child objects, chosen by pattern, are
 * turned into text and back. They are kept in one section of an INI-style file under the XDG data
 * folder. Loading reads a cached copy of the file, which lives for one turn of the event loop and
 * is renewed when the file's stamp changes. Saving leaves alone any stored text that would only be
 * replaced by a fallback. Closing saves first and then asks the form whether it may close.
 */
#include "app/persistentform.h"

#include "app/services.h"
#include "online/fileerror.h"
#include "online/inifile.h"
#include "online/programend.h"

#include <QCloseEvent>
#include <QColor>
#include <QCoreApplication>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QMetaEnum>
#include <QSet>
#include <QTimer>

#include <sys/stat.h>

#include <charconv>
#include <cmath>
#include <limits>
#include <map>
#include <utility>

// ---------------------------------------------------------------- folders

namespace {
// An XDG base folder: the variable's path when it is absolute; otherwise
// (unset, empty or relative, which the XDG rules say to ignore) the default
// under the home folder.
QString XdgFolder(const char *variable, const char *defaultUnderHome) {
  const QString value = qEnvironmentVariable(variable);
  // For example, XDG_DATA_HOME=data is relative and ignored, giving the home folder plus
  // /.local/share.
  if (!value.isEmpty() && QDir::isAbsolutePath(value)) return value;
  const QString home = QDir::homePath();
  if (home.isEmpty() || QDir::isRelativePath(home)) return QString();
  return home + QLatin1String(defaultUnderHome);
}
} // namespace

// Only the two folder ids handled below are known; every other id gives an empty path.
QString GetSpecialFolder(int CSIDL) {
  QString path;
  switch (CSIDL) {
    case CSIDL_LOCAL_APPDATA:
      path = XdgFolder("XDG_DATA_HOME", "/.local/share");
      break;
    case CSIDL_STARTUP:
      path = XdgFolder("XDG_CONFIG_HOME", "/.config");
      if (!path.isEmpty()) path += QStringLiteral("/autostart");
      break;
    default:
      return QString();
  }
  if (path.isEmpty() || QDir::isRelativePath(path)) return QString();
  while (path.size() > 1 && path.endsWith(QLatin1Char('/'))) path.chop(1);
  return path;
}

QString ProgramFileBaseName() {
  return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
}

QString ApplicationTitle() { return QCoreApplication::applicationName(); }

QString SettingsFolder() {
  const QString data = GetSpecialFolder(CSIDL_LOCAL_APPDATA);
  const QString program = ProgramFileBaseName();
  if (data.isEmpty() || program.isEmpty()) return QString();
  // For example, the data folder $HOME/.local/share and a program file named clock give
  // $HOME/.local/share/clock/Data.
  return data + QLatin1Char('/') + program + QStringLiteral("/Data");
}

QString SettingsFolderFile(const QString &name) {
  const QString folder = SettingsFolder();
  // An unknown folder makes every settings file name empty: loading then does nothing, and saving
  // raises EFileError.
  return folder.isEmpty() ? QString() : folder + QLatin1Char('/') + name;
}

QString SettingsFileName() { return SettingsFolderFile(ApplicationTitle() + QStringLiteral(".dat")); }

QString VersionFileName() { return SettingsFolderFile(ApplicationTitle() + QStringLiteral(".ver")); }

// ------------------------------------------------------ property texts

namespace {

enum class Kind { None, Integer, Unsigned, Character, Float, LongDouble, String, Boolean, Color, Cursor };

Kind KindOf(const QMetaProperty &p) {
  // Color and cursor are matched by type name before the numeric switch. long double is compared
  // by type because it has no built-in id.
  if (p.isEnumType()) return Kind::None; // enumerations and sets are never stored
  const QByteArray typeName = p.typeName();
  const QMetaType type = p.metaType();
  if (typeName == "TColor" || type.id() == QMetaType::QColor) return Kind::Color;
  if (typeName == "TCursor" || type.id() == QMetaType::QCursor) return Kind::Cursor;
  if (type == QMetaType::fromType<long double>()) return Kind::LongDouble;
  switch (type.id()) {
    case QMetaType::Bool:
      return Kind::Boolean;
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Long:
    case QMetaType::Short:
      return Kind::Integer;
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::ULong:
    case QMetaType::UShort:
      return Kind::Unsigned;
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::QChar:
    case QMetaType::Char16:
    case QMetaType::Char32:
      return Kind::Character;
    case QMetaType::Double:
    case QMetaType::Float:
      return Kind::Float;
    case QMetaType::QString:
      return Kind::String;
    default:
      return Kind::None;
  }
}

// Numbers are written with a full stop, whatever the user's locale, and
// read with a full stop or a comma for the decimal separator: a settings
// file written under one locale reads the same under any other. Group
// separators are never taken.

// General format, up to 15 significant digits.
QString FloatText(double v) {
  QLocale c = QLocale::c();
  c.setNumberOptions(QLocale::OmitGroupSeparator);
  // With 15 significant digits, 0.1 is written as 0.1 rather than the longer expansion of its
  // binary value.
  return c.toString(v, 'g', 15);
}

// A finite number: an optional sign, digits with at most one decimal
// separator (a full stop or a comma), an optional exponent.
template <class T>
bool ParseDecimal(const QString &text, T &v) {
  QByteArray bytes = text.trimmed().toLatin1();
  if (bytes.startsWith('+')) {
    bytes.remove(0, 1);
    // A second sign after an explicit plus, as in +-1, is refused. from_chars itself would take no
    // leading plus.
    if (bytes.startsWith('-')) return false;
  }
  if (bytes.contains(',')) {
    // For example, 1,5 becomes 1.5, but 1,234.5 is refused.
    if (bytes.contains('.')) return false; // one of them is a group separator
    bytes.replace(',', '.');
  }
  // Only what a number is made of: no "inf", "nan" or hexadecimal digits.
  for (const char c : bytes)
    if (!((c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E')) return false;
  if (bytes.count('.') > 1) return false;
  const char *begin = bytes.constData(), *end = begin + bytes.size();
  // from_chars ignores the locale. Requiring stop == end refuses trailing text such as 1.5x or a
  // bare 1e, and an out-of-range 1e999 fails through ec.
  const auto [stop, ec] = std::from_chars(begin, end, v, std::chars_format::general);
  return ec == std::errc() && stop == end && std::isfinite(v);
}

bool ParseFloat(const QString &text, double &v) { return ParseDecimal(text, v); }

// The same, read in full extended precision.
bool ParseLongDouble(const QString &text, long double &v) { return ParseDecimal(text, v); }

// The digits of a magnitude: decimal, with "$" or "0x" for hexadecimal.
bool ParseMagnitude(QString t, qulonglong &v) {
  int base = 10;
  if (t.startsWith(QLatin1Char('$'))) {
    base = 16;
    t.remove(0, 1);
  } else if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
    base = 16;
    t.remove(0, 2);
  }
  // A digit or letter must follow at once, so a bare $ or 0x, a second sign as in --5, and inner
  // blanks are refused.
  if (t.isEmpty() || !t.front().isLetterOrNumber()) return false;
  bool ok = false;
  v = t.toULongLong(&ok, base);
  return ok;
}

// A magnitude with an optional sign.
bool ParseInteger(const QString &text, qlonglong &v) {
  QString t = text.trimmed();
  bool negative = false;
  if (t.startsWith(QLatin1Char('-')) || t.startsWith(QLatin1Char('+'))) {
    negative = t.front() == QLatin1Char('-');
    t.remove(0, 1);
  }
  qulonglong magnitude = 0;
  if (!ParseMagnitude(t, magnitude)) return false;
  if (negative) {
    // The smallest value's magnitude is one more than the largest, so -9223372036854775808 becomes
    // min() without negating an out-of-range number.
    if (magnitude > qulonglong(std::numeric_limits<qlonglong>::max()) + 1) return false;
    v = magnitude == qulonglong(std::numeric_limits<qlonglong>::max()) + 1
            ? std::numeric_limits<qlonglong>::min()
            : -qlonglong(magnitude);
  } else {
    // Positive text beyond the signed range is refused; unsigned properties go through
    // ParseUnsigned instead.
    if (magnitude > qulonglong(std::numeric_limits<qlonglong>::max())) return false;
    v = qlonglong(magnitude);
  }
  return true;
}

// A magnitude with an optional "+".
bool ParseUnsigned(const QString &text, qulonglong &v) {
  QString t = text.trimmed();
  if (t.startsWith(QLatin1Char('+'))) t.remove(0, 1);
  return ParseMagnitude(t, v);
}

// The number as the value of an integer property of type T; ok when it lies
// within T's range.
template <class T, class V>
QVariant Fitted(V v, bool &ok) {
  // For example, 70000 for a short property gives ok false. The truncated variant is still
  // returned, but TextToProperty discards it.
  ok = std::in_range<T>(v);
  return QVariant::fromValue(T(v));
}

// The number (qlonglong or qulonglong) as the value of an integer property
// of the meta type id.
template <class V>
QVariant IntegerVariant(int id, V v, bool &ok) {
  switch (id) {
    case QMetaType::Int:
      return Fitted<int>(v, ok);
    case QMetaType::Short:
      return Fitted<short>(v, ok);
    case QMetaType::Long:
      return Fitted<long>(v, ok);
    case QMetaType::UInt:
      return Fitted<uint>(v, ok);
    case QMetaType::UShort:
      return Fitted<ushort>(v, ok);
    case QMetaType::ULong:
      return Fitted<ulong>(v, ok);
    default:
      // The 64-bit types take the parsed value as it is; a minus sign never reaches the unsigned
      // one.
      ok = true;
      return QVariant(v); // the 64-bit types
  }
}

QString ColorName(const QColor &c) {
  if (!c.isValid()) return QString();
  // The first named color with the same ARGB wins, so aliases of one color are saved under one
  // name, and an unnamed color is not stored.
  for (const QString &name : QColor::colorNames())
    if (QColor(name).rgba() == c.rgba()) return name;
  return QString();
}

QMetaEnum CursorShapes() { return QMetaEnum::fromType<Qt::CursorShape>(); }

QVariant Convert(const QMetaProperty &p, const QString &text, bool &ok) {
  ok = false;
  const int id = p.metaType().id();
  switch (KindOf(p)) {
    case Kind::Integer: {
      qlonglong v = 0;
      if (!ParseInteger(text, v)) return {};
      return IntegerVariant(id, v, ok);
    }
    case Kind::Unsigned: {
      qulonglong v = 0;
      if (!ParseUnsigned(text, v)) return {};
      return IntegerVariant(id, v, ok);
    }
    case Kind::Character: {
      if (text.isEmpty()) return {};
      const QChar c = text.front();
      switch (id) {
        case QMetaType::QChar:
          ok = true;
          return QVariant(c);
        case QMetaType::Char16:
          ok = true;
          return QVariant::fromValue(char16_t(c.unicode()));
        case QMetaType::Char32: {
          ok = true;
          // A surrogate pair is combined into one code point; a lone surrogate is kept as its
          // unit.
          const char32_t code = text.size() > 1 && c.isHighSurrogate() && text[1].isLowSurrogate()
                                    ? char32_t(QChar::surrogateToUcs4(c, text[1]))
                                    : char32_t(c.unicode());
          return QVariant::fromValue(code);
        }
        default: // 8-bit characters
          // Only the first character is used, and for the 8-bit types it must be Latin-1.
          if (c.unicode() > 0xFF) return {};
          ok = true;
          if (id == QMetaType::SChar) return QVariant::fromValue(static_cast<signed char>(c.unicode()));
          if (id == QMetaType::UChar) return QVariant::fromValue(static_cast<unsigned char>(c.unicode()));
          return QVariant::fromValue(static_cast<char>(c.unicode()));
      }
    }
    case Kind::Float: {
      double v = 0;
      if (!ParseFloat(text, v)) return {};
      ok = true;
      return id == QMetaType::Float ? QVariant(float(v)) : QVariant(v);
    }
    case Kind::LongDouble: {
      long double v = 0;
      if (!ParseLongDouble(text, v)) return {};
      ok = true;
      return QVariant::fromValue(v);
    }
    case Kind::String:
      ok = true;
      return QVariant(text);
    case Kind::Boolean: {
      bool v = false;
      if (!TextToBoolean(text, v)) return {};
      ok = true;
      return QVariant(v);
    }
    case Kind::Color: {
      // Names are tried first, letter case ignored, then a number read as ARGB: $FF0000FF is
      // opaque blue.
      for (const QString &name : QColor::colorNames())
        if (name.compare(text.trimmed(), Qt::CaseInsensitive) == 0) {
          ok = true;
          return QVariant(QColor(name));
        }
      qulonglong v = 0;
      if (!ParseUnsigned(text, v) || v > 0xFFFFFFFFull) return {};
      ok = true;
      return QVariant(QColor::fromRgba(QRgb(v)));
    }
    case Kind::Cursor: {
      bool known = false;
      // The key is the enumerator's name, such as WaitCursor; failing that, a number is taken only
      // when it names a defined shape.
      int shape = CursorShapes().keyToValue(text.trimmed().toLatin1().constData(), &known);
      if (!known) {
        qlonglong v = 0;
        if (!ParseInteger(text, v) || !std::in_range<int>(v) || !CursorShapes().valueToKey(int(v))) return {};
        shape = int(v);
      }
      ok = true;
      return QVariant(QCursor(static_cast<Qt::CursorShape>(shape)));
    }
    case Kind::None:
      return {};
  }
  return {};
}

} // namespace

QString PropertyToText(const QObject *Instance, const QMetaProperty &PropInfo) {
  // An empty text means nothing to store, and SaveProperties skips it.
  if (!Instance || !PropInfo.isReadable()) return QString();
  const Kind kind = KindOf(PropInfo);
  if (kind == Kind::None) return QString();
  const QVariant v = PropInfo.read(Instance);
  if (!v.isValid()) return QString();
  switch (kind) {
    case Kind::Integer:
      return QString::number(v.toLongLong());
    case Kind::Unsigned:
      return QString::number(v.toULongLong());
    case Kind::Character: {
      const int id = PropInfo.metaType().id();
      if (id == QMetaType::QChar) return QString(v.value<QChar>());
      if (id == QMetaType::Char16) return QString(QChar(v.value<char16_t>()));
      if (id == QMetaType::Char32) {
        const char32_t c = v.value<char32_t>();
        return QString::fromUcs4(&c, 1);
      }
      // A signed char is written through its unsigned byte, so -1 becomes character 255, which
      // Convert reads back as -1.
      const uint code = id == QMetaType::SChar   ? uint(static_cast<unsigned char>(v.value<signed char>()))
                        : id == QMetaType::UChar ? uint(v.value<unsigned char>())
                                                 : uint(static_cast<unsigned char>(v.value<char>()));
      return QString(QChar(char16_t(code)));
    }
    case Kind::Float:
      return FloatText(v.toDouble());
    case Kind::LongDouble:
      // Narrowed to double for writing, so precision beyond double is not kept in the file.
      return FloatText(static_cast<double>(v.value<long double>()));
    case Kind::String:
      return v.toString();
    case Kind::Boolean:
      return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case Kind::Color:
      return ColorName(v.value<QColor>());
    case Kind::Cursor: {
      const Qt::CursorShape shape = v.value<QCursor>().shape();
      // A cursor made from a bitmap has no name and is not stored.
      if (shape == Qt::BitmapCursor) return QString();
      return QString::fromLatin1(CursorShapes().valueToKey(shape));
    }
    case Kind::None:
      break;
  }
  return QString();
}

bool TextToInteger(const QString &Text, int &Value) {
  qlonglong v = 0;
  if (!ParseInteger(Text, v) || !std::in_range<int>(v)) return false;
  Value = int(v);
  return true;
}

bool TextToBoolean(const QString &Text, bool &Value) {
  // Letter case is ignored on reading (true, TRUE), while PropertyToText always writes True or
  // False.
  if (Text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
    Value = true;
  else if (Text.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
    Value = false;
  else
    return false;
  return true;
}

bool TextToProperty(QObject *Instance, const QMetaProperty &PropInfo, const QString &Text) {
  try {
    // Any exception, from Convert or from the property's setter, counts the text as unconverted.
    if (!Instance || !PropInfo.isWritable()) return false;
    bool ok = false;
    const QVariant v = Convert(PropInfo, Text, ok);
    if (!ok) return false;
    return PropInfo.write(Instance, v);
  } catch (...) {
    // A setter that fails leaves the property as it was.
    return false;
  }
}

// ------------------------------------------------------- the form base

TPersistentForm::TPersistentForm(const QString &Name, QWidget *parent, Qt::WindowFlags flags)
    : QWidget(parent, flags) {
  setObjectName(Name);
  SortPersistentProperties();
  // The section is the form's name, so two forms with one name share their keys.
  FIniFileName = SettingsFileName();
  FSection = Name;
}

// ---------------------------------------- the settings file as read

namespace {

// What tells one state of a file from another: its identity, size and
// times (to the nanosecond).
struct TFileStamp {
  bool Exists = false;
  dev_t Device = 0;
  ino_t Inode = 0;
  off_t Size = 0;
  timespec Modified{}, Changed{};
  bool operator==(const TFileStamp &o) const {
    // Device and inode tell a replaced file from an edited one, and the change time catches edits
    // that keep size and modification time.
    return Exists == o.Exists && Device == o.Device && Inode == o.Inode && Size == o.Size &&
           Modified.tv_sec == o.Modified.tv_sec && Modified.tv_nsec == o.Modified.tv_nsec &&
           Changed.tv_sec == o.Changed.tv_sec && Changed.tv_nsec == o.Changed.tv_nsec;
  }
};

TFileStamp StampOf(const QString &FileName) {
  struct stat st {};
  // A missing or unreadable file gives the default stamp with Exists false, so two missing states
  // compare equal.
  if (::stat(QFile::encodeName(FileName).constData(), &st) != 0) return {};
  return {true, st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim};
}

// The settings files whose reading failed and was reported: each is
// reported once, until it reads again.
QSet<QString> &ReportedUnreadable() {
  static QSet<QString> files;
  return files;
}

} // namespace

struct TPersistentForm::TSettingsCache {
  QString FileName;
  TFileStamp Stamp;
  TIniFile Ini;
};

TPersistentForm::~TPersistentForm() = default;

const TIniFile &TPersistentForm::CurrentSettings() {
  const TFileStamp stamp = StampOf(FIniFileName);
  // A file changed on disk between two reads in one turn is read again.
  if (FCache && FCache->FileName == FIniFileName && FCache->Stamp == stamp) return FCache->Ini;
  // A cache that still exists means its reset is already queued, so a new one needs no second
  // timer.
  const bool scheduled = FCache != nullptr;
  FCache.reset();
  FCache.reset(new TSettingsCache{FIniFileName, stamp, TIniFile(FIniFileName)});
  // Once the file has been read anew, a later failure on it is reported again.
  ReportedUnreadable().remove(FIniFileName);
  // Kept for the rest of this turn of the event loop only: a large file is
  // not held in memory while the program runs.
  if (!scheduled && QCoreApplication::instance()) QTimer::singleShot(0, this, [this] { FCache.reset(); });
  return FCache->Ini;
}

void TPersistentForm::SortPersistentProperties() { FPersistList.sort(Qt::CaseInsensitive); }

void TPersistentForm::AddPersistentProperty(const QString &Pattern) {
  // Patterns are compared without letter case: adding one twice lists it once but loads the
  // properties again.
  if (!FPersistList.contains(Pattern, Qt::CaseInsensitive)) FPersistList << Pattern;
  SortPersistentProperties();
  if (FPersistList.isEmpty()) return;
  try {
    // Each added pattern reloads every persistent property of the form, so values set in code
    // before this call may be replaced by stored texts.
    LoadProperties();
  } catch (const std::exception &e) {
    // Every window reads the same file: one message says it.
    if (!ReportedUnreadable().contains(FIniFileName)) {
      ReportedUnreadable().insert(FIniFileName);
      ReportError(this, QString::fromUtf8(e.what()));
    }
  }
}

bool TPersistentForm::IsPersistent(const QString &Prefix, const QString &PropName) const {
  // For example, Width matches every component's Width, while Edit1.Width matches only where the
  // class or object name is Edit1.
  return FPersistList.contains(PropName, Qt::CaseInsensitive) ||
         FPersistList.contains(Prefix + QLatin1Char('.') + PropName, Qt::CaseInsensitive);
}

QString TPersistentForm::ComponentClassName(const QObject *Component) {
  QString name = QString::fromLatin1(Component->metaObject()->className());
  const qsizetype colons = name.lastIndexOf(QLatin1String("::"));
  // Namespaces are dropped, so patterns use the bare class name.
  if (colons >= 0) name = name.mid(colons + 2);
  return name;
}

QObjectList TPersistentForm::OwnedComponents() const {
  QObjectList result;
  const QList<QObject *> all = findChildren<QObject *>(Qt::FindChildrenRecursively);
  for (QObject *o : all) {
    const QString name = o->objectName();
    // Keys are built from object names, so unnamed objects and Qt's internal qt_ children are
    // skipped; the form itself is not among its children.
    if (!name.isEmpty() && !name.startsWith(QLatin1String("qt_"))) result << o;
  }
  return result;
}

QList<QMetaProperty> TPersistentForm::SortedProperties(const QObject *Component) {
  const QMetaObject *mo = Component->metaObject();
  // The most derived declaration of each name (letter case ignored).
  std::map<QByteArray, int> byLowerName;
  // Walking backward lets emplace keep the first one seen, the one with the highest index, when
  // names differ only in letter case.
  for (int i = mo->propertyCount() - 1; i >= 0; --i) {
    const QByteArray name = mo->property(i).name();
    byLowerName.emplace(name.toLower(), i);
  }
  std::map<QByteArray, int> byName; // character codes compared
  // Then ordered by exact bytes, so uppercase names come before lowercase ones and the order of
  // loading is fixed.
  for (const auto &entry : byLowerName) byName.emplace(mo->property(entry.second).name(), entry.second);
  QList<QMetaProperty> result;
  for (const auto &entry : byName) result << mo->property(entry.second);
  return result;
}

bool TPersistentForm::Persists(const QObject *Component, const QMetaProperty &Property) const {
  const QString name = QString::fromLatin1(Property.name());
  return IsPersistent(ComponentClassName(Component), name) || IsPersistent(Component->objectName(), name);
}

void TPersistentForm::LoadProperties() {
  struct LoadingFlag {
    bool &flag;
    explicit LoadingFlag(bool &f) : flag(f) { flag = true; }
    ~LoadingFlag() { flag = false; }
  } loading(FLoading);
  if (FIniFileName.isEmpty()) return;
  const TIniFile &ini = CurrentSettings();
  for (QObject *component : OwnedComponents())
    for (const QMetaProperty &property : SortedProperties(component)) {
      if (!Persists(component, property)) continue;
      const QString key = component->objectName() + QLatin1Char('.') + QString::fromLatin1(property.name());
      const QString value = ini.ReadString(FSection, key, QString());
      // An empty or missing value leaves both the property and any earlier unconverted record as
      // they are.
      if (value.isEmpty()) continue;
      if (TextToProperty(component, property, value))
        FUnconverted.remove(key);
      else
        FUnconverted.insert(key, PropertyToText(component, property));
    }
}

void TPersistentForm::SaveProperties() {
  if (FIniFileName.isEmpty())
    throw EFileError(QStringLiteral("The settings cannot be saved: no folder is known for them."));
  TIniFile ini(FIniFileName);
  QStringList written;
  for (QObject *component : OwnedComponents())
    for (const QMetaProperty &property : SortedProperties(component)) {
      if (!Persists(component, property)) continue;
      const QString value = PropertyToText(component, property);
      if (value.isEmpty()) continue;
      const QString key = component->objectName() + QLatin1Char('.') + QString::fromLatin1(property.name());
      // A stored text that did not convert is not replaced by the value the
      // property kept instead; a value the user has set since is written.
      const auto unconverted = FUnconverted.constFind(key);
      if (unconverted != FUnconverted.cend() && *unconverted == value) continue;
      // Only keys the writer accepted leave the unconverted set, and only after the file has been
      // written, so a failing write keeps them.
      if (ini.WriteString(FSection, key, value)) written << key;
    }
  // Dropped before writing, so the next read sees the saved file.
  FCache.reset();
  ini.UpdateFile();
  for (const QString &key : written) FUnconverted.remove(key);
}

bool TPersistentForm::ProgramEnding() const { return TProgramEnd::Begun(); }

bool TPersistentForm::CloseQuery() {
  if (ProgramEnding()) {
    // At program end the save runs through Quietly and cannot keep the window open; otherwise a
    // save that fails refuses the close.
    Quietly([this] { SaveProperties(); });
  } else if (!Guarded(this, [this] { SaveProperties(); })) {
    return false;
  }
  bool canClose = true;
  // FormCloseQuery may still refuse after the settings were saved. If it throws, canClose stays
  // true.
  Guarded(this, [&] { canClose = FormCloseQuery(); });
  return canClose;
}

void TPersistentForm::closeEvent(QCloseEvent *event) {
  if (!CloseQuery()) {
    event->ignore();
    return;
  }
  // FormClose follows the same rule: outside program end, its failure keeps the window open even
  // though the settings were already saved.
  if (ProgramEnding()) {
    Quietly([this] { FormClose(); });
  } else if (!Guarded(this, [this] { FormClose(); })) {
    event->ignore();
    return;
  }
  event->accept();
}
