#pragma once
// Shared by the fuzz targets: a check that stops the run on a broken
// property, and readers that take typed values from the fuzzer's bytes.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#define FUZZ_CHECK(condition)                                                               \
  do {                                                                                      \
    if (!(condition)) {                                                                     \
      std::fprintf(stderr, "%s:%d: property broken: %s\n", __FILE__, __LINE__, #condition); \
      std::abort();                                                                         \
    }                                                                                       \
  } while (false)

#define FUZZ_CHECK_EQ(a, b)                                                                                  \
  do {                                                                                                       \
    const auto &fuzzA = (a);                                                                                 \
    const auto &fuzzB = (b);                                                                                 \
    if (!(fuzzA == fuzzB)) {                                                                                 \
      std::fprintf(stderr, "%s:%d: property broken: %s == %s\n  \"%s\"\n  \"%s\"\n", __FILE__, __LINE__, #a, \
                   #b, FuzzSupport::Printable(fuzzA).c_str(), FuzzSupport::Printable(fuzzB).c_str());        \
      std::abort();                                                                                          \
    }                                                                                                        \
  } while (false)

namespace FuzzSupport {

inline std::string Printable(std::string_view text) { return std::string(text); }
inline std::string Printable(const std::string &text) { return text; }
inline std::string Printable(long double x) {
  char text[64];
  std::snprintf(text, sizeof text, "%.21Lg", x);
  return text;
}
template <class T>
std::string Printable(const T &) {
  return "(value)";
}

// Takes bytes off the front of the fuzzer's input.
class Input {
public:
  Input(const std::uint8_t *data, std::size_t size) : FData(data), FSize(size) {}

  std::size_t Remaining() const { return FSize; }

  // A value made of the next bytes (zero bytes when the input ends).
  template <class T>
  T Take() {
    T value{};
    const std::size_t n = FSize < sizeof(T) ? FSize : sizeof(T);
    if (n) std::memcpy(&value, FData, n);
    FData += n;
    FSize -= n;
    return value;
  }

  // An 80-bit long double that is a real number (finite or not, never one of
  // the x87 encodings that no arithmetic produces).
  long double TakeLongDouble() {
    unsigned char bytes[10] = {};
    for (unsigned char &b : bytes) b = Take<unsigned char>();
    // The explicit integer bit must agree with the exponent.
    const bool zeroExponent = (bytes[9] & 0x7F) == 0 && bytes[8] == 0;
    if (zeroExponent)
      bytes[7] &= 0x7F;
    else
      bytes[7] |= 0x80;
    long double x = 0.0L;
    std::memcpy(&x, bytes, sizeof bytes);
    return x;
  }

  // A text of at most `limit` bytes ending at the next NUL byte or the end.
  std::string TakeText(std::size_t limit) {
    std::string text;
    while (FSize && text.size() < limit) {
      const char c = static_cast<char>(*FData++);
      --FSize;
      if (c == '\0') break;
      text += c;
    }
    return text;
  }

  // All the bytes that are left.
  std::string TakeRest() {
    std::string text(reinterpret_cast<const char *>(FData), FSize);
    FData += FSize;
    FSize = 0;
    return text;
  }

private:
  const std::uint8_t *FData;
  std::size_t FSize;
};

} // namespace FuzzSupport
