// pnm: the header of the raw netpbm formats (P4, P5, ...), read and written
// on a byte stream.
//
// A header is two magic characters, then decimal numbers. Reading a number
// skips every non-digit before it ('#' skips to the end of the line), and
// consumes the one character that ends it. A number of 0 fails with
// errors::Range_Error right after it is read, as does one above 2147483647;
// input that ends inside the header fails with errors::End_Error.
#pragma once

#include <array>
#include <cstdint>

#include "text/pipes.hpp"

namespace pnm {

using Magic_Number = std::array<char, 2>;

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
// The same, and the character that ended the number in ENDED_BY.
std::int32_t Read_Number(pipes::Byte_Stream& stream, char& ended_by);
// Reads up to and including the next line feed.
void Skip_Comment(pipes::Byte_Stream& stream);
Pnm_Header Read_Header(pipes::Byte_Stream& stream);
// The same, and the character that ended the height in ENDED_BY.
Pnm_Header Read_Header(pipes::Byte_Stream& stream, char& ended_by);
// The same after MAGIC, which the caller has read.
Pnm_Header Read_Header(pipes::Byte_Stream& stream, Magic_Number magic, char& ended_by);
Pnm_Header_With_Maxval Read_Header_With_Maxval(pipes::Byte_Stream& stream);

void Write_Magic(pipes::Byte_Stream& stream, const Magic_Number& magic);
// One blank, then the decimal digits of N (N >= 0).
void Write_Number(pipes::Byte_Stream& stream, std::int32_t n);
void Write_Header(pipes::Byte_Stream& stream, const Magic_Number& magic, std::int32_t width,
                  std::int32_t height);
void Write_Header(pipes::Byte_Stream& stream, const Magic_Number& magic, std::int32_t width,
                  std::int32_t height, std::int32_t maxval);

}  // namespace pnm
