// Draws the clock's picture of the full Moon: 200 by 200 pixels, the disc
// filling the square, on black, saved as an 8-bit RGB PNG file.
//
// The near side is modelled on a sphere: bright, finely mottled highlands,
// the dark maria at their places (north up, Mare Crisium on the right), a
// few young craters with bright ray systems (Tycho, Copernicus, Kepler,
// Aristarchus, Proclus), a scatter of small craters, and the gentle limb
// darkening of the full Moon. Everything is deterministic.
//
// Usage: gen_moon OUTPUT_FILE
#include <QImage>
#include <QString>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDeg = kPi / 180.0;

struct Vec {
  double x, y, z;
};
double dot(const Vec &a, const Vec &b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// A point of the sphere from selenographic longitude (east to the right) and
// latitude, in degrees. x to the right, y up, z towards the viewer.
Vec fromLonLat(double lon, double lat) {
  return {std::sin(lon * kDeg) * std::cos(lat * kDeg), std::sin(lat * kDeg),
          std::cos(lon * kDeg) * std::cos(lat * kDeg)};
}

// Hashed lattice values and a smooth 3-D value noise.
double lattice(int x, int y, int z, std::uint32_t seed) {
  std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393u + static_cast<std::uint32_t>(y) * 668265263u +
                    static_cast<std::uint32_t>(z) * 2147483647u + seed * 2654435761u;
  h = (h ^ (h >> 13)) * 1274126177u;
  h ^= h >> 16;
  return static_cast<double>(h & 0xFFFFFF) / 16777215.0;
}
double smooth(double t) { return t * t * (3.0 - 2.0 * t); }
double valueNoise(double x, double y, double z, std::uint32_t seed) {
  const int ix = static_cast<int>(std::floor(x)), iy = static_cast<int>(std::floor(y)),
            iz = static_cast<int>(std::floor(z));
  const double fx = smooth(x - ix), fy = smooth(y - iy), fz = smooth(z - iz);
  double c[2][2][2];
  for (int a = 0; a < 2; ++a)
    for (int b = 0; b < 2; ++b)
      for (int d = 0; d < 2; ++d) c[a][b][d] = lattice(ix + a, iy + b, iz + d, seed);
  auto lerp = [](double p, double q, double t) { return p + (q - p) * t; };
  const double x00 = lerp(c[0][0][0], c[1][0][0], fx), x10 = lerp(c[0][1][0], c[1][1][0], fx);
  const double x01 = lerp(c[0][0][1], c[1][0][1], fx), x11 = lerp(c[0][1][1], c[1][1][1], fx);
  return lerp(lerp(x00, x10, fy), lerp(x01, x11, fy), fz);
}
// Fractal noise in about -0.5 .. 0.5.
double fbm(const Vec &p, double scale, int octaves, std::uint32_t seed) {
  double sum = 0.0, amp = 0.5, norm = 0.0;
  for (int o = 0; o < octaves; ++o) {
    sum += amp * (valueNoise(p.x * scale + 17.0, p.y * scale + 31.0, p.z * scale + 5.0, seed + o) - 0.5);
    norm += amp;
    amp *= 0.5;
    scale *= 2.03;
  }
  return sum / norm;
}

struct Mare {
  double lon, lat;   // centre, degrees
  double rLon, rLat; // half extents, degrees
  double depth;      // how much darker than the highlands
};

// The maria of the near side, roughly where they are.
const Mare kMaria[] = {
    {-17, 33, 18, 14, 0.40}, // Imbrium
    {18, 27, 11, 10, 0.40},  // Serenitatis
    {30, 8, 13, 10, 0.42},   // Tranquillitatis
    {0, 20, 12, 8, 0.22},    // between Imbrium and Serenitatis
    {59, 17, 7, 6, 0.42},    // Crisium
    {52, -6, 8, 10, 0.36},   // Fecunditatis
    {35, -15, 5, 5, 0.36},   // Nectaris
    {-16, -20, 11, 8, 0.34}, // Nubium
    {-39, -24, 6, 6, 0.36},  // Humorum
    {-55, 15, 15, 26, 0.38}, // Oceanus Procellarum
    {-35, 0, 12, 10, 0.30},  // Procellarum, southern part and Insularum
    {-22, -9, 6, 5, 0.30},   // Cognitum
    {2, 57, 35, 4, 0.30},    // Frigoris
    {4, 13, 5, 4, 0.30},     // Vaporum
    {-64, 56, 10, 5, 0.20},  // Sinus Roris
    {-45, 44, 7, 4, 0.25},   // Sinus Iridum and around
};

struct RayCrater {
  double lon, lat;
  double radius;    // crater radius, degrees
  double rayLength; // e-folding length of the rays, degrees
  double strength;
  int rays;
  std::uint32_t seed;
};

const RayCrater kRayCraters[] = {
    {-11, -43, 1.5, 40, 0.42, 16, 7}, // Tycho
    {-20, 10, 1.7, 16, 0.38, 12, 11}, // Copernicus
    {-38, 8, 0.9, 10, 0.30, 10, 13},  // Kepler
    {-47, 24, 0.8, 7, 0.45, 8, 17},   // Aristarchus
    {47, 16, 0.8, 9, 0.28, 7, 19},    // Proclus
    {-3, -36, 0.7, 5, 0.18, 6, 23},   // a small fresh crater in the south
};

// Angle in degrees between two unit vectors.
double angleBetween(const Vec &a, const Vec &b) { return std::acos(std::clamp(dot(a, b), -1.0, 1.0)) / kDeg; }

double clamp01(double v) { return std::clamp(v, 0.0, 1.0); }

} // namespace

int main(int argc, char **argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: gen_moon OUTPUT_FILE\n");
    return 2;
  }
  constexpr int kSize = 200;
  constexpr int kSub = 4; // supersampling per axis
  const double radius = kSize / 2.0;

  // Small craters: random places, sizes and depths, fixed by the seed.
  struct Small {
    Vec centre;
    double radius; // degrees
    double depth;
    double cosReach; // cosine of the largest distance that the crater touches
  };
  std::vector<Small> small;
  {
    std::uint32_t s = 12345u;
    auto rnd = [&s]() {
      s = s * 1664525u + 1013904223u;
      return static_cast<double>(s >> 8) / 16777216.0;
    };
    for (int i = 0; i < 260; ++i) {
      const double lon = rnd() * 180.0 - 90.0;
      const double lat = std::asin(rnd() * 2.0 - 1.0) / kDeg;
      const double r = 0.6 + 3.2 * std::pow(rnd(), 3.0);
      small.push_back({fromLonLat(lon, lat), r, 0.5 + 0.5 * rnd(), std::cos(1.3 * r * kDeg)});
    }
  }
  // Ray directions (bearings around each crater).
  std::vector<std::vector<double>> bearings;
  for (const RayCrater &c : kRayCraters) {
    std::vector<double> b;
    std::uint32_t s = c.seed * 7919u;
    for (int i = 0; i < c.rays; ++i) {
      s = s * 1664525u + 1013904223u;
      b.push_back((i + 0.8 * static_cast<double>(s >> 8) / 16777216.0) * 2.0 * kPi / c.rays);
    }
    bearings.push_back(b);
  }

  QImage image(kSize, kSize, QImage::Format_RGB888);
  for (int py = 0; py < kSize; ++py) {
    for (int px = 0; px < kSize; ++px) {
      double acc = 0.0;
      int inside = 0;
      for (int sy = 0; sy < kSub; ++sy) {
        for (int sx = 0; sx < kSub; ++sx) {
          const double x = (px + (sx + 0.5) / kSub - radius) / radius;
          const double y = (radius - (py + (sy + 0.5) / kSub)) / radius;
          const double rr = x * x + y * y;
          if (rr >= 1.0) continue;
          ++inside;
          const Vec p{x, y, std::sqrt(1.0 - rr)};
          const double lon = std::atan2(p.x, p.z) / kDeg;
          const double lat = std::asin(std::clamp(p.y, -1.0, 1.0)) / kDeg;

          // Highlands: bright, finely mottled.
          double albedo = 0.78 + 0.20 * fbm(p, 7.0, 5, 1) + 0.08 * fbm(p, 40.0, 3, 2);

          // Maria: a field of overlapping soft blobs, roughened by noise and
          // cut at a soft threshold, so neighbouring maria merge into the
          // ragged dark plains of the near side.
          double field = 0.0, tone = 0.0;
          for (const Mare &m : kMaria) {
            const double dx = (lon - m.lon) / m.rLon, dy = (lat - m.lat) / m.rLat;
            const double w = std::exp(-(dx * dx + dy * dy) * 0.9);
            field += w;
            tone += w * m.depth;
          }
          const double depth = field > 1e-6 ? tone / field : 0.0;
          field += 0.55 * fbm(p, 5.0, 5, 3);
          const double mare = clamp01((field - 0.32) / 0.22);
          albedo -= mare * depth * (1.05 + 0.5 * fbm(p, 12.0, 3, 4));

          // Small craters: a bright rim, a darker floor in the maria.
          for (const Small &c : small) {
            if (dot(p, c.centre) < c.cosReach) continue;
            const double a = angleBetween(p, c.centre);
            const double u = a / c.radius;
            if (u < 0.8)
              albedo -= 0.03 * c.depth;
            else if (u < 1.25)
              albedo += 0.06 * c.depth * (1.0 - std::fabs(u - 1.02) / 0.23);
          }

          // Young craters with their ray systems.
          for (std::size_t k = 0; k < std::size(kRayCraters); ++k) {
            const RayCrater &c = kRayCraters[k];
            const Vec q = fromLonLat(c.lon, c.lat);
            const double a = angleBetween(p, q);
            // Bearing of p seen from the crater, in the tangent plane.
            const Vec north{-std::sin(c.lat * kDeg) * std::sin(c.lon * kDeg), std::cos(c.lat * kDeg),
                            -std::sin(c.lat * kDeg) * std::cos(c.lon * kDeg)};
            const Vec east{std::cos(c.lon * kDeg), 0.0, -std::sin(c.lon * kDeg)};
            const double bearing = std::atan2(dot(p, east), dot(p, north));
            double ray = 0.0;
            for (double b : bearings[k]) {
              double diff = std::remainder(bearing - b, 2.0 * kPi);
              const double width = 0.035 + 0.12 * c.radius / std::max(a, c.radius);
              ray += std::exp(-(diff * diff) / (width * width));
            }
            const double fade = std::exp(-a / c.rayLength);
            const double streak = 0.6 + 0.8 * fbm(p, 30.0, 2, 40 + static_cast<std::uint32_t>(k));
            albedo +=
                c.strength * 0.32 * std::min(ray, 1.0) * streak * fade * clamp01((a - c.radius) / c.radius);
            // Bright halo, rim and floor of the crater itself.
            albedo += c.strength * 0.45 * std::exp(-std::pow(a / (2.0 * c.radius), 2.0));
            if (a < c.radius) albedo -= c.strength * 0.25 * (1.0 - a / c.radius);
          }

          // Gentle limb darkening of the full Moon.
          const double limb = 0.80 + 0.20 * std::pow(p.z, 0.45);
          acc += clamp01(albedo) * limb;
        }
      }
      const double v = acc / (kSub * kSub); // the black sky counts as 0
      (void)inside;
      const auto level = [v](double tint) {
        return static_cast<int>(std::lrint(std::clamp(v * tint * 238.0, 0.0, 255.0)));
      };
      image.setPixel(px, py, qRgb(level(1.0), level(0.985), level(0.95)));
    }
  }
  if (!image.save(QString::fromLocal8Bit(argv[1]), "PNG")) {
    std::fprintf(stderr, "gen_moon: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
