#pragma once
// The clock's vocabulary, shared by the face, the information page and the
// timetable: planet numbers, the Chaldean order, planet names in the five
// face languages, colours, lucky numbers, zodiac signs and Roman numerals.
//
// Planet numbers: 1 Sun, 2 Moon, 3 Mercury, 4 Venus, 5 Mars, 6 Jupiter,
// 7 Saturn; 0 means no ruler computed yet. Readers never index a table with
// anything but 1..7: the accessors below give the empty name, black and no
// lucky numbers for any other value.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace DTPlanetaryClock {

enum ClockLanguage { clLatin = 0, clEnglish, clFrench, clGerman, clSpanish };
inline constexpr int ClockLanguageCount = 5;

// Colours in the $00BBGGRR layout.
using TColor = std::uint32_t;

inline constexpr std::array<int, 7> ChaldeanOrder = {7, 6, 5, 1, 4, 3, 2};

// Planet name in a face language; empty for a planet number outside 1..7 or
// an unknown language.
std::string_view PlanetName(int Language, int Planet);
// Colour of a planet; 0 (black) outside 1..7.
TColor PlanetColor(int Planet);
// Whether Digit (0..9) is one of the planet's lucky numbers; never outside 1..7.
bool IsLuckyNumber(int Planet, int Digit);
// The planet's lucky digits in ascending order (empty outside 1..7).
std::string_view LuckyDigits(int Planet);
// Two-letter abbreviations of the signs, one for each 30 degrees of
// longitude counted from 0 (Aries .. Pisces).
inline constexpr std::array<std::string_view, 12> ZodiacAbbreviations = {"Ar", "Ta", "Ge", "Cn", "Le", "Vi",
                                                                         "Li", "Sc", "Sg", "Cp", "Aq", "Pi"};
// Two-letter abbreviation of the sign Index (0 Aries .. 11 Pisces); empty outside.
std::string_view ZodiacAbbreviation(int Index);
// Roman numeral text; empty for N <= 0.
std::string IntToRoman(int N);

} // namespace DTPlanetaryClock
