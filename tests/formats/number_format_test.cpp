// Decimal numbers under the user's locale and from the web services.
#include <gtest/gtest.h>

#include <string>

#include "angleformats.h"
#include "numberformat.h"

namespace {

// Runs a test body under the decimal separator of a locale.
class LocaleSeparator : public ::testing::TestWithParam<char> {
protected:
  void SetUp() override
  {
    const char separator = GetParam();
    NumberFormat::SetDecimalSeparatorSource([separator] { return separator; });
  }
  void TearDown() override { NumberFormat::SetDecimalSeparatorSource({}); }
  static std::string Local(std::string text)
  {
    for (char &c : text)
      if (c == '.')
        c = GetParam();
    return text;
  }
};

TEST_P(LocaleSeparator, ReadsTheLocalesNumbers)
{
  EXPECT_EQ(NumberFormat::DecimalSeparator(), GetParam());
  EXPECT_EQ(NumberFormat::TextToExtended(Local("1.5")), 1.5L);
  EXPECT_EQ(NumberFormat::TextToExtended(Local(" -0.125e2 ")), -12.5L);
  EXPECT_EQ(NumberFormat::TextToExtended(Local("41.90125")), 41.90125L);
  EXPECT_EQ(NumberFormat::TextToExtended(Local(".5")), 0.5L);
  EXPECT_EQ(NumberFormat::TextToExtended(Local("+7.")), 7.0L);
  // The other locale's separator, thousands separators and stray text fail.
  const std::string other = GetParam() == '.' ? "1,5" : "1.5";
  EXPECT_FALSE(NumberFormat::TextToExtended(other));
  for (const char *text : {"1.000.5", "1 000", "", " ", ".", "-", "1e", "e5", "0x10", "inf",
                           "nan", "1.5x", "--1", "1e5000"})
    EXPECT_FALSE(NumberFormat::TextToExtended(Local(text))) << text;
}

// The services' numbers are read with a full stop whatever the locale.
TEST_P(LocaleSeparator, ServiceNumbersKeepTheFullStop)
{
  EXPECT_EQ(AngleFormats::DegreesTextToLatText("41.90125"), "41N54'04\"");
  EXPECT_EQ(AngleFormats::DegreesTextToLngText("-0.1276"), "000W07'39\"");
  EXPECT_EQ(AngleFormats::SecondsTextToOffsetText("19800.0"), "+05:30");
  EXPECT_EQ(AngleFormats::DegreesTextToLatText("41,9"), "00N00'00\"");
  EXPECT_EQ(AngleFormats::SecondsTextToOffsetText("3600,0"), "00:00");
  EXPECT_EQ(NumberFormat::TextToExtended("2.25", NumberFormat::ServiceDecimalSeparator), 2.25L);
}

INSTANTIATE_TEST_SUITE_P(Locales, LocaleSeparator, ::testing::Values('.', ','),
                         [](const auto &info) { return info.param == '.' ? "en_US" : "de_DE"; });

TEST(NumberFormat, LocaleSeparatorByDefault)
{
  NumberFormat::SetDecimalSeparatorSource({});
  const char separator = NumberFormat::DecimalSeparator();
  EXPECT_TRUE(separator == '.' || separator == ',') << separator;
}

} // namespace
