// Decimal numbers under the user's locale and from the web services.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <locale>
#include <string>

#include "angleformats.h"
#include "numberformat.h"

namespace {

// Runs a test body under the decimal separator of a locale.
class LocaleSeparator : public ::testing::TestWithParam<char> {
protected:
  void SetUp() override {
    const char separator = GetParam();
    NumberFormat::SetDecimalSeparatorSource([separator] { return separator; });
  }
  void TearDown() override { NumberFormat::SetDecimalSeparatorSource({}); }
  static std::string Local(std::string text) {
    for (char &c : text)
      if (c == '.') c = GetParam();
    return text;
  }
};

TEST_P(LocaleSeparator, ReadsTheLocalesNumbers) {
  EXPECT_EQ(NumberFormat::DecimalSeparator(), GetParam());
  EXPECT_EQ(NumberFormat::TextToExtended(Local("1.5")), 1.5L);
  EXPECT_EQ(NumberFormat::TextToExtended(Local(" -0.125e2 ")), -12.5L);
  EXPECT_EQ(NumberFormat::TextToExtended(Local("41.90125")), 41.90125L);
  EXPECT_EQ(NumberFormat::TextToExtended(Local(".5")), 0.5L);
  EXPECT_EQ(NumberFormat::TextToExtended(Local("+7.")), 7.0L);
  // The other locale's separator, thousands separators and stray text fail.
  const std::string other = GetParam() == '.' ? "1,5" : "1.5";
  EXPECT_FALSE(NumberFormat::TextToExtended(other));
  for (const char *text :
       {"1.000.5", "1 000", "", " ", ".", "-", "1e", "e5", "0x10", "inf", "nan", "1.5x", "--1", "1e5000"})
    EXPECT_FALSE(NumberFormat::TextToExtended(Local(text))) << text;
}

// The services' numbers are read with a full stop whatever the locale.
TEST_P(LocaleSeparator, ServiceNumbersKeepTheFullStop) {
  EXPECT_EQ(AngleFormats::DegreesTextToLatText("41.90125"), "41N54'04\"");
  EXPECT_EQ(AngleFormats::DegreesTextToLngText("-0.1276"), "000W07'39\"");
  EXPECT_EQ(AngleFormats::SecondsTextToOffsetText("19800.0"), "+05:30");
  EXPECT_EQ(AngleFormats::DegreesTextToLatText("41,9"), "00N00'00\"");
  EXPECT_EQ(AngleFormats::SecondsTextToOffsetText("3600,0"), "00:00");
  EXPECT_EQ(NumberFormat::TextToExtended("2.25", NumberFormat::ServiceDecimalSeparator), 2.25L);
}

INSTANTIATE_TEST_SUITE_P(Locales, LocaleSeparator, ::testing::Values('.', ','),
                         [](const auto &info) { return info.param == '.' ? "en_US" : "de_DE"; });

// The same under the real locales: the C library's and the C++ global
// locale set as a Qt program sets them at start, and the user's separator
// taken from the environment.
struct RealLocaleCase {
  const char *name;
  char separator;
};

void PrintTo(const RealLocaleCase &c, std::ostream *out) { *out << c.name; }

class RealLocale : public ::testing::TestWithParam<RealLocaleCase> {
protected:
  void SetUp() override {
    std::locale locale;
    try {
      locale = std::locale(GetParam().name);
    } catch (const std::exception &) {
      GTEST_SKIP() << GetParam().name << " is not available";
    }
    previousC_ = std::setlocale(LC_ALL, nullptr);
    previous_ = std::locale::global(locale); // sets the C library's locale too
    active_ = true;
  }
  void TearDown() override {
    if (!active_) return;
    std::locale::global(previous_);
    std::setlocale(LC_ALL, previousC_.c_str());
  }
  static std::string Local(std::string text) {
    for (char &c : text)
      if (c == '.') c = GetParam().separator;
    return text;
  }

private:
  std::locale previous_;
  std::string previousC_;
  bool active_ = false;
};

TEST_P(RealLocale, ServiceNumbersKeepTheFullStop) {
  const char separator = GetParam().separator;
  ASSERT_EQ(std::use_facet<std::numpunct<char>>(std::locale()).decimal_point(), separator);
  EXPECT_EQ(AngleFormats::DegreesTextToLatText("41.90125"), "41N54'04\"");
  EXPECT_EQ(AngleFormats::DegreesTextToLngText("-0.1276"), "000W07'39\"");
  EXPECT_EQ(AngleFormats::SecondsTextToOffsetText("19800.0"), "+05:30");
  EXPECT_EQ(AngleFormats::DegreesTextToLatText("41,9"), "00N00'00\"");
  // The user's numbers with the locale's separator, exactly.
  EXPECT_EQ(NumberFormat::TextToExtended(Local("41.90125"), separator), 41.90125L);
  EXPECT_FALSE(NumberFormat::TextToExtended(separator == ',' ? "1.000,5" : "1,000.5", separator));
}

TEST_P(RealLocale, UserSeparatorFollowsTheEnvironment) {
  // The separator is read once per process: ask a fresh one.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const RealLocaleCase c = GetParam();
  EXPECT_EXIT(
      {
        setenv("LC_ALL", c.name, 1);
        NumberFormat::SetDecimalSeparatorSource({});
        std::exit(NumberFormat::DecimalSeparator() == c.separator ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

INSTANTIATE_TEST_SUITE_P(Locales, RealLocale,
                         ::testing::Values(RealLocaleCase{"de_DE.UTF-8", ','},
                                           RealLocaleCase{"en_US.UTF-8", '.'}),
                         [](const auto &info) {
                           const std::string name = info.param.name;
                           return name.substr(0, name.find('.'));
                         });

TEST(NumberFormat, LocaleSeparatorByDefault) {
  NumberFormat::SetDecimalSeparatorSource({});
  const char separator = NumberFormat::DecimalSeparator();
  EXPECT_TRUE(separator == '.' || separator == ',') << separator;
}

} // namespace
