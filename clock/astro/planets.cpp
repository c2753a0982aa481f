// The clock's vocabulary: planet names, colours, lucky numbers, zodiac
// signs and Roman numerals.
#include "planets.h"

namespace DTPlanetaryClock {

namespace {

// Rows follow the ClockLanguage values and columns the planet numbers. Column 0 stays empty so a
// planet number indexes the row directly. PlanetName checks both bounds before reading.
constexpr std::string_view PlanetNames[ClockLanguageCount][8] = {
    // clLatin
    {"", "Sol", "Luna", "Mercurius", "Venus", "Mars", "Iupiter", "Saturnus"},
    // clEnglish
    {"", "Sun", "Moon", "Mercury", "Venus", "Mars", "Jupiter", "Saturn"},
    // clFrench
    {"", "Soleil", "Lune", "Mercure", "Venus", "Mars", "Jupiter", "Saturne"},
    // clGerman
    {"", "Sonne", "Mond", "Merkur", "Venus", "Mars", "Jupiter", "Saturn"},
    // clSpanish
    {"", "Sol", "Luna", "Mercurio", "Venus", "Marte", "Jupiter", "Saturno"},
};

// $00BBGGRR; entry 0 (no ruler) is black.
constexpr TColor PlanetColors[8] = {0x00000000, 0x0000D7FF, 0x00FFF8F8, 0x00FFBF00,
                                    0x007FFF00, 0x000000FF, 0x00BB00BB, 0x003F85CD};

// Lucky digits in ascending order; entry 0 (no ruler) has none.
constexpr std::string_view LuckyNumbers[8] = {"", "14", "27", "5", "6", "9", "3", "8"};

// Parallel tables in ascending value, with the subtractive pairs (4, 9, 40, ...) as their own
// entries so a greedy walk never needs to look ahead.
constexpr int RomanValues[13] = {1, 4, 5, 9, 10, 40, 50, 90, 100, 400, 500, 900, 1000};
constexpr std::string_view RomanDigits[13] = {"I",  "IV", "V",  "IX", "X",  "XL", "L",
                                              "XC", "C",  "CD", "D",  "CM", "M"};

constexpr bool IsPlanet(int Planet) { return Planet >= 1 && Planet <= 7; }

} // namespace

std::string_view PlanetName(int Language, int Planet) {
  if (Language < 0 || Language >= ClockLanguageCount || !IsPlanet(Planet)) return {};
  return PlanetNames[Language][Planet];
}

TColor PlanetColor(int Planet) { return IsPlanet(Planet) ? PlanetColors[Planet] : 0; }

bool IsLuckyNumber(int Planet, int Digit) {
  if (!IsPlanet(Planet) || Digit < 0 || Digit > 9) return false;
  // The digit becomes its character and is searched for in the string: Planet 1 with Digit 4 finds
  // '4' in "14" and gives true.
  return LuckyNumbers[Planet].find(static_cast<char>('0' + Digit)) != std::string_view::npos;
}

std::string_view LuckyDigits(int Planet) {
  return IsPlanet(Planet) ? LuckyNumbers[Planet] : std::string_view{};
}

std::string_view ZodiacAbbreviation(int Index) {
  if (Index < 0 || Index >= 12) return {};
  return ZodiacAbbreviations[static_cast<std::size_t>(Index)];
}

// Greedy from 1000 down, appending each numeral while it still fits. For N = 1994 this gives M,
// CM, XC, IV, so "MCMXCIV". For N <= 0 nothing fits and the text stays empty.
std::string IntToRoman(int N) {
  std::string text;
  for (int i = 12; i >= 0; --i) {
    while (RomanValues[i] <= N) {
      text += RomanDigits[i];
      N -= RomanValues[i];
    }
  }
  return text;
}

} // namespace DTPlanetaryClock
