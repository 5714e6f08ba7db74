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

// The digit loop as the format defines it, for every X >= Image_Precision.
void Append_Digits_Plain(std::string& text, Real x) {
  const Real p = Image_Precision;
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

// The fast form, for Image_Precision <= X < 2^53, gives the plain loop's
// text by these steps:
// - Whole part. Below 2^53 X is a multiple of its ulp g <= 1, so the plain
//   loop's whole-number steps are exact: Acc is a whole number <= X, hence a
//   multiple of g, and X - Acc is exact; the true quotient Rem / Scale lies
//   at least g / Scale below the next integer, more than half the spacing of
//   doubles there (at most Rem / Scale * 2^-53), so the rounded quotient has
//   the same floor; D * Scale + Acc is a whole number <= X, exact. These
//   steps write the decimal digits of floor (X), as an integer's digits are
//   written here, and leave Acc = floor (X) and Scale = 1 / 10 rounded (for
//   X < 1 no digit and the same state).
// - Fraction part: the plain loop's operations one for one (only the first
//   has the tenths' scale and writes the point), except the quotient. With
//   the k-th fraction scale S (k rounded divisions by ten from one), the
//   rounded Rem * R for R = 10^k is within (k + 2) * 2^-53 relatively of
//   Rem / S, and the rounded quotient within 2^-53 of it, so below 99 the
//   two are less than 2^-41 apart for k <= 20: where Rem * R is at least
//   2^-40 from an integer both have its floor, elsewhere the quotient is
//   divided out as in the plain loop (Rem * R minus its truncation is
//   exact). Truncation is floor for these quotients, which are >= 0.
// A digit of 99 or more, a carry beyond the first digit, more than twenty
// fraction digits or a text longer than the buffer (none of them known to
// occur below 2^53) leave the work to the plain loop.
constexpr Real Exact_Whole_Limit = 0x1p53;
constexpr Real Tenths_Powers[] = {1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                  1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14,
                                  1e15, 1e16, 1e17, 1e18, 1e19, 1e20};
constexpr Real Quotient_Margin = 0x1p-40;
constexpr std::size_t Fast_Capacity = 48;

struct Fast_Text {
  char chars[Fast_Capacity];
  std::size_t size = 0;
};

// Carry_Into for the fast text, false for a carry beyond the first digit.
bool Carry_Into(Fast_Text& text, std::uint64_t amount) {
  std::size_t i = text.size;
  while (amount != 0 && i > 0) {
    --i;
    if (text.chars[i] == '.') continue;
    const std::uint64_t sum = static_cast<std::uint64_t>(text.chars[i] - '0') + amount;
    text.chars[i] = static_cast<char>('0' + sum % 10);
    amount = sum / 10;
  }
  return amount == 0;
}

constexpr char Digit_Pairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// The digits of WHOLE > 0, two at a time.
void Append_Whole(Fast_Text& text, std::uint64_t whole) {
  char reversed[20];
  std::size_t k = 0;
  while (whole >= 100) {
    const std::uint64_t pair = whole % 100;
    whole /= 100;
    reversed[k++] = Digit_Pairs[2 * pair + 1];
    reversed[k++] = Digit_Pairs[2 * pair];
  }
  if (whole >= 10) {
    reversed[k++] = Digit_Pairs[2 * whole + 1];
    reversed[k++] = Digit_Pairs[2 * whole];
  } else {
    reversed[k++] = static_cast<char>('0' + whole);
  }
  while (k != 0) text.chars[text.size++] = reversed[--k];
}

// False when the plain loop has to do the work.
bool Append_Digits_Fast(std::string& text, Real x) {
  Fast_Text out;
  const auto whole = static_cast<std::uint64_t>(x);
  if (whole != 0) Append_Whole(out, whole);
  Real acc = static_cast<Real>(whole);
  Real rem = x - acc;
  if (rem >= Image_Precision) {
    Real scale = 1.0 / 10.0;  // the plain loop's first fraction scale
    out.chars[out.size++] = '.';
    for (const Real power : Tenths_Powers) {
      if (out.size == Fast_Capacity) return false;
      const Real t = rem * power;
      if (!(t < 99.0)) return false;
      auto digit = static_cast<unsigned>(t);
      const Real f = t - static_cast<Real>(digit);
      if (!(f >= Quotient_Margin && f <= 1.0 - Quotient_Margin)) {
        digit = static_cast<unsigned>(rem / scale);
      }
      if (digit < 10) {
        out.chars[out.size++] = static_cast<char>('0' + digit);
      } else {
        // A digit of ten or more: its units stay here, the rest is carried.
        out.chars[out.size++] = '0';
        if (!Carry_Into(out, digit)) return false;
      }
      acc = std::fma(static_cast<Real>(digit), scale, acc);
      scale = scale / 10.0;
      rem = x - acc;
      if (rem < Image_Precision) {
        text.append(out.chars, out.size);
        return true;
      }
    }
    return false;
  }
  text.append(out.chars, out.size);
  return true;
}

}  // namespace

void Append_Real_Image(std::string& text, Real x) {
  if (!std::isfinite(x)) throw errors::Range_Error("number is not finite");
  if (x < 0) {
    text += '-';
    Append_Real_Image(text, -x);
    return;
  }
  if (x < Image_Precision) {
    text += '0';
    return;
  }
  if (x < Exact_Whole_Limit && Append_Digits_Fast(text, x)) return;
  Append_Digits_Plain(text, x);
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
