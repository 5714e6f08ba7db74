// Append_Real_Image against the plain digit-by-digit loop it was written as,
// kept here unchanged as the reference: on every value the two must leave the
// same text and raise the same error. INK_REAL_IMAGE_FACTOR multiplies the
// number of values each test compares (for a long run); sanitizer builds
// compare an eighth of them.
#include "text/digits_strings.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "front/errors.hpp"

namespace {

using digits_strings::Real;

void Reference_Carry_Into(std::string& text, std::size_t start, std::uint64_t amount) {
  std::size_t i = text.size();
  while (amount != 0 && i > start) {
    --i;
    if (text[i] == '.') continue;
    const std::uint64_t sum = static_cast<std::uint64_t>(text[i] - '0') + amount;
    text[i] = static_cast<char>('0' + sum % 10);
    amount = sum / 10;
  }
  while (amount != 0) {
    text.insert(text.begin() + static_cast<std::ptrdiff_t>(start),
                static_cast<char>('0' + amount % 10));
    amount /= 10;
  }
}

void Reference_Append_Real_Image(std::string& text, Real x) {
  if (!std::isfinite(x)) throw errors::Range_Error("number is not finite");
  if (x < 0) {
    text += '-';
    Reference_Append_Real_Image(text, -x);
    return;
  }
  const Real p = digits_strings::Image_Precision;
  if (x < p) {
    text += '0';
    return;
  }
  Real power = 1.0;
  while (x >= power) power = power * 10.0;
  if (!std::isfinite(power)) throw errors::Range_Error("number too large to write");
  Real scale = power / 10.0;

  const std::size_t start = text.size();
  Real acc = 0.0;
  for (;;) {
    const Real rem = x - acc;
    const Real d = std::floor(rem / scale);
    if (rem < p && scale < 0.5) return;
    if (0.05 < scale && scale <= 0.5) text += '.';
    if (!(d >= 0.0 && d < 1e9)) throw errors::Range_Error("number too large to write");
    const auto digits = static_cast<std::uint64_t>(d);
    if (digits < 10) {
      text += static_cast<char>('0' + digits);
    } else {
      text += '0';
      Reference_Carry_Into(text, start, digits);
    }
    acc = std::fma(d, scale, acc);
    scale = scale / 10.0;
  }
}

std::uint64_t Factor() {
  const char* text = std::getenv("INK_REAL_IMAGE_FACTOR");
  const std::uint64_t factor = text != nullptr ? std::strtoull(text, nullptr, 10) : 0;
  return factor != 0 ? factor : 1;
}

// N values in a normal build, an eighth of them under the sanitizers.
std::uint64_t Count(std::uint64_t n) {
#if defined(__SANITIZE_ADDRESS__)
  n = n / 8 + 1;
#endif
  return n * Factor();
}

// Runs both forms on each value and on its negation, each after a prefix
// (so that appending and the carry's start are exercised), and keeps the
// first differences.
class Differential {
 public:
  explicit Differential(std::string family) : family_(std::move(family)) {}
  ~Differential() {
    if (std::getenv("INK_REAL_IMAGE_FACTOR") != nullptr) {
      std::printf("%s: %llu values compared\n", family_.c_str(),
                  static_cast<unsigned long long>(compared_));
    }
  }

  void Check(Real x) {
    Check_One(x);
    Check_One(-x);
  }

  // X and its neighbours up to K steps away on either side.
  void Check_Around(Real x, int k) {
    Real up = x;
    Real down = x;
    Check(x);
    for (int i = 0; i < k; ++i) {
      up = std::nextafter(up, std::numeric_limits<Real>::infinity());
      down = std::nextafter(down, -std::numeric_limits<Real>::infinity());
      Check(up);
      Check(down);
    }
  }

  void Expect_Same() const {
    std::string shown;
    for (const std::string& s : failures_) shown += s + "\n";
    EXPECT_EQ(mismatches_, 0u) << family_ << ": of " << compared_ << " values\n" << shown;
  }

 private:
  static void Run(void (*append)(std::string&, Real), std::string& text, std::string& error,
                  Real x) {
    text.assign("x ");
    error.clear();
    try {
      append(text, x);
    } catch (const errors::Error& e) {
      error = e.what();
    }
  }

  void Check_One(Real x) {
    ++compared_;
    Run(digits_strings::Append_Real_Image, text_, error_, x);
    Run(Reference_Append_Real_Image, expected_text_, expected_error_, x);
    if (text_ == expected_text_ && error_ == expected_error_) return;
    ++mismatches_;
    if (failures_.size() < 10) {
      char value[64];
      std::snprintf(value, sizeof value, "%.17g (%a)", x, x);
      failures_.push_back(std::string(value) + ": \"" + text_ + "\" " + error_ + " instead of \"" +
                          expected_text_ + "\" " + expected_error_);
    }
  }

  std::string family_;
  std::string text_, error_, expected_text_, expected_error_;
  std::uint64_t compared_ = 0;
  std::uint64_t mismatches_ = 0;
  std::vector<std::string> failures_;
};

Real Random_Bits(std::mt19937_64& random) { return std::bit_cast<Real>(random()); }

TEST(Real_Image_Differential, RandomBitPatterns) {
  Differential check("random bit patterns");
  std::mt19937_64 random(1);
  // Over every exponent (half of them below the precision, a few infinite or
  // NaN, many with hundreds of digits, so fewer of these).
  for (std::uint64_t i = 0, n = Count(20000); i < n; ++i) check.Check(Random_Bits(random));
  // Exponents from just below the precision to far past 2^53.
  std::uniform_int_distribution<std::uint64_t> exponent(1023 - 18, 1023 + 60);
  for (std::uint64_t i = 0, n = Count(1500000); i < n; ++i) {
    const std::uint64_t bits = (random() & ((std::uint64_t{1} << 52) - 1)) | (exponent(random) << 52);
    check.Check(std::bit_cast<Real>(bits));
  }
  check.Expect_Same();
}

TEST(Real_Image_Differential, UniformInCoordinateRanges) {
  Differential check("uniform");
  std::mt19937_64 random(2);
  for (const Real range : {1e6, 1e3, 1.0}) {
    std::uniform_real_distribution<Real> uniform(0.0, range);
    for (std::uint64_t i = 0, n = Count(400000); i < n; ++i) check.Check(uniform(random));
  }
  check.Expect_Same();
}

TEST(Real_Image_Differential, Integers) {
  Differential check("integers");
  for (std::uint64_t k = 0, n = Count(200000); k < n; ++k) check.Check(static_cast<Real>(k));
  std::mt19937_64 random(3);
  std::uniform_int_distribution<int> bits(1, 60);
  for (std::uint64_t i = 0, n = Count(400000); i < n; ++i) {
    const std::uint64_t k = random() >> (64 - bits(random));
    check.Check(static_cast<Real>(k));
  }
  for (int e = 0; e <= 64; ++e) check.Check_Around(std::ldexp(1.0, e), 16);
  check.Expect_Same();
}

// Coordinates as the tracer writes them: pixel positions, whole or half,
// moved by a centre and scaled by 400 / H for a staff height of H pixels.
TEST(Real_Image_Differential, TracedCoordinates) {
  Differential check("traced coordinates");
  std::mt19937_64 random(4);
  std::uniform_int_distribution<int> half_pixel(0, 80000);
  std::uniform_int_distribution<int> half_centre(0, 40000);
  const std::uint64_t per_height = Count(1000);
  for (int h = 20; h <= 1000; ++h) {
    const Real factor = 400.0 / h;
    for (std::uint64_t i = 0; i < per_height; ++i) {
      const Real c = half_pixel(random) / 2.0;
      check.Check(c * factor);
      check.Check((c - half_centre(random) / 2.0) * factor);
    }
  }
  check.Expect_Same();
}

// Decimals with up to six fraction digits, which is where a digit of ten
// appears (".600", "128.8750"), with their neighbours.
TEST(Real_Image_Differential, DecimalsAndTheirNeighbours) {
  Differential check("decimals");
  for (int m = 1; m <= 6; ++m) {
    const Real divisor = std::pow(10.0, m);
    const std::uint64_t all = std::min<std::uint64_t>(Count(30000), 5000000);
    for (std::uint64_t n = 0; n < all; ++n) check.Check_Around(static_cast<Real>(n) / divisor, 2);
  }
  // k * 1e-5 as the precision's own multiples, and as quotients, far out.
  std::mt19937_64 random(5);
  std::uniform_int_distribution<std::uint64_t> k(0, 4000000000);
  for (std::uint64_t i = 0, n = Count(60000); i < n; ++i) {
    const auto v = static_cast<Real>(k(random));
    check.Check_Around(v * digits_strings::Image_Precision, 3);
    check.Check_Around(v / 100000.0, 3);
  }
  // Runs of nines in the whole part, the fraction or both (9.99999, 999.9,
  // .999995, 99999999.99999): every digit carries if one does.
  for (int whole = 0; whole <= 15; ++whole) {
    for (int fraction = 0; fraction <= 7; ++fraction) {
      const Real v = std::pow(10.0, whole) - std::pow(10.0, -fraction);
      check.Check_Around(v, 64);
      check.Check_Around(v + 0.5 * std::pow(10.0, -fraction), 64);
    }
  }
  for (const Real v : {0.6, 0.11, 128.875, 0.25, 12.34, 0.1, 0.7, 1.7, 0.3}) check.Check_Around(v, 256);
  check.Expect_Same();
}

TEST(Real_Image_Differential, PowersOfTenAndTinyValues) {
  Differential check("powers of ten and tiny values");
  for (int e = -12; e <= 22; ++e) {
    char text[16];
    std::snprintf(text, sizeof text, "1e%d", e);
    const Real power = std::strtod(text, nullptr);
    for (int digit = 1; digit <= 9; ++digit) check.Check_Around(digit * power, 64);
  }
  const Real p = digits_strings::Image_Precision;
  check.Check_Around(p, 100000);
  std::mt19937_64 random(6);
  std::uniform_real_distribution<Real> near(0.0, 3.0 * p);
  for (std::uint64_t i = 0, n = Count(200000); i < n; ++i) check.Check(near(random));
  check.Expect_Same();
}

// Not run by default: the time per value of both forms on traced
// coordinates, the median of seven rounds each.
TEST(Real_Image_Differential, DISABLED_Speed) {
  std::mt19937_64 random(7);
  std::uniform_int_distribution<int> half_pixel(0, 80000);
  std::uniform_int_distribution<int> height(20, 1000);
  std::vector<Real> values;
  for (int i = 0; i < 1000000; ++i) {
    const Real factor = 400.0 / height(random);
    values.push_back((half_pixel(random) / 2.0 - half_pixel(random) / 4.0) * factor);
  }
  std::size_t characters = 0;
  auto time = [&](void (*append)(std::string&, Real)) {
    std::vector<double> rounds;
    std::string text;
    for (int round = 0; round < 7; ++round) {
      const auto begin = std::chrono::steady_clock::now();
      for (const Real v : values) {
        text.clear();
        append(text, v);
        characters += text.size();
      }
      const std::chrono::duration<double, std::nano> spent = std::chrono::steady_clock::now() - begin;
      rounds.push_back(spent.count() / static_cast<double>(values.size()));
    }
    std::sort(rounds.begin(), rounds.end());
    return rounds[rounds.size() / 2];
  };
  const double reference = time(Reference_Append_Real_Image);
  const double fast = time(digits_strings::Append_Real_Image);
  std::printf("reference %.1f ns, Append_Real_Image %.1f ns per value: %.2f times as fast (%zu characters)\n",
              reference, fast, reference / fast, characters);
}

}  // namespace
