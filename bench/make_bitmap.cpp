// make_bitmap: writes a generated P4 bitmap on standard output, for the
// benchmarks and the worst-case tests.
//
//   make_bitmap page WIDTH HEIGHT     many filled shapes with holes and slants
//   make_bitmap shape WIDTH HEIGHT    one large curly shape
//   make_bitmap checker WIDTH HEIGHT  a checkerboard of single pixels
//   make_bitmap noise WIDTH HEIGHT    random pixels, half of them black
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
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

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: make_bitmap page|shape|checker|noise WIDTH HEIGHT\n");
    return 1;
  }
  const std::string kind = argv[1];
  const int width = std::atoi(argv[2]);
  const int height = std::atoi(argv[3]);
  if (width <= 0 || height <= 0) return 1;
  std::printf("P4\n%d %d\n", width, height);
  const std::size_t bytes = (static_cast<std::size_t>(width) + 7) / 8;
  std::vector<unsigned char> row(bytes);
  Random random{0x9E3779B97F4A7C15ull};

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
