// The settings file's value texts: under an English and a German locale,
// a text that converts gives a text that converts back to the same text;
// a floating-point value read is finite, no reading takes a full stop or a
// comma for a group separator, a text reads the same under both locales,
// and a number is written with a full stop, never a comma.
#include <QColor>
#include <QLocale>
#include <QMetaProperty>
#include <QObject>
#include <QString>

#include <cmath>

#include "app/persistentform.h"
#include "fuzzsupport.h"

using namespace FuzzSupport;

class TSettingsSample : public QObject {
  Q_OBJECT
  Q_PROPERTY(int IntValue MEMBER IntValue)
  Q_PROPERTY(uint UIntValue MEMBER UIntValue)
  Q_PROPERTY(qlonglong Int64Value MEMBER Int64Value)
  Q_PROPERTY(QChar CharValue MEMBER CharValue)
  Q_PROPERTY(double FloatValue MEMBER FloatValue)
  Q_PROPERTY(QString StringValue MEMBER StringValue)
  Q_PROPERTY(bool BoolValue MEMBER BoolValue)
  Q_PROPERTY(QColor ColorValue MEMBER ColorValue)

public:
  int IntValue = 0;
  uint UIntValue = 0;
  qlonglong Int64Value = 0;
  QChar CharValue;
  double FloatValue = 0;
  QString StringValue;
  bool BoolValue = false;
  QColor ColorValue;
};

namespace {

// "48.850", "1.234.567": digits in groups of three after a full stop.
bool LooksGrouped(const QString &text) {
  const QString t = text.trimmed();
  const qsizetype dot = t.indexOf(QLatin1Char('.'));
  if (dot < 1 || dot > 3) return false;
  for (qsizetype i = 0; i < t.size(); ++i) {
    const bool groupDot = i >= dot && (i - dot) % 4 == 0;
    if (groupDot ? t[i] != QLatin1Char('.') : !t[i].isDigit()) return false;
  }
  return (t.size() - dot) % 4 == 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  Input input(data, size);
  const bool german = input.Take<std::uint8_t>() & 1;
  const std::string rest = input.TakeRest();
  const QString text = QString::fromUtf8(rest.data(), static_cast<qsizetype>(rest.size()));
  QLocale::setDefault(QLocale(german ? QStringLiteral("de_DE") : QStringLiteral("en_US")));

  TSettingsSample sample;
  const QMetaObject *meta = sample.metaObject();
  for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
    const QMetaProperty property = meta->property(i);
    TSettingsSample first;
    if (!TextToProperty(&first, property, text)) continue;
    if (property.name() == QByteArray("FloatValue")) {
      FUZZ_CHECK(std::isfinite(first.FloatValue));
      if (LooksGrouped(text)) FUZZ_CHECK(std::fabs(first.FloatValue) < 1000.0);
      QString commas = text;
      commas.replace(QLatin1Char('.'), QLatin1Char(','));
      if (LooksGrouped(commas)) FUZZ_CHECK(std::fabs(first.FloatValue) < 1000.0);
      // The other locale reads the same number.
      QLocale::setDefault(QLocale(german ? QStringLiteral("en_US") : QStringLiteral("de_DE")));
      TSettingsSample other;
      FUZZ_CHECK(TextToProperty(&other, property, text));
      FUZZ_CHECK(other.FloatValue == first.FloatValue);
      QLocale::setDefault(QLocale(german ? QStringLiteral("de_DE") : QStringLiteral("en_US")));
      FUZZ_CHECK(!PropertyToText(&first, property).contains(QLatin1Char(',')));
    }
    const QString stored = PropertyToText(&first, property);
    if (stored.isEmpty()) continue; // no text for this value (a colour without a name)
    TSettingsSample second;
    FUZZ_CHECK(TextToProperty(&second, property, stored));
    FUZZ_CHECK(PropertyToText(&second, property) == stored);
  }
  return 0;
}

#include "settings_fuzz.moc"
