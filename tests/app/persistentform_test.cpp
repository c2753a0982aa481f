// Saving and restoring properties: kinds and locales, patterns, letter case,
// order of keys, empty values and values that do not convert.
#include "app/persistentform.h"
#include "app/stdcontrols.h"
#include "online/fileerror.h"
#include "online/inifile.h"
#include "testsupport.h"

#include <QCloseEvent>
#include <QColor>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <clocale>
#include <cmath>

// A component with one property of each kind.
class TSample : public QObject {
  Q_OBJECT
  Q_PROPERTY(int IntValue MEMBER IntValue)
  Q_PROPERTY(uint UIntValue MEMBER UIntValue)
  Q_PROPERTY(qlonglong Int64Value MEMBER Int64Value)
  Q_PROPERTY(QChar CharValue MEMBER CharValue)
  Q_PROPERTY(double FloatValue MEMBER FloatValue)
  Q_PROPERTY(QString StringValue MEMBER StringValue)
  Q_PROPERTY(bool BoolValue MEMBER BoolValue)
  Q_PROPERTY(QColor ColorValue MEMBER ColorValue)
  Q_PROPERTY(QCursor CursorValue MEMBER CursorValue)
  Q_PROPERTY(TKind EnumValue MEMBER EnumValue)
  Q_PROPERTY(QStringList ListValue MEMBER ListValue)
  Q_PROPERTY(int ReadOnly READ ReadOnlyValue)
  Q_PROPERTY(QString Watched READ Watched WRITE SetWatched)

public:
  enum TKind { kOne, kTwo };
  Q_ENUM(TKind)
  using QObject::QObject;

  int IntValue = 7;
  uint UIntValue = 7;
  qlonglong Int64Value = 7;
  QChar CharValue = QLatin1Char('c');
  double FloatValue = 7.25;
  QString StringValue = "design";
  bool BoolValue = false;
  QColor ColorValue = QColor(1, 2, 3);
  QCursor CursorValue = QCursor(Qt::ArrowCursor);
  TKind EnumValue = kTwo;
  QStringList ListValue = {"a", "b"};
  int ReadOnlyValue() const { return 7; }

  // Records whether its window was loading at each write.
  QString Watched() const { return FWatched; }
  void SetWatched(const QString &v) {
    FWatched = v;
    LoadingAtWrite << (Form && Form->Loading());
  }
  TPersistentForm *Form = nullptr;
  QList<bool> LoadingAtWrite;

private:
  QString FWatched;
};

namespace {

class TTestForm : public TPersistentForm {
public:
  explicit TTestForm(const QString &file) : TPersistentForm("TestForm") {
    SetIniFileName(file);
    Sample = new TSample(this);
    Sample->setObjectName("Sample");
    Sample->Form = this;
    Location = new TEdit(this);
    Location->setObjectName("Location");
    Other = new TEdit(this);
    Other->setObjectName("Other");
    Style = new TComboBox(this);
    Style->setObjectName("ClockStyle");
    Style->addItems({"Midnight", "Sunrise", "Midnight Roman", "Sunrise Roman"});
    Style->setCurrentIndex(2);
    SunBox = new TCheckBox(this);
    SunBox->setObjectName("SunBox");
  }
  using TPersistentForm::SetIniFileName;
  TSample *Sample;
  TEdit *Location, *Other;
  TComboBox *Style;
  TCheckBox *SunBox;
  bool Refuse = false;

protected:
  bool FormCloseQuery() override { return !Refuse; }
};

class PersistentFormTest : public ShellTest {
protected:
  QString File() const { return DataHome() + "/form/settings.dat"; }
  QString Stored(const QString &key) const { return TIniFile(File()).ReadString("TestForm", key, "<none>"); }
};

// Kinds: the stored text under two locales, and the value read back.
TEST_F(PersistentFormTest, KindsRoundTripUnderTwoLocales) {
  struct Case {
    const char *property;
    QVariant value;
    const char *english, *german; // nullptr: never stored
  };
  const Case cases[] = {
      {"IntValue", -42, "-42", "-42"},
      {"UIntValue", 4000000000u, "4000000000", "4000000000"},
      {"Int64Value", qlonglong(1) << 40, "1099511627776", "1099511627776"},
      {"CharValue", QChar(0x00E9), "\u00e9", "\u00e9"},
      // Numbers with a full stop in every locale.
      {"FloatValue", 41.902783, "41.902783", "41.902783"},
      {"FloatValue", 12345.5, "12345.5", "12345.5"},
      {"FloatValue", -0.1, "-0.1", "-0.1"},
      {"FloatValue", 1.0 / 3.0, "0.333333333333333", "0.333333333333333"},
      {"FloatValue", 1e21, "1e+21", "1e+21"},
      {"StringValue", QString("Rome, Italy"), "Rome, Italy", "Rome, Italy"},
      {"StringValue", QString(" \"Quoted\" "), " \"Quoted\" ", " \"Quoted\" "},
      {"BoolValue", true, "True", "True"},
      {"ColorValue", QColor("steelblue"), "steelblue", "steelblue"},
      {"CursorValue", QCursor(Qt::PointingHandCursor), "PointingHandCursor", "PointingHandCursor"},
      {"ColorValue", QColor(1, 2, 3), nullptr, nullptr}, // a colour without a name
      {"EnumValue", int(TSample::kOne), nullptr, nullptr},
      {"ListValue", QStringList{"x"}, nullptr, nullptr},
  };
  for (const char *localeName : {"en_US", "de_DE"}) {
    QLocale::setDefault(QLocale(localeName));
    const bool german = QByteArray(localeName) == "de_DE";
    for (const Case &c : cases) {
      SCOPED_TRACE(std::string(localeName) + " " + c.property + " " + c.value.toString().toStdString());
      QFile::remove(File());
      {
        TTestForm form(File());
        form.AddPersistentProperty(c.property);
        ASSERT_TRUE(form.Sample->setProperty(c.property, c.value));
        form.SaveProperties();
      }
      const char *expected = german ? c.german : c.english;
      if (!expected) {
        EXPECT_FALSE(QFileInfo::exists(File()));
        continue;
      }
      EXPECT_EQ(Stored(QString("Sample.") + c.property), QString::fromUtf8(expected));
      TTestForm restored(File());
      restored.AddPersistentProperty(c.property);
      const QVariant back = restored.Sample->property(c.property);
      if (c.value.typeId() == QMetaType::Double)
        EXPECT_NEAR(back.toDouble(), c.value.toDouble(), std::abs(c.value.toDouble()) * 1e-14);
      else if (c.value.typeId() == QMetaType::QCursor)
        EXPECT_EQ(back.value<QCursor>().shape(), c.value.value<QCursor>().shape());
      else
        EXPECT_EQ(back, c.value);
    }
  }
}

// Texts read back: what converts is applied, anything else is skipped.
TEST_F(PersistentFormTest, StoredTextsThatDoNotConvertAreSkipped) {
  struct Case {
    const char *locale, *property, *text;
    QVariant expected;
  };
  const Case cases[] = {
      {"en_US", "BoolValue", "tRUE", true},
      {"en_US", "BoolValue", "yes", false},
      {"en_US", "BoolValue", "1", false},
      {"en_US", "IntValue", " 12 ", 12},
      {"en_US", "IntValue", "$1F", 31},
      {"en_US", "IntValue", "12abc", 7},
      {"en_US", "IntValue", "99999999999", 7}, // beyond 32 bits
      {"en_US", "UIntValue", "-1", 7u},
      {"en_US", "Int64Value", "-9223372036854775808", std::numeric_limits<qlonglong>::min()},
      {"en_US", "FloatValue", "51.5", 51.5},
      {"en_US", "FloatValue", "1,234.5", 7.25}, // no group separators
      {"de_DE", "FloatValue", "51,5", 51.5},
      // A text written under a full-stop locale, read under a comma locale.
      {"de_DE", "FloatValue", "51.5", 51.5},
      {"de_DE", "FloatValue", "48.850", 48.85}, // no group separator in either reading
      {"de_DE", "FloatValue", "-0.5e1", -5.0},
      {"de_DE", "FloatValue", "1.234,5", 7.25},
      {"de_DE", "FloatValue", "1,234.5", 7.25},
      {"en_US", "FloatValue", "51,5", 51.5}, // a comma is a decimal separator in every locale
      {"en_US", "FloatValue", "+2,5e-1", 0.25},
      {"de_DE", "FloatValue", "1,234,5", 7.25},
      {"en_US", "FloatValue", "1.234.567", 7.25},
      {"en_US", "FloatValue", "+-1", 7.25},
      {"en_US", "FloatValue", "0x1p3", 7.25},
      {"en_US", "FloatValue", "1 000", 7.25},
      {"en_US", "FloatValue", "inf", 7.25}, // not finite: does not convert
      {"en_US", "FloatValue", "nan", 7.25},
      {"de_DE", "FloatValue", "1e999", 7.25},
      {"en_US", "FloatValue", "north", 7.25},
      {"en_US", "CharValue", "xyz", QChar('x')},
      {"en_US", "ColorValue", "Red", QColor(Qt::red)},
      {"en_US", "ColorValue", "nocolour", QColor(1, 2, 3)},
      {"en_US", "ReadOnly", "99", 7},
      {"en_US", "EnumValue", "kOne", int(TSample::kTwo)},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.locale) + " " + c.property + "=" + c.text);
    QLocale::setDefault(QLocale(c.locale));
    WriteText(File(),
              QByteArray("[TestForm]\nSample.") + c.property + "=" + c.text + "\nSample.StringValue=kept\n");
    TTestForm form(File());
    form.AddPersistentProperty(c.property);
    form.AddPersistentProperty("StringValue");
    QVariant value = form.Sample->property(c.property);
    if (c.expected.typeId() == QMetaType::Int && value.typeId() != QMetaType::Int) value = value.toInt();
    EXPECT_EQ(value, c.expected);
    EXPECT_EQ(form.Sample->StringValue, "kept"); // the other properties are still restored
  }
}

// A place saved under one language of the desktop is the same place under
// another: numbers are written with a full stop and read back in any
// locale, also those an older version wrote with a comma. The C library's
// locale follows along where one is installed (the German one is made for
// the build; see the tests' CMakeLists).
TEST_F(PersistentFormTest, NumbersRoundTripBetweenLocales) {
  struct Pair {
    const char *from, *to;
  } pairs[] = {{"C", "de_DE"}, {"de_DE", "C"}, {"de_DE", "de_DE"}};
  auto useLocale = [](const char *name) {
    QLocale::setDefault(QLocale(name));
    setlocale(LC_ALL, QByteArray(name) == "C" ? "C" : "de_DE.UTF-8"); // may fail: no such locale
  };
  for (const Pair &p : pairs) {
    SCOPED_TRACE(std::string(p.from) + " -> " + p.to);
    QFile::remove(File());
    useLocale(p.from);
    {
      TTestForm form(File());
      form.AddPersistentProperty("FloatValue");
      form.Sample->FloatValue = 48.8566;
      form.SaveProperties();
    }
    const QString saved = ReadText(File());
    EXPECT_EQ(saved, "[TestForm]\nSample.FloatValue=48.8566\n");
    useLocale(p.to);
    TTestForm form(File());
    form.AddPersistentProperty("FloatValue");
    EXPECT_EQ(form.Sample->FloatValue, 48.8566);
    form.SaveProperties();
    EXPECT_EQ(ReadText(File()), saved);
  }
  // Written with a comma by an older version: read in either locale, and
  // written back with a full stop.
  for (const char *locale : {"C", "de_DE"}) {
    SCOPED_TRACE(locale);
    useLocale(locale);
    WriteText(File(), "[TestForm]\nSample.FloatValue=48,8566\n");
    TTestForm form(File());
    form.AddPersistentProperty("FloatValue");
    EXPECT_EQ(form.Sample->FloatValue, 48.8566);
    form.SaveProperties();
    EXPECT_EQ(ReadText(File()), "[TestForm]\nSample.FloatValue=48.8566\n");
  }
  setlocale(LC_ALL, "");
}

// A stored text that does not convert keeps its line through saves while
// its property keeps the value it had; a value set since replaces it.
TEST_F(PersistentFormTest, TextsThatDoNotConvertKeepTheirLines) {
  const QByteArray before =
      "[TestForm]\r\nSample.FloatValue= 48\xB0"
      "51' N \r\nSample.IntValue=twelve\r\n"
      "Sample.BoolValue=True\r\n";
  WriteText(File(), before);
  {
    TTestForm form(File());
    form.AddPersistentProperty("FloatValue");
    form.AddPersistentProperty("IntValue");
    form.AddPersistentProperty("BoolValue");
    EXPECT_EQ(form.Sample->FloatValue, 7.25);
    EXPECT_EQ(form.Sample->IntValue, 7);
    form.SaveProperties();
    form.SaveProperties();
    QFile f(File());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
    form.Sample->IntValue = 12;
    form.SaveProperties();
  }
  EXPECT_EQ(Stored("Sample.IntValue"), "12");
  EXPECT_EQ(Stored("Sample.FloatValue"), QString::fromLatin1("48\xB0"
                                                             "51' N"));
}

// Which keys each kind of pattern makes persist.
TEST_F(PersistentFormTest, PatternsByBareNameClassAndComponent) {
  struct Case {
    QStringList patterns;
    QStringList keys;
  };
  const Case cases[] = {
      {{"Text"}, {"Location.Text", "Other.Text", "ClockStyle.Text"}},
      {{"TEdit.Text"}, {"Location.Text", "Other.Text"}},
      {{"tedit.TEXT"}, {"Location.Text", "Other.Text"}},
      {{"QLineEdit.Text"}, {}}, // a base class does not match
      {{"Location.Text"}, {"Location.Text"}},
      {{"location.text", "TCheckBox.Checked"}, {"Location.Text", "SunBox.Checked"}},
      {{"TComboBox.Text", "TComboBox.ItemIndex"}, {"ClockStyle.ItemIndex", "ClockStyle.Text"}},
      {{"TSample.StringValue", "Sample.IntValue"}, {"Sample.IntValue", "Sample.StringValue"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.patterns.join(",").toStdString());
    QFile::remove(File());
    TTestForm form(File());
    form.Location->setText("Rome");
    form.Other->setText("other");
    for (const QString &p : c.patterns) form.AddPersistentProperty(p);
    form.SaveProperties();
    // In the order of the components, then of the property names.
    EXPECT_EQ(TIniFile(File()).ReadSection("TestForm"), c.keys);
  }
}

TEST_F(PersistentFormTest, KeysKeepTheirOrderAndEmptyTextsAreNotWritten) {
  {
    TTestForm form(File());
    form.AddPersistentProperty("TEdit.Text");
    form.Location->setText("Rome");
    form.Other->setText("first");
    form.SaveProperties();
  }
  EXPECT_EQ(TIniFile(File()).ReadSection("TestForm"), QStringList({"Location.Text", "Other.Text"}));
  {
    TTestForm form(File());
    form.AddPersistentProperty("TEdit.Text");
    EXPECT_EQ(form.Other->text(), "first");
    form.AddPersistentProperty("TCheckBox.Checked");
    form.Other->clear(); // an empty text leaves the earlier value in the file
    form.Location->setText("Paris");
    form.SaveProperties();
  }
  EXPECT_EQ(TIniFile(File()).ReadSection("TestForm"),
            QStringList({"Location.Text", "Other.Text", "SunBox.Checked"}));
  EXPECT_EQ(Stored("Other.Text"), "first");
  EXPECT_EQ(Stored("Location.Text"), "Paris");
  // Keys written by hand in another letter case are found and kept.
  WriteText(File(), "[testform]\nLOCATION.TEXT=Oslo\n");
  TTestForm form(File());
  form.AddPersistentProperty("TEdit.Text");
  EXPECT_EQ(form.Location->text(), "Oslo");
  form.Location->setText("Bergen");
  form.SaveProperties();
  EXPECT_EQ(ReadText(File()), "[testform]\nLOCATION.TEXT=Bergen\n");
}

TEST_F(PersistentFormTest, RestoringIsMarkedAndRepeatedAtEachRegistration) {
  WriteText(File(), "[TestForm]\nSample.Watched=w\nClockStyle.ItemIndex=1\nClockStyle.Text=Sunrise Roman\n");
  TTestForm form(File());
  EXPECT_FALSE(form.Loading());
  form.AddPersistentProperty("Watched");
  form.AddPersistentProperty("WATCHED"); // nothing added, one more restore
  EXPECT_EQ(form.PersistList(), QStringList({"Watched"}));
  EXPECT_EQ(form.Sample->LoadingAtWrite, QList<bool>({true, true}));
  EXPECT_FALSE(form.Loading());
  // The item index is applied before the text, so the text decides.
  form.AddPersistentProperty("TComboBox.Text");
  form.AddPersistentProperty("TComboBox.ItemIndex");
  EXPECT_EQ(form.Style->currentIndex(), 3);
}

TEST_F(PersistentFormTest, NoFileMeansDesignValuesAndNothingWrittenBeforeASave) {
  TTestForm form(File());
  form.AddPersistentProperty("Text");
  form.AddPersistentProperty("IntValue");
  EXPECT_EQ(form.Sample->IntValue, 7);
  EXPECT_FALSE(QFileInfo::exists(DataHome() + "/form"));
  EXPECT_TRUE(Fake.Errors.isEmpty());
}

TEST_F(PersistentFormTest, EveryCloseRequestSavesAndAFailedSaveIsReported) {
  auto *form = new TTestForm(File());
  form->AddPersistentProperty("IntValue");
  form->Sample->IntValue = 11;
  form->Refuse = true;
  form->show();
  EXPECT_FALSE(form->close()); // refused, but saved
  EXPECT_EQ(Stored("Sample.IntValue"), "11");
  form->Refuse = false;
  // A settings file that cannot be written is reported once, and the window
  // stays open with its values; once it can be written, the window closes.
  WriteText(DataHome() + "/blocker", "x");
  form->SetIniFileName(DataHome() + "/blocker/settings.dat");
  EXPECT_FALSE(form->close());
  EXPECT_TRUE(form->isVisible());
  ASSERT_EQ(Fake.Errors.size(), 1);
  EXPECT_TRUE(Fake.Errors[0].contains("settings")) << Fake.Errors[0].toStdString();
  EXPECT_EQ(form->Sample->IntValue, 11);
  ASSERT_TRUE(QFile::remove(DataHome() + "/blocker"));
  EXPECT_TRUE(form->close());
  EXPECT_EQ(Fake.Errors.size(), 1);
  EXPECT_EQ(TIniFile(DataHome() + "/blocker/settings.dat").ReadString("TestForm", "Sample.IntValue", ""),
            "11");
  // No known folder: nothing is written anywhere.
  form->SetIniFileName(QString());
  EXPECT_THROW(form->SaveProperties(), EFileError);
  delete form;
}

// Every window of the program reads the one settings file: when it cannot
// be read, the user hears of it once, not once per window or registration.
TEST_F(PersistentFormTest, AnUnreadableSettingsFileIsReportedOnce) {
  QDir().mkpath(File()); // a folder where the file should be
  TTestForm form(File());
  form.AddPersistentProperty("IntValue");
  form.AddPersistentProperty("Text");
  TTestForm second(File());
  second.AddPersistentProperty("IntValue");
  TTestForm third(File());
  third.AddPersistentProperty("Checked");
  EXPECT_EQ(Fake.Errors.size(), 1);
  EXPECT_EQ(form.PersistList().size(), 2);
  // Once it reads again, a new failure is told again.
  QDir(File()).removeRecursively();
  third.AddPersistentProperty("Text");
  QDir().mkpath(File());
  third.AddPersistentProperty("IntValue");
  EXPECT_EQ(Fake.Errors.size(), 2);
}

TEST_F(PersistentFormTest, FoldersComeFromTheXdgVariables) {
  EXPECT_EQ(GetSpecialFolder(CSIDL_LOCAL_APPDATA), DataHome());
  EXPECT_EQ(GetSpecialFolder(CSIDL_STARTUP), ConfigHome() + "/autostart");
  EXPECT_EQ(SettingsFolder(), SettingsDir());
  EXPECT_EQ(TPersistentForm("MainForm").IniFileName(), SettingsDir() + "/Orvatide.dat");
  EXPECT_EQ(GetSpecialFolder(12345), QString());
}

// A relative XDG folder is ignored: the default under the home folder is used,
// so the settings are still saved.
TEST_F(PersistentFormTest, RelativeXdgFoldersAreIgnored) {
  const QByteArray home = qgetenv("HOME");
  qputenv("HOME", QFile::encodeName(DataHome() + "/home"));
  qputenv("XDG_DATA_HOME", "relative/data");
  qputenv("XDG_CONFIG_HOME", "relative/config");
  EXPECT_EQ(GetSpecialFolder(CSIDL_LOCAL_APPDATA), DataHome() + "/home/.local/share");
  EXPECT_EQ(GetSpecialFolder(CSIDL_STARTUP), DataHome() + "/home/.config/autostart");
  {
    TTestForm form(SettingsFolderFile("Orvatide.dat"));
    form.AddPersistentProperty("IntValue");
    form.Sample->IntValue = 12;
    form.SaveProperties();
  }
  EXPECT_TRUE(
      QFileInfo::exists(DataHome() + "/home/.local/share/" + ProgramFileBaseName() + "/Data/Orvatide.dat"));
  qputenv("XDG_DATA_HOME", "");
  EXPECT_EQ(GetSpecialFolder(CSIDL_LOCAL_APPDATA), DataHome() + "/home/.local/share");
  qputenv("HOME", home);
}

} // namespace

#include "persistentform_test.moc"
