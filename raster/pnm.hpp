// pnm: the header of the raw netpbm formats (P4, P5, ...), read and written
// on a byte stream.
//
// A header is two magic characters, then decimal numbers, each after any
// white space (blank, tab, line feed, carriage return, vertical tab, form
// feed) and comments ('#' to the end of the line). A number ends at the first
// byte that is no digit, which is read: white space is the one byte that
// ends it, and a '#' starts a comment, read through its line feed, so that
// what follows the last number (a raster) begins after it. Any other byte
// before or right after a number (a sign, a letter, a NUL) raises
// Stray_Character, "PNM.STRAY_CHARACTER". A width, height or maxval of 0
// raises errors::Range_Error right after it is read, as does any number
// above 2147483647; input that ends inside the header raises
// errors::End_Error.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "front/errors.hpp"
#include "text/pipes.hpp"

namespace pnm {

class Stray_Character : public errors::Error {
public:
  explicit Stray_Character(char c);
};

using Magic_Number = std::array<char, 2>;

struct Size {
  std::int32_t Width;
  std::int32_t Height;
};

struct Pnm_Header {
  Magic_Number Magic;
  std::int32_t Width;
  std::int32_t Height;
};

struct Pnm_Header_With_Maxval {
  Magic_Number Magic;
  std::int32_t Width;
  std::int32_t Height;
  std::int32_t Maxval;
};

char Read_Character(pipes::Byte_Stream& stream);
Magic_Number Read_Magic(pipes::Byte_Stream& stream);
std::int32_t Read_Number(pipes::Byte_Stream& stream);
// Reads up to and including the next line feed.
void Skip_Comment(pipes::Byte_Stream& stream);
// The width and height after the magic, each above 0.
Size Read_Size(pipes::Byte_Stream& stream);
Pnm_Header Read_Header(pipes::Byte_Stream& stream);
Pnm_Header_With_Maxval Read_Header_With_Maxval(pipes::Byte_Stream& stream);

void Write_Magic(pipes::Byte_Stream& stream, const Magic_Number& magic);
// One blank, then the decimal digits of N (N >= 0).
void Write_Number(pipes::Byte_Stream& stream, std::int32_t n);
void Write_Header(pipes::Byte_Stream& stream, const Magic_Number& magic, std::int32_t width,
                  std::int32_t height);
void Write_Header(pipes::Byte_Stream& stream, const Magic_Number& magic, std::int32_t width,
                  std::int32_t height, std::int32_t maxval);

}  // namespace pnm
