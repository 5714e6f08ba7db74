#include "text/digits_strings.hpp"

#include <cmath>
#include <cstdint>

#include "front/errors.hpp"

namespace digits_strings {

namespace {

// Adds AMOUNT to the decimal number formed by the digits of TEXT from
// position START on, at the place of its last digit; the point is passed
// over, and a carry beyond the first digit adds leading digits.
void Carry_Into(std::string& text, std::size_t start, std::uint64_t amount) {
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

}  // namespace

void Append_Real_Image(std::string& text, Real x) {
  if (!std::isfinite(x)) throw errors::Range_Error("number is not finite");
  if (x < 0) {
    text += '-';
    Append_Real_Image(text, -x);
    return;
  }
  const Real p = Image_Precision;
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
      // A digit of ten or more: its units stay here, the rest is carried.
      text += '0';
      Carry_Into(text, start, digits);
    }
    acc = std::fma(d, scale, acc);
    scale = scale / 10.0;
  }
}

std::string Real_Image(Real x) {
  std::string text;
  Append_Real_Image(text, x);
  return text;
}

Real Real_Value(std::string_view s) {
  if (s.empty()) return 0.0;
  std::size_t i = 0;
  const bool negative = s[0] == '-';
  if (negative) i = 1;
  Real result = 0.0;
  Real scale = 1.0;
  bool fraction = false;
  while (i < s.size()) {
    if (s[i] == '.') {
      fraction = true;
      ++i;
      if (i >= s.size()) break;
    }
    const char c = s[i];
    if (c < '0' || c > '9') break;
    const Real d = c - '0';
    if (!fraction) {
      result = result * 10.0;
      result = result + d;
    } else {
      scale = scale / 10.0;
      result = std::fma(d, scale, result);
    }
    ++i;
  }
  return negative ? -result : result;
}

}  // namespace digits_strings
