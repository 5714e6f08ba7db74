// number_strings: 32-bit integers to and from decimal text.
//
// Integer_Image: no leading zeros, "0" for zero, "-" for negatives, no blank
// or plus sign. Integer_Value is lenient: an optional "-", then digits up to
// the first non-digit (computed modulo 2^32); an empty text gives 0.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace number_strings {

std::string Integer_Image(std::int64_t n);
std::string Integer_Image(std::int64_t n, int width, char fill);
std::string Pad_Left(const std::string& s, int width, char fill);
std::int32_t Integer_Value(std::string_view s);

}  // namespace number_strings
