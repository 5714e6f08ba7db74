// make_bitmap: writes a generated P4 bitmap on standard output, for the
// benchmarks.
//
//   make_bitmap page WIDTH HEIGHT     many filled shapes with holes and slants
//   make_bitmap shape WIDTH HEIGHT    one large curly shape
//   make_bitmap checker WIDTH HEIGHT  a checkerboard of single pixels
//   make_bitmap noise WIDTH HEIGHT    random pixels, half of them black
//   make_bitmap tile WIDTH HEIGHT GLYPH.pbm...
//                                     the given P4 bitmaps, picked at random,
//                                     laid out in rows like a sheet of symbols
//   make_bitmap scan STAFF SEED STRENGTH GLYPH.pbm
//                                     GLYPH.pbm, drawn for a staff height of
//                                     STAFF pixels, as a scanner would give it:
//                                     blurred, noisy and thresholded, with dust
//                                     and pinholes; STRENGTH 1 is a typical scan
//   make_bitmap gray KIND STAFF DPI SEED FACTOR BITS DRAWING.pbm SCAN.pgm TRUTH.pbm
//                                     DRAWING.pbm, drawn at FACTOR times the
//                                     staff height STAFF, as a grayscale scanner
//                                     of DPI gives it at STAFF (a PGM of 8 or 16 BITS),
//                                     with the damage of KIND (plain, bleed,
//                                     faded or dirty), and the truth: the
//                                     drawing at the scan's pixels, turned alike
//   make_bitmap graypage WIDTH HEIGHT FACTOR DPI KIND:STAFF:DRAWING.pbm...
//                                     such scans laid out as by tile, on one
//                                     paper, each placement scanned anew
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace {

struct Random {
  std::uint64_t state;
  std::uint64_t Next() {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return state;
  }
  double Unit() { return static_cast<double>(Next() >> 11) / 9007199254740992.0; }
};

// One shape of the page: black where Inside says so, within its cell.
struct Shape {
  int kind;
  double cx, cy, r1, r2, angle;
};

bool Inside(const Shape& s, double x, double y) {
  const double dx = x - s.cx;
  const double dy = y - s.cy;
  const double c = std::cos(s.angle);
  const double n = std::sin(s.angle);
  const double u = dx * c + dy * n;
  const double v = -dx * n + dy * c;
  switch (s.kind) {
    case 0: {  // ring
      const double d = std::sqrt(dx * dx + dy * dy);
      return d <= s.r1 && d >= s.r2;
    }
    case 1:  // slanted bar
      return std::fabs(u) <= s.r1 && std::fabs(v) <= s.r2 * 0.3;
    case 2: {  // ellipse with an elliptic hole
      const double e = (u * u) / (s.r1 * s.r1) + (v * v) / (s.r2 * s.r2);
      return e <= 1.0 && e >= 0.3;
    }
    default: {  // slanted triangle
      return v >= -s.r2 * 0.5 && v <= s.r2 && std::fabs(u) <= (s.r2 - v) * 0.6;
    }
  }
}

bool Curl(double x, double y, double w, double h) {
  // A thick spiral over a tall ellipse with a bar through it, scaled to the size.
  const double cx = w * 0.5, cy = h * 0.55;
  const double dx = (x - cx) / (w * 0.45), dy = (y - cy) / (h * 0.25);
  const double d = std::sqrt(dx * dx + dy * dy);
  const double a = std::atan2(dy, dx) + 3.14159265358979;
  const double turns = d * 3.0 - a / 6.28318530717959;
  const double frac = turns - std::floor(turns);
  const bool spiral = d < 1.0 && frac > 0.2 && frac < 0.55;
  const bool bar = std::fabs((x - cx) - (y - cy) * 0.12) < w * 0.05 && y > h * 0.05 && y < h * 0.95;
  const double by = (y - h * 0.9) / (h * 0.06), bx = (x - w * 0.42) / (w * 0.18);
  const bool ball = bx * bx + by * by < 1.0;
  return spiral || bar || ball;
}

// A P4 bitmap held whole, its spare bits in each row's last byte cleared.
struct Bitmap {
  int width = 0, height = 0;
  std::size_t bytes = 0;
  std::vector<unsigned char> bits;
};

bool Read_Bitmap(const char* name, Bitmap& b) {
  std::ifstream in(name, std::ios::binary);
  std::string magic;
  in >> magic;
  auto number = [&in](int& value) {
    while (in >> std::ws && in.peek() == '#') in.ignore(1 << 20, '\n');
    return static_cast<bool>(in >> value);
  };
  if (magic != "P4" || !number(b.width) || !number(b.height) || b.width <= 0 || b.height <= 0) return false;
  in.get();  // the one white-space character before the raster
  b.bytes = (static_cast<std::size_t>(b.width) + 7) / 8;
  b.bits.resize(b.bytes * static_cast<std::size_t>(b.height));
  if (!in.read(reinterpret_cast<char*>(b.bits.data()), static_cast<std::streamsize>(b.bits.size()))) return false;
  if (b.width % 8 != 0) {
    const auto mask = static_cast<unsigned char>(0xFF << (8 - b.width % 8));
    for (int y = 0; y < b.height; ++y) b.bits[(static_cast<std::size_t>(y) + 1) * b.bytes - 1] &= mask;
  }
  return true;
}

// A scan of a clean bitmap. The damage scales with the staff height, as it
// does with a scanner's resolution: the blur's radius and the largest speck
// grow with it, the number of specks with the area in staff spaces.
void Write_Scan(const Bitmap& clean, double staff, double strength, Random& random) {
  const int w = clean.width, h = clean.height;
  const auto at = [w](int x, int y) { return static_cast<std::size_t>(y) * w + x; };
  std::vector<double> ink(static_cast<std::size_t>(w) * h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      ink[at(x, y)] = (clean.bits[y * clean.bytes + x / 8] >> (7 - x % 8)) & 1;
    }
  }
  // The scanner's optics: a Gaussian blur, the outside white.
  const double sigma = strength * staff / 250.0;
  const int radius = static_cast<int>(std::ceil(3.0 * sigma));
  std::vector<double> kernel(2 * radius + 1);
  double sum = 0;
  for (int i = -radius; i <= radius; ++i) {
    kernel[i + radius] = sigma > 0 ? std::exp(-0.5 * i * i / (sigma * sigma)) : (i == 0);
    sum += kernel[i + radius];
  }
  for (double& k : kernel) k /= sum;
  std::vector<double> across(ink.size());
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      double v = 0;
      for (int i = -radius; i <= radius; ++i) {
        if (x + i >= 0 && x + i < w) v += kernel[i + radius] * ink[at(x + i, y)];
      }
      across[at(x, y)] = v;
    }
  }
  // Sensor noise, Gaussian (Box-Muller), then the threshold at half.
  const double noise = 0.15 * strength;
  std::vector<unsigned char> black(ink.size());
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      double v = 0;
      for (int i = -radius; i <= radius; ++i) {
        if (y + i >= 0 && y + i < h) v += kernel[i + radius] * across[at(x, y + i)];
      }
      const double u1 = 1.0 - random.Unit(), u2 = random.Unit();
      v += noise * std::sqrt(-2.0 * std::log(u1)) * std::cos(6.28318530717959 * u2);
      black[at(x, y)] = v >= 0.5;
    }
  }
  // Dust on the glass and pinholes in worn ink: blobs of a few pixels grown
  // at random from one, black anywhere, white inside the ink.
  const double spaces = static_cast<double>(w) * h / (staff * staff / 16.0);
  const int largest = std::max(2, static_cast<int>(std::lround(staff / 50.0 * strength)));
  const auto blob = [&](bool colour, int count) {
    for (int n = 0; n < count; ++n) {
      int x = static_cast<int>(random.Next() % static_cast<std::uint64_t>(w));
      int y = static_cast<int>(random.Next() % static_cast<std::uint64_t>(h));
      // A pinhole needs ink to be in; a few tries, then it is left out.
      for (int tries = 0; !colour && !black[at(x, y)] && tries < 50; ++tries) {
        x = static_cast<int>(random.Next() % static_cast<std::uint64_t>(w));
        y = static_cast<int>(random.Next() % static_cast<std::uint64_t>(h));
      }
      if (!colour && !black[at(x, y)]) continue;
      const int area = 1 + static_cast<int>(random.Next() % static_cast<std::uint64_t>(largest));
      for (int k = 0; k < area; ++k) {
        black[at(x, y)] = colour;
        const int step = static_cast<int>(random.Next() % 4);
        x = std::clamp(x + (step == 0) - (step == 1), 0, w - 1);
        y = std::clamp(y + (step == 2) - (step == 3), 0, h - 1);
      }
    }
  };
  blob(true, static_cast<int>(std::lround(1.5 * strength * spaces)));
  blob(false, static_cast<int>(std::lround(0.5 * strength * spaces)));
  std::printf("P4\n%d %d\n", w, h);
  std::vector<unsigned char> row(clean.bytes);
  for (int y = 0; y < h; ++y) {
    std::fill(row.begin(), row.end(), 0);
    for (int x = 0; x < w; ++x) {
      if (black[at(x, y)]) row[x / 8] |= static_cast<unsigned char>(0x80 >> (x % 8));
    }
    std::fwrite(row.data(), 1, row.size(), stdout);
  }
}

// A sheet of symbols: glyphs picked at random, laid out in bands of rows
// like a page of music, each band as high as its highest glyph and the glyphs
// centred on its middle line. Glyphs start on whole bytes, which makes placing
// one in a bitmap row a byte copy. EMIT gets each band in turn (its first row,
// its rows and where each glyph's top left pixel lies); the rows after the
// last band are blank.
struct Placed {
  std::size_t glyph;
  int x, y;
};

template <class Emit>
int Lay_Out(int width, int height, const std::vector<std::pair<int, int>>& sizes, Random& random, Emit emit) {
  const int gap = 24;
  std::vector<Placed> band;
  std::size_t next = random.Next() % sizes.size();
  int y = 0;
  while (y < height) {
    band.clear();
    int band_height = 0;
    int x = gap;
    while (x + sizes[next].first + gap <= width || band.empty()) {
      band.push_back({next, x, 0});
      band_height = std::max(band_height, sizes[next].second);
      x = (x + sizes[next].first + gap + 7) / 8 * 8;
      next = random.Next() % sizes.size();
      if (x >= width) break;
    }
    // The last band that fits ends the page.
    if (y + gap + band_height > height && y > 0) break;
    for (Placed& p : band) p.y = y + gap + (band_height - sizes[p.glyph].second) / 2;
    const int rows = std::min(gap + band_height, height - y);
    emit(y, rows, band);
    y += rows;
  }
  return y;
}

// Writes each band as it is made, so memory stays one row and the glyphs
// whatever the page size.
void Write_Tiles(int width, int height, const std::vector<Bitmap>& glyphs, Random& random) {
  const std::size_t bytes = (static_cast<std::size_t>(width) + 7) / 8;
  std::vector<unsigned char> row(bytes);
  std::vector<std::pair<int, int>> sizes;
  for (const Bitmap& g : glyphs) sizes.emplace_back(g.width, g.height);
  const auto band = [&](int y, int rows, const std::vector<Placed>& placed) {
    for (int r = y; r < y + rows; ++r) {
      std::memset(row.data(), 0, bytes);
      for (const Placed& p : placed) {
        const Bitmap& glyph = glyphs[p.glyph];
        const int gy = r - p.y;
        if (gy < 0 || gy >= glyph.height) continue;
        const unsigned char* source = &glyph.bits[static_cast<std::size_t>(gy) * glyph.bytes];
        const std::size_t byte = static_cast<std::size_t>(p.x) / 8;
        const std::size_t n = byte < bytes ? std::min(glyph.bytes, bytes - byte) : 0;
        for (std::size_t i = 0; i < n; ++i) row[byte + i] |= source[i];
      }
      if (width % 8 != 0) row[bytes - 1] &= static_cast<unsigned char>(0xFF << (8 - width % 8));
      std::fwrite(row.data(), 1, bytes, stdout);
    }
  };
  int y = Lay_Out(width, height, sizes, random, band);
  std::memset(row.data(), 0, bytes);
  for (; y < height; ++y) std::fwrite(row.data(), 1, bytes, stdout);
}

// Grayscale scans. Sizes are physical, in millimetres at the scan's
// resolution, so a 600 dpi scan has the blur, dust and bleed of a 300 dpi one
// at twice the pixels. Values are reflectance, 1 white, linear as a
// scanner's raw mode gives them.
constexpr double Mm_Per_Inch = 25.4;
constexpr double Pi = 3.14159265358979;

enum class Damage { Plain, Bleed, Faded, Dirty };

double Uniform(Random& random, double low, double high) { return low + (high - low) * random.Unit(); }

double Gaussian(Random& random) {
  const double u1 = 1.0 - random.Unit(), u2 = random.Unit();
  return std::sqrt(-2.0 * std::log(u1)) * std::cos(2.0 * Pi * u2);
}

// Value noise in [-1, 1], smooth, with a lattice step of one unit: the same
// at a point whatever the tile or page it is computed for.
double Lattice(std::uint64_t seed, std::int64_t x, std::int64_t y) {
  std::uint64_t z = seed ^ (static_cast<std::uint64_t>(x) * 0x9E3779B97F4A7C15ull) ^
                    (static_cast<std::uint64_t>(y) * 0xC2B2AE3D27D4EB4Full);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  z ^= z >> 31;
  return static_cast<double>(z >> 11) / 4503599627370496.0 - 1.0;
}

double Noise(std::uint64_t seed, double x, double y) {
  const double fx = std::floor(x), fy = std::floor(y);
  const auto ix = static_cast<std::int64_t>(fx), iy = static_cast<std::int64_t>(fy);
  const double u = x - fx, v = y - fy;
  const double su = u * u * (3 - 2 * u), sv = v * v * (3 - 2 * v);
  const double top = Lattice(seed, ix, iy) + su * (Lattice(seed, ix + 1, iy) - Lattice(seed, ix, iy));
  const double bottom =
      Lattice(seed, ix, iy + 1) + su * (Lattice(seed, ix + 1, iy + 1) - Lattice(seed, ix, iy + 1));
  return top + sv * (bottom - top);
}

// A blur of a field that is 0 outside, Gaussian of SIGMA pixels, in place.
void Blur(std::vector<float>& field, int w, int h, double sigma) {
  if (sigma <= 0) return;
  const int radius = static_cast<int>(std::ceil(3.0 * sigma));
  std::vector<double> kernel(2 * radius + 1);
  double sum = 0;
  for (int i = -radius; i <= radius; ++i) sum += kernel[i + radius] = std::exp(-0.5 * i * i / (sigma * sigma));
  for (double& k : kernel) k /= sum;
  std::vector<float> line;
  const auto pass = [&](int count, int length, auto index) {
    line.resize(static_cast<std::size_t>(length));
    for (int a = 0; a < count; ++a) {
      for (int b = 0; b < length; ++b) {
        double v = 0;
        for (int i = std::max(-radius, -b); i <= std::min(radius, length - 1 - b); ++i) {
          v += kernel[i + radius] * field[index(a, b + i)];
        }
        line[b] = static_cast<float>(v);
      }
      for (int b = 0; b < length; ++b) field[index(a, b)] = line[b];
    }
  };
  pass(h, w, [w](int y, int x) { return static_cast<std::size_t>(y) * w + x; });
  pass(w, h, [w](int x, int y) { return static_cast<std::size_t>(y) * w + x; });
}

// Paper and light over a page of WIDTH x HEIGHT pixels: a paper of its own
// level with fibres and clouds, a gradient of light across the page and a
// shadow along one side (a book's gutter, a lid not quite down), and the
// sensor's noise. A single scan is a page of its own.
struct Paper {
  std::uint64_t seed;
  double px_per_mm, level, texture, gradient_x, gradient_y, shadow, shadow_width, noise;
  int shadow_side, width, height;

  Paper(Random& random, double px_per_mm_, int width_, int height_)
      : seed(random.Next()), px_per_mm(px_per_mm_), width(width_), height(height_) {
    level = Uniform(random, 0.84, 0.93);
    texture = Uniform(random, 0.012, 0.025);
    const double turn = Uniform(random, 0, 2 * Pi), change = Uniform(random, 0.03, 0.08);
    const double diagonal = std::hypot(width, height);
    gradient_x = change * std::cos(turn) / diagonal;
    gradient_y = change * std::sin(turn) / diagonal;
    shadow_side = static_cast<int>(random.Next() % 8);  // sides 0 to 3; 4 to 7 have none
    shadow = shadow_side < 4 ? Uniform(random, 0.08, 0.25) : 0;
    shadow_width = Uniform(random, 0.15, 0.4);
    noise = Uniform(random, 0.006, 0.012);
  }

  // The light paper reflects at pixel (X, Y) of the page, before the noise.
  double At(int x, int y) const {
    const double mx = (x + 0.5) / px_per_mm, my = (y + 0.5) / px_per_mm;
    const double fibres = 0.5 * Noise(seed, mx / 0.12, my / 0.12) + 0.3 * Noise(seed + 1, mx / 0.6, my / 0.6) +
                          0.2 * Noise(seed + 2, mx / 4.0, my / 4.0);
    double light = 1.0 + gradient_x * (x - 0.5 * width) + gradient_y * (y - 0.5 * height);
    if (shadow > 0) {
      const double across = shadow_side < 2 ? width : height;
      const double from = shadow_side == 0 ? x : shadow_side == 1 ? width - x : shadow_side == 2 ? y : height - y;
      light *= 1.0 - shadow * std::exp(-from / (shadow_width * across));
    }
    return level * (1.0 + texture * fibres) * light;
  }

  // A pixel as the sensor gives it: its noise grows with the light.
  double Sensed(double reflectance, Random& random) const {
    const double sigma = noise * std::sqrt(0.3 + reflectance);
    return std::clamp(reflectance + sigma * Gaussian(random), 0.0, 1.0);
  }
};

// One glyph under the scanner, before paper and light: the share of light
// its ink (and the dirt on it) takes away at each pixel, blurred by the
// optics, and the truth, the clean drawing at the scan's pixels.
struct Gray_Glyph {
  int width = 0, height = 0;
  std::vector<float> density;
  std::vector<unsigned char> truth;
};

// Dirt drawn into a density map with 4 x 4 samples a pixel: the darkest of
// what lies at a point wins, as dust on dust takes no more light.
struct Dirt {
  std::vector<float>& map;
  int w, h;

  template <class Inside>
  void Paint(double x0, double y0, double x1, double y1, double darkness, Inside inside) {
    const int c0 = std::max(0, static_cast<int>(std::floor(x0))), c1 = std::min(w - 1, static_cast<int>(x1));
    const int r0 = std::max(0, static_cast<int>(std::floor(y0))), r1 = std::min(h - 1, static_cast<int>(y1));
    for (int r = r0; r <= r1; ++r) {
      for (int c = c0; c <= c1; ++c) {
        int hits = 0;
        for (int s = 0; s < 16; ++s) hits += inside(c + (s % 4 + 0.5) / 4, r + (s / 4 + 0.5) / 4);
        float& d = map[static_cast<std::size_t>(r) * w + c];
        d = std::max(d, static_cast<float>(darkness * hits / 16.0));
      }
    }
  }

  void Speck(double cx, double cy, double a, double b, double turn, double darkness) {
    const double cs = std::cos(turn), sn = std::sin(turn), m = std::max(a, b);
    Paint(cx - m, cy - m, cx + m, cy + m, darkness, [&](double x, double y) {
      const double u = (x - cx) * cs + (y - cy) * sn, v = -(x - cx) * sn + (y - cy) * cs;
      return u * u / (a * a) + v * v / (b * b) <= 1.0;
    });
  }

  // A hair: a curve of LENGTH pixels from (X, Y), bending as it goes.
  void Hair(double x, double y, double length, double thickness, double darkness, Random& random) {
    std::vector<std::pair<double, double>> points{{x, y}};
    double heading = Uniform(random, 0, 2 * Pi), bend = Uniform(random, -1.5, 1.5) / length;
    const int steps = std::max(4, static_cast<int>(length / 2));
    for (int i = 0; i < steps; ++i) {
      heading += bend * length / steps + 0.15 * Gaussian(random) / std::sqrt(steps);
      x += std::cos(heading) * length / steps;
      y += std::sin(heading) * length / steps;
      points.emplace_back(x, y);
    }
    const double half = thickness / 2;
    for (std::size_t i = 1; i < points.size(); ++i) {
      // Plain copies: clang before 16 lets no lambda capture a structured binding.
      const double ax = points[i - 1].first, ay = points[i - 1].second;
      const double bx = points[i].first, by = points[i].second;
      const double dx = bx - ax, dy = by - ay, length2 = dx * dx + dy * dy;
      Paint(std::min(ax, bx) - half, std::min(ay, by) - half, std::max(ax, bx) + half, std::max(ay, by) + half,
            darkness, [&](double px, double py) {
              const double t = std::clamp(((px - ax) * dx + (py - ay) * dy) / length2, 0.0, 1.0);
              const double ex = px - ax - t * dx, ey = py - ay - t * dy;
              return ex * ex + ey * ey <= half * half;
            });
    }
  }
};

// Paper around the drawing: room for the blur, the bleed and the turn.
int Scan_Margin(double staff, double dpi) {
  return static_cast<int>(std::ceil(0.3 * staff / 4 + 0.6 * dpi / Mm_Per_Inch));
}

std::pair<int, int> Scan_Size(const Bitmap& drawing, int factor, double staff, double dpi) {
  return {(drawing.width + factor - 1) / factor + 2 * Scan_Margin(staff, dpi),
          (drawing.height + factor - 1) / factor + 2 * Scan_Margin(staff, dpi)};
}

// The glyph DRAWING (drawn at FACTOR times the staff height STAFF) as a
// scanner of DPI sees it, at that staff height, turned by a slight angle, with the
// damage of KIND. The truth is the drawing turned the same way: the pixels
// that the drawing covers by half or more.
Gray_Glyph Make_Gray_Glyph(const Bitmap& drawing, int factor, double staff, double dpi, Damage kind,
                           Random& random) {
  const double px_per_mm = dpi / Mm_Per_Inch;
  const double sigma = px_per_mm * Uniform(random, 0.045, 0.06);
  const double turn = Uniform(random, -0.8, 0.8) * Pi / 180;
  const int margin = Scan_Margin(staff, dpi);
  Gray_Glyph g;
  std::tie(g.width, g.height) = Scan_Size(drawing, factor, staff, dpi);
  const int w = g.width, h = g.height;
  const std::size_t n = static_cast<std::size_t>(w) * h;
  const auto at = [w](int x, int y) { return static_cast<std::size_t>(y) * w + x; };
  // Coverage: FACTOR x FACTOR samples of the turned drawing in every pixel.
  std::vector<float> cover(n);
  const double cx = 0.5 * drawing.width, cy = 0.5 * drawing.height;
  const double cs = std::cos(turn), sn = std::sin(turn);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      int hits = 0;
      for (int b = 0; b < factor; ++b) {
        for (int a = 0; a < factor; ++a) {
          const double u = (x - margin) * factor + a + 0.5 - cx, v = (y - margin) * factor + b + 0.5 - cy;
          const double dx = cx + cs * u - sn * v, dy = cy + sn * u + cs * v;
          const int px = static_cast<int>(std::floor(dx)), py = static_cast<int>(std::floor(dy));
          if (px >= 0 && py >= 0 && px < drawing.width && py < drawing.height) {
            hits += (drawing.bits[static_cast<std::size_t>(py) * drawing.bytes + px / 8] >> (7 - px % 8)) & 1;
          }
        }
      }
      cover[at(x, y)] = static_cast<float>(hits) / static_cast<float>(factor * factor);
    }
  }
  g.truth.resize(n);
  for (std::size_t i = 0; i < n; ++i) g.truth[i] = cover[i] >= 0.5f;
  // The ink: never quite black, a little uneven; faded ink light and patchy,
  // in places lighter than half.
  const std::uint64_t ink_seed = random.Next();
  const double dark = Uniform(random, 0.82, 0.92);
  const double faded_mean = Uniform(random, 0.56, 0.7), faded_swing = Uniform(random, 0.14, 0.22);
  g.density.resize(n);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const double mx = (x + 0.5) / px_per_mm, my = (y + 0.5) / px_per_mm;
      const double mottle = Noise(ink_seed, mx / 0.1, my / 0.1);
      double k = dark * (1.0 - 0.04 * mottle);
      if (kind == Damage::Faded) {
        k = faded_mean + faded_swing * Noise(ink_seed + 1, mx / 0.8, my / 0.8) -
            0.12 * std::max(0.0, Noise(ink_seed + 2, mx / 0.12, my / 0.12));
      }
      g.density[at(x, y)] = static_cast<float>(k * cover[at(x, y)]);
    }
  }
  if (kind == Damage::Bleed) {
    // Ink wicked into the paper's fibres: a halo of lighter ink around every
    // stroke, deepest where strokes come close, fibrous at its fringe.
    std::vector<float> halo = cover;
    Blur(halo, w, h, px_per_mm * Uniform(random, 0.06, 0.12));
    const double strength = Uniform(random, 1.1, 1.4);
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        const double mx = (x + 0.5) / px_per_mm, my = (y + 0.5) / px_per_mm;
        const double fibre = 0.7 + 0.3 * Noise(ink_seed + 3, mx / 0.1, my / 0.1);
        // The halo in the part of the pixel the stroke leaves: linear in the
        // cover, so that a pixel's mean is right at any resolution.
        const double spread = std::min(1.0, strength * fibre * halo[at(x, y)]);
        const double c = cover[at(x, y)];
        g.density[at(x, y)] = static_cast<float>(dark * (c + (1 - c) * spread));
      }
    }
  }
  if (kind == Damage::Dirty) {
    // Dust and hairs on the glass, some of them on or against the glyph, and
    // a few pinholes where the ink did not take.
    std::vector<std::size_t> edge;
    for (int y = 1; y + 1 < h; ++y) {
      for (int x = 1; x + 1 < w; ++x) {
        if (g.truth[at(x, y)] && !(g.truth[at(x - 1, y)] && g.truth[at(x + 1, y)] && g.truth[at(x, y - 1)] &&
                                   g.truth[at(x, y + 1)])) {
          edge.push_back(at(x, y));
        }
      }
    }
    std::vector<float> dirt(n);
    Dirt d{dirt, w, h};
    const double area = static_cast<double>(w) * h / (px_per_mm * px_per_mm);
    const auto somewhere = [&](bool touching, double& x, double& y) {
      if (touching && !edge.empty()) {
        const std::size_t i = edge[random.Next() % edge.size()];
        x = static_cast<double>(i % w) + random.Unit();
        y = static_cast<double>(i / w) + random.Unit();
      } else {
        x = Uniform(random, 0, w);
        y = Uniform(random, 0, h);
      }
    };
    const int specks = 1 + static_cast<int>(0.25 * area + random.Unit() * 3);
    for (int i = 0; i < specks; ++i) {
      double x, y;
      somewhere(i % 3 == 0, x, y);
      // Most dust is small; a few grains are clusters of several.
      const int grains = random.Unit() < 0.2 ? 2 + static_cast<int>(random.Next() % 3) : 1;
      const double darkness = Uniform(random, 0.35, 0.9);
      for (int k = 0; k < grains; ++k) {
        const double radius = px_per_mm * 0.015 * std::exp(random.Unit() * std::log(8.0));
        d.Speck(x, y, radius, radius * Uniform(random, 0.4, 1.0), Uniform(random, 0, Pi), darkness);
        x += radius * Gaussian(random);
        y += radius * Gaussian(random);
      }
    }
    const int hairs = 1 + (area > 10) + (random.Unit() < 0.3);
    for (int i = 0; i < hairs; ++i) {
      double x, y;
      somewhere(i == 0 || random.Unit() < 0.5, x, y);
      d.Hair(x, y, px_per_mm * Uniform(random, 1.0, 4.0), px_per_mm * Uniform(random, 0.04, 0.1),
             Uniform(random, 0.5, 0.9), random);
    }
    std::vector<float> holes(n);
    Dirt pin{holes, w, h};
    for (int i = static_cast<int>(random.Next() % 3); i > 0 && !edge.empty(); --i) {
      double x, y;
      somewhere(true, x, y);
      const double radius = px_per_mm * Uniform(random, 0.02, 0.06);
      pin.Speck(x, y, radius, radius, 0, Uniform(random, 0.5, 0.9));
    }
    // Dust takes its share of the light the ink leaves.
    for (std::size_t i = 0; i < n; ++i) {
      const float d = g.density[i] * (1.0f - holes[i]);
      g.density[i] = 1.0f - (1.0f - d) * (1.0f - dirt[i]);
    }
  }
  Blur(g.density, w, h, sigma);
  return g;
}

const char* const Damage_Names[] = {"plain", "bleed", "faded", "dirty"};

bool Read_Damage(const std::string& name, Damage& kind) {
  for (int i = 0; i < 4; ++i) {
    if (name == Damage_Names[i]) {
      kind = static_cast<Damage>(i);
      return true;
    }
  }
  return false;
}

Random Seeded(std::uint64_t seed) {
  Random random{0x9E3779B97F4A7C15ull ^ (seed * 0xBF58476D1CE4E5B9ull)};
  random.Next();
  return random;
}

// A scan written as a raw PGM of MAXVAL (255 or 65535, two bytes a pixel
// then, most significant first), and its truth as a P4 bitmap.
bool Write_Gray_Scan(const Gray_Glyph& g, const Paper& paper, int maxval, Random& random, std::FILE* scan,
                     std::FILE* truth) {
  std::fprintf(scan, "P5\n%d %d\n%d\n", g.width, g.height, maxval);
  std::vector<unsigned char> row(static_cast<std::size_t>(g.width) * (maxval > 255 ? 2 : 1));
  for (int y = 0; y < g.height; ++y) {
    for (int x = 0; x < g.width; ++x) {
      const std::size_t i = static_cast<std::size_t>(y) * g.width + x;
      const double light = paper.Sensed(paper.At(x, y) * (1.0 - g.density[i]), random);
      const auto v = static_cast<unsigned>(std::lround(light * maxval));
      if (maxval > 255) {
        row[2 * static_cast<std::size_t>(x)] = static_cast<unsigned char>(v >> 8);
        row[2 * static_cast<std::size_t>(x) + 1] = static_cast<unsigned char>(v & 0xFF);
      } else {
        row[static_cast<std::size_t>(x)] = static_cast<unsigned char>(v);
      }
    }
    std::fwrite(row.data(), 1, row.size(), scan);
  }
  const std::size_t bytes = (static_cast<std::size_t>(g.width) + 7) / 8;
  std::fprintf(truth, "P4\n%d %d\n", g.width, g.height);
  std::vector<unsigned char> bits(bytes);
  for (int y = 0; y < g.height; ++y) {
    std::fill(bits.begin(), bits.end(), 0);
    for (int x = 0; x < g.width; ++x) {
      if (g.truth[static_cast<std::size_t>(y) * g.width + x]) bits[x / 8] |= static_cast<unsigned char>(0x80 >> (x % 8));
    }
    std::fwrite(bits.data(), 1, bytes, truth);
  }
  return std::fflush(scan) == 0 && std::fflush(truth) == 0;
}

// A page of damaged glyphs: every glyph placed is scanned anew (its own turn,
// ink and dirt), on the one paper and light of the page, so that the page is
// one scan without seams. Written band by band; 8 bits.
struct Page_Glyph {
  Bitmap drawing;
  double staff;
  Damage kind;
};

void Write_Gray_Page(int width, int height, int factor, double dpi, const std::vector<Page_Glyph>& glyphs,
                     Random& random) {
  std::vector<std::pair<int, int>> sizes;
  for (const Page_Glyph& p : glyphs) sizes.push_back(Scan_Size(p.drawing, factor, p.staff, dpi));
  const Paper paper(random, dpi / Mm_Per_Inch, width, height);
  std::printf("P5\n%d %d\n255\n", width, height);
  std::vector<unsigned char> row(static_cast<std::size_t>(width));
  std::uint64_t placed = 0;
  const auto rows_of = [&](int y0, int rows, const std::vector<std::pair<std::size_t, Gray_Glyph>>& band,
                           const std::vector<std::pair<int, int>>& corners) {
    std::vector<double> density(static_cast<std::size_t>(width));
    for (int y = y0; y < y0 + rows; ++y) {
      std::fill(density.begin(), density.end(), 0.0);
      for (std::size_t k = 0; k < band.size(); ++k) {
        const Gray_Glyph& g = band[k].second;
        const int gy = y - corners[k].second;
        if (gy < 0 || gy >= g.height) continue;
        for (int gx = 0; gx < g.width && corners[k].first + gx < width; ++gx) {
          density[static_cast<std::size_t>(corners[k].first + gx)] = g.density[static_cast<std::size_t>(gy) * g.width + gx];
        }
      }
      for (int x = 0; x < width; ++x) {
        const double light = paper.Sensed(paper.At(x, y) * (1.0 - density[static_cast<std::size_t>(x)]), random);
        row[static_cast<std::size_t>(x)] = static_cast<unsigned char>(std::lround(light * 255));
      }
      std::fwrite(row.data(), 1, row.size(), stdout);
    }
  };
  const auto band = [&](int y, int rows, const std::vector<Placed>& placed_glyphs) {
    std::vector<std::pair<std::size_t, Gray_Glyph>> scanned;
    std::vector<std::pair<int, int>> corners;
    for (const Placed& p : placed_glyphs) {
      Random own = Seeded(++placed);
      const Page_Glyph& glyph = glyphs[p.glyph];
      scanned.emplace_back(p.glyph, Make_Gray_Glyph(glyph.drawing, factor, glyph.staff, dpi, glyph.kind, own));
      corners.emplace_back(p.x, p.y);
    }
    rows_of(y, rows, scanned, corners);
  };
  const int y = Lay_Out(width, height, sizes, random, band);
  rows_of(y, height - y, {}, {});
  std::fprintf(stderr, "make_bitmap: %llu glyphs on the page\n", static_cast<unsigned long long>(placed));
}

}  // namespace

int main(int argc, char** argv) {
  const std::string kind = argc > 1 ? argv[1] : "";
  if (argc < 4 || (argc != 4 && kind != "tile" && kind != "scan" && kind != "gray" && kind != "graypage") ||
      (kind == "tile" && argc < 5) || (kind == "scan" && argc != 6) || (kind == "gray" && argc != 11) ||
      (kind == "graypage" && argc < 7)) {
    std::fprintf(stderr,
                 "usage: make_bitmap page|shape|checker|noise WIDTH HEIGHT\n"
                 "       make_bitmap tile WIDTH HEIGHT GLYPH.pbm...\n"
                 "       make_bitmap scan STAFF SEED STRENGTH GLYPH.pbm\n"
                 "       make_bitmap gray plain|bleed|faded|dirty STAFF DPI SEED FACTOR BITS DRAWING.pbm SCAN.pgm"
                 " TRUTH.pbm\n"
                 "       make_bitmap graypage WIDTH HEIGHT FACTOR DPI KIND:STAFF:DRAWING.pbm...\n");
    return 1;
  }
  if (kind == "gray") {
    Damage damage;
    const double staff = std::atof(argv[3]), dpi = std::atof(argv[4]);
    const int factor = std::atoi(argv[6]), bits = std::atoi(argv[7]);
    Bitmap drawing;
    if (!Read_Damage(argv[2], damage) || staff <= 0 || dpi <= 0 || factor < 1 || (bits != 8 && bits != 16) ||
        !Read_Bitmap(argv[8], drawing)) {
      std::fprintf(stderr, "make_bitmap: gray: bad damage, staff height, resolution, factor, bits or drawing\n");
      return 1;
    }
    // Each kind and staff height of one seed a scan of its own.
    Random random = Seeded(std::strtoull(argv[5], nullptr, 10) * 8 + static_cast<std::uint64_t>(damage) * 2 +
                           static_cast<std::uint64_t>(staff * 1000) * 64);
    const Gray_Glyph g = Make_Gray_Glyph(drawing, factor, staff, dpi, damage, random);
    const Paper paper(random, dpi / Mm_Per_Inch, g.width, g.height);
    std::FILE* scan = std::fopen(argv[9], "wb");
    std::FILE* truth = std::fopen(argv[10], "wb");
    const bool written = scan && truth && Write_Gray_Scan(g, paper, bits == 16 ? 65535 : 255, random, scan, truth);
    if (scan) std::fclose(scan);
    if (truth) std::fclose(truth);
    return written ? 0 : 1;
  }
  if (kind == "graypage") {
    const int width = std::atoi(argv[2]), height = std::atoi(argv[3]), factor = std::atoi(argv[4]);
    const double dpi = std::atof(argv[5]);
    std::vector<Page_Glyph> glyphs;
    for (int i = 6; i < argc; ++i) {
      const std::string given = argv[i];
      const std::size_t a = given.find(':'), b = a == std::string::npos ? a : given.find(':', a + 1);
      Page_Glyph g;
      if (b == std::string::npos || !Read_Damage(given.substr(0, a), g.kind) ||
          (g.staff = std::atof(given.substr(a + 1, b - a - 1).c_str())) <= 0 ||
          !Read_Bitmap(given.substr(b + 1).c_str(), g.drawing)) {
        std::fprintf(stderr, "make_bitmap: graypage: %s: not KIND:STAFF:DRAWING.pbm\n", argv[i]);
        return 1;
      }
      glyphs.push_back(std::move(g));
    }
    if (width <= 0 || height <= 0 || factor < 1 || dpi <= 0) return 1;
    Random random = Seeded(1);
    Write_Gray_Page(width, height, factor, dpi, glyphs, random);
    return std::fflush(stdout) == 0 ? 0 : 1;
  }
  if (kind == "scan") {
    const double staff = std::atof(argv[2]);
    const double strength = std::atof(argv[4]);
    Bitmap clean;
    if (staff <= 0 || strength < 0 || !Read_Bitmap(argv[5], clean)) {
      std::fprintf(stderr, "make_bitmap: scan: bad staff height, strength or bitmap\n");
      return 1;
    }
    Random random{0x9E3779B97F4A7C15ull ^ (std::strtoull(argv[3], nullptr, 10) * 0xBF58476D1CE4E5B9ull)};
    random.Next();
    Write_Scan(clean, staff, strength, random);
    return std::fflush(stdout) == 0 ? 0 : 1;
  }
  const int width = std::atoi(argv[2]);
  const int height = std::atoi(argv[3]);
  if (width <= 0 || height <= 0) return 1;
  Random random{0x9E3779B97F4A7C15ull};
  if (kind == "tile") {
    std::vector<Bitmap> glyphs(static_cast<std::size_t>(argc - 4));
    for (int i = 4; i < argc; ++i) {
      if (!Read_Bitmap(argv[i], glyphs[static_cast<std::size_t>(i - 4)])) {
        std::fprintf(stderr, "make_bitmap: %s: not a P4 bitmap\n", argv[i]);
        return 1;
      }
    }
    std::printf("P4\n%d %d\n", width, height);
    Write_Tiles(width, height, glyphs, random);
    return std::fflush(stdout) == 0 ? 0 : 1;
  }
  std::printf("P4\n%d %d\n", width, height);
  const std::size_t bytes = (static_cast<std::size_t>(width) + 7) / 8;
  std::vector<unsigned char> row(bytes);

  const int cell = 500;
  const int columns = (width + cell - 1) / cell;
  const int rows = (height + cell - 1) / cell;
  std::vector<Shape> shapes;
  for (int i = 0; i < columns * rows; ++i) {
    Shape s;
    s.kind = static_cast<int>(random.Next() % 4);
    s.cx = (i % columns) * cell + cell * (0.4 + 0.2 * random.Unit());
    s.cy = (i / columns) * cell + cell * (0.4 + 0.2 * random.Unit());
    s.r1 = cell * (0.25 + 0.15 * random.Unit());
    s.r2 = s.kind == 0 ? s.r1 * (0.4 + 0.3 * random.Unit()) : cell * (0.2 + 0.15 * random.Unit());
    s.angle = random.Unit() * 3.14159265358979;
    shapes.push_back(s);
  }

  for (int y = 0; y < height; ++y) {
    std::memset(row.data(), 0, bytes);
    for (int x = 0; x < width; ++x) {
      bool black = false;
      if (kind == "page") {
        const Shape& s = shapes[static_cast<std::size_t>((y / cell) * columns + x / cell)];
        black = Inside(s, x + 0.5, y + 0.5);
      } else if (kind == "shape") {
        black = Curl(x + 0.5, y + 0.5, width, height);
      } else if (kind == "checker") {
        black = ((x + y) & 1) == 0;
      } else if (kind == "noise") {
        black = (random.Next() >> 63) != 0;
      } else {
        return 1;
      }
      if (black) row[static_cast<std::size_t>(x) / 8] |= static_cast<unsigned char>(0x80 >> (x % 8));
    }
    std::fwrite(row.data(), 1, bytes, stdout);
  }
  return std::fflush(stdout) == 0 ? 0 : 1;
}
