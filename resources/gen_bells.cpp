// Writes the five bell sounds of the clock as WAVE files: PCM, 16-bit,
// stereo, 44100 Hz, each about 1.7 to 1.8 seconds long.
//
// Each bell is a sum of decaying partials in the ratios of a tuned church
// bell (hum, prime, tierce, quint, nominal and the upper partials), struck
// with a short metallic transient. The two channels differ slightly in the
// partials' phases and beating so that the bell has some width.
//
// Usage: gen_bells OUTPUT_DIR   (writes Bell0 .. Bell4 there)
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 44100;
constexpr double kPi = 3.14159265358979323846;

struct Partial {
  double ratio; // frequency relative to the strike tone
  double level; // initial amplitude
  double decay; // time constant in seconds
};

struct Bell {
  double strike;     // strike tone, Hz
  double seconds;    // length of the sound
  double brightness; // weight of the upper partials
  double beat;       // beating of the lower partials, Hz
};

// Partials of a minor-third church bell, relative to the nominal (strike).
const Partial kPartials[] = {
    {0.500, 0.55, 1.30}, // hum
    {1.000, 0.80, 0.95}, // prime (fundamental)
    {1.183, 0.60, 0.80}, // tierce (minor third)
    {1.506, 0.35, 0.60}, // quint
    {2.000, 1.00, 0.55}, // nominal
    {2.514, 0.45, 0.35}, // upper third
    {2.662, 0.30, 0.30}, // fourth
    {3.011, 0.28, 0.25}, // upper fifth
    {4.166, 0.18, 0.16}, // upper octave
    {5.433, 0.10, 0.11},
};

void put16(std::vector<std::uint8_t> &b, std::uint32_t v) {
  b.push_back(static_cast<std::uint8_t>(v & 0xFF));
  b.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
}
void put32(std::vector<std::uint8_t> &b, std::uint32_t v) {
  put16(b, v & 0xFFFF);
  put16(b, v >> 16);
}
void putTag(std::vector<std::uint8_t> &b, const char *tag) { b.insert(b.end(), tag, tag + 4); }

std::vector<std::uint8_t> makeBell(const Bell &bell) {
  const int frames = static_cast<int>(bell.seconds * kRate);
  std::vector<double> left(frames), right(frames);
  // A small deterministic generator for the strike noise.
  std::uint32_t seed = static_cast<std::uint32_t>(bell.strike * 1000.0);
  auto noise = [&seed]() {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<double>(seed >> 8) / 8388608.0 - 1.0;
  };
  const double base = bell.strike / 2.0; // the nominal is twice the prime
  for (int ch = 0; ch < 2; ++ch) {
    std::vector<double> &out = ch == 0 ? left : right;
    for (std::size_t k = 0; k < std::size(kPartials); ++k) {
      const Partial &p = kPartials[k];
      const double f = base * p.ratio;
      if (f > 16000.0) continue;
      const double upper = p.ratio > 2.0 ? bell.brightness : 1.0;
      const double level = p.level * upper;
      const double phase = 0.7 * k + 1.3 * ch;
      // The lower partials are split into two close modes that beat.
      const double split = p.ratio <= 1.2 ? bell.beat * (ch == 0 ? 1.0 : 1.15) : 0.0;
      for (int i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double env = std::exp(-t / p.decay);
        double s = std::sin(2.0 * kPi * f * t + phase);
        if (split > 0.0) s = 0.5 * (s + std::sin(2.0 * kPi * (f + split) * t + phase));
        out[i] += level * env * s;
      }
    }
    // The clapper's strike: a very short burst of filtered noise.
    double lp = 0.0;
    for (int i = 0; i < frames && i < kRate / 50; ++i) {
      const double t = static_cast<double>(i) / kRate;
      lp += 0.35 * (noise() - lp);
      out[i] += 0.6 * lp * std::exp(-t / 0.004);
    }
  }
  // Attack ramp (no click), fade-out over the last 150 ms, and normalising.
  double peak = 0.0;
  for (int i = 0; i < frames; ++i) {
    const double t = static_cast<double>(i) / kRate;
    double g = std::min(1.0, t / 0.002);
    const double tail = bell.seconds - t;
    if (tail < 0.15) g *= std::max(0.0, tail / 0.15);
    left[i] *= g;
    right[i] *= g;
    peak = std::max({peak, std::fabs(left[i]), std::fabs(right[i])});
  }
  const double gain = peak > 0.0 ? 0.7 * 32767.0 / peak : 0.0;

  std::vector<std::uint8_t> b;
  const std::uint32_t dataBytes = static_cast<std::uint32_t>(frames) * 4u;
  putTag(b, "RIFF");
  put32(b, 36u + dataBytes);
  putTag(b, "WAVE");
  putTag(b, "fmt ");
  put32(b, 16);
  put16(b, 1); // PCM
  put16(b, 2); // stereo
  put32(b, kRate);
  put32(b, kRate * 4u); // bytes per second
  put16(b, 4);          // block align
  put16(b, 16);         // bits per sample
  putTag(b, "data");
  put32(b, dataBytes);
  for (int i = 0; i < frames; ++i) {
    for (double v : {left[i], right[i]}) {
      const long s = std::lrint(std::clamp(v * gain, -32768.0, 32767.0));
      put16(b, static_cast<std::uint16_t>(static_cast<std::int16_t>(s)));
    }
  }
  return b;
}

} // namespace

int main(int argc, char **argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: gen_bells OUTPUT_DIR\n");
    return 2;
  }
  // Bell0 rings every ticked period, Bell1 the periods of the hour's own
  // ruler; Bell2 .. Bell4 are further bells for the sound test.
  const Bell bells[5] = {
      {1318.5, 1.70, 0.80, 1.6},  // E6, a light hand bell
      {987.77, 1.80, 0.70, 1.1},  // B5, fuller and longer
      {1174.7, 1.75, 0.90, 2.0},  // D6
      {783.99, 1.78, 0.60, 0.9},  // G5, a deeper bell
      {1567.98, 1.72, 1.00, 2.4}, // G6, a bright small bell
  };
  for (int n = 0; n < 5; ++n) {
    const std::string path = std::string(argv[1]) + "/Bell" + std::to_string(n);
    const std::vector<std::uint8_t> data = makeBell(bells[n]);
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char *>(data.data()), static_cast<std::streamsize>(data.size()));
    if (!out) {
      std::fprintf(stderr, "gen_bells: cannot write %s\n", path.c_str());
      return 1;
    }
  }
  return 0;
}
