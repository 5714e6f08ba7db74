#include "text/number_strings.hpp"

#include <algorithm>

namespace number_strings {

std::string Integer_Image(std::int64_t n) {
  // The magnitude is taken in unsigned arithmetic, so even the most negative
  // value has one.
  std::uint64_t magnitude = static_cast<std::uint64_t>(n);
  if (n < 0) magnitude = 0 - magnitude;
  char digits[20];
  std::size_t count = 0;
  do {
    digits[count++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  std::string text;
  text.reserve(count + 1);
  if (n < 0) text += '-';
  while (count != 0) text += digits[--count];
  return text;
}

std::string Integer_Image(std::int64_t n, int width, char fill) {
  if (width == 0) return Integer_Image(n);
  return Pad_Left(Integer_Image(n), width, fill);
}

std::string Pad_Left(const std::string& s, int width, char fill) {
  const std::size_t wanted = width > 0 ? static_cast<std::size_t>(width) : 0;
  if (wanted <= s.size()) return s;
  return std::string(wanted - s.size(), fill) + s;
}

std::int32_t Integer_Value(std::string_view s) {
  std::size_t i = 0;
  const bool negative = !s.empty() && s[0] == '-';
  if (negative) i = 1;
  // Modulo 2^32 by design: unsigned arithmetic wraps where signed would not.
  std::uint32_t value = 0;
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
    value = value * 10u + static_cast<std::uint32_t>(s[i] - '0');
  }
  if (negative) value = 0u - value;
  return static_cast<std::int32_t>(value);
}

}  // namespace number_strings
