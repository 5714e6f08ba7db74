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
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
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

}  // namespace

int main(int argc, char** argv) {
  const std::string kind = argc > 1 ? argv[1] : "";
  if (argc < 4 || (argc != 4 && kind != "tile" && kind != "scan") || (kind == "tile" && argc < 5) ||
      (kind == "scan" && argc != 6)) {
    std::fprintf(stderr,
                 "usage: make_bitmap page|shape|checker|noise WIDTH HEIGHT\n"
                 "       make_bitmap tile WIDTH HEIGHT GLYPH.pbm...\n"
                 "       make_bitmap scan STAFF SEED STRENGTH GLYPH.pbm\n");
    return 1;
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
