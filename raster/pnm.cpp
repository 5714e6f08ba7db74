/*
 * Parses and writes the text header in front of a raw raster. Reading goes strictly forward with
 * no byte put back, so Read_Number consumes the byte that ends a number, and the calls must follow
 * the header's order: magic, width, height, then maxval if there is one. The writers produce the
 * same layout, with one blank before each number and one line feed at the end.
 */
#include "raster/pnm.hpp"

#include "front/errors.hpp"
#include "text/number_strings.hpp"

namespace pnm {

Stray_Character::Stray_Character(char c)
    : Error("PNM.STRAY_CHARACTER", std::string("stray character \"") + c + "\" in the header") {}

namespace {

bool Is_Digit(char c) { return c >= '0' && c <= '9'; }

bool Is_White_Space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// Passes N through unless it is 0; WHAT names the field in the message. Read_Number never returns
// a negative value, so 0 is the one case to refuse.
std::int32_t Positive(std::int32_t n, const char* what) {
  if (n == 0) {
    std::string message = "header ";
    message += what;
    message += " is 0";
    throw errors::Range_Error(message);
  }
  return n;
}

}  // namespace

char Read_Character(pipes::Byte_Stream& stream) { return stream.Read_Character(); }

Magic_Number Read_Magic(pipes::Byte_Stream& stream) {
  Magic_Number magic;
  magic[0] = Read_Character(stream);
  magic[1] = Read_Character(stream);
  return magic;
}

void Skip_Comment(pipes::Byte_Stream& stream) {
  while (Read_Character(stream) != '\n') {
  }
}

std::int32_t Read_Number(pipes::Byte_Stream& stream) {
  char c = Read_Character(stream);
  // Skips to the first digit. A comment is consumed whole, so the search goes on with the line
  // after it.
  while (!Is_Digit(c)) {
    if (c == '#') {
      Skip_Comment(stream);
    } else if (!Is_White_Space(c)) {
      throw Stray_Character(c);
    }
    c = Read_Character(stream);
  }
  // Held in 64 bits and tested after every digit: the value is at most 2147483647 before a step,
  // so ten times that plus 9 still fits.
  std::int64_t value = c - '0';
  for (c = Read_Character(stream); Is_Digit(c); c = Read_Character(stream)) {
    value = value * 10 + (c - '0');
    if (value > 2147483647) throw errors::Range_Error("header number above 2147483647");
  }
  // The ending byte is already consumed. From "12#a", a line feed and "7", this returns 12 and the
  // next read starts at the 7.
  if (c == '#') {
    Skip_Comment(stream);
  } else if (!Is_White_Space(c)) {
    throw Stray_Character(c);
  }
  return static_cast<std::int32_t>(value);
}

Size Read_Size(pipes::Byte_Stream& stream) {
  Size size;
  // Width must be read in its own statement before height, since both come from the same stream.
  size.Width = Positive(Read_Number(stream), "width");
  size.Height = Positive(Read_Number(stream), "height");
  return size;
}

Pnm_Header Read_Header(pipes::Byte_Stream& stream) {
  const Magic_Number magic = Read_Magic(stream);
  const Size size = Read_Size(stream);
  return {magic, size.Width, size.Height};
}

Pnm_Header_With_Maxval Read_Header_With_Maxval(pipes::Byte_Stream& stream) {
  const Pnm_Header header = Read_Header(stream);
  const std::int32_t maxval = Positive(Read_Number(stream), "maxval");
  return {header.Magic, header.Width, header.Height, maxval};
}

void Write_Magic(pipes::Byte_Stream& stream, const Magic_Number& magic) {
  stream.Write_Character(magic[0]);
  stream.Write_Character(magic[1]);
}

void Write_Number(pipes::Byte_Stream& stream, std::int32_t n) {
  stream.Write_Character(' ');
  stream.Write_String(number_strings::Integer_Image(n));
}

void Write_Header(pipes::Byte_Stream& stream, const Magic_Number& magic, std::int32_t width,
                  std::int32_t height) {
  Write_Magic(stream, magic);
  Write_Number(stream, width);
  Write_Number(stream, height);
  // This line feed is the single byte that ends the last number, so the raster must follow
  // directly. A 10 by 20 bitmap gives "P4 10 20" and the line feed.
  stream.Write_Character('\n');
}

void Write_Header(pipes::Byte_Stream& stream, const Magic_Number& magic, std::int32_t width,
                  std::int32_t height, std::int32_t maxval) {
  Write_Magic(stream, magic);
  Write_Number(stream, width);
  Write_Number(stream, height);
  Write_Number(stream, maxval);
  stream.Write_Character('\n');
}

}  // namespace pnm
