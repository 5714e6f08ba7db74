#include "raster/pnm.hpp"

#include "front/errors.hpp"
#include "text/number_strings.hpp"

namespace pnm {

namespace {

bool Is_Digit(char c) { return c >= '0' && c <= '9'; }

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

std::int32_t Read_Number(pipes::Byte_Stream& stream, char& ended_by) {
  char c = Read_Character(stream);
  while (!Is_Digit(c)) {
    if (c == '#') Skip_Comment(stream);
    c = Read_Character(stream);
  }
  std::int64_t value = c - '0';
  for (c = Read_Character(stream); Is_Digit(c); c = Read_Character(stream)) {
    value = value * 10 + (c - '0');
    if (value > 2147483647) throw errors::Range_Error("header number above 2147483647");
  }
  ended_by = c;
  return static_cast<std::int32_t>(value);
}

std::int32_t Read_Number(pipes::Byte_Stream& stream) {
  char ended_by;
  return Read_Number(stream, ended_by);
}

Pnm_Header Read_Header(pipes::Byte_Stream& stream, char& ended_by) {
  return Read_Header(stream, Read_Magic(stream), ended_by);
}

Pnm_Header Read_Header(pipes::Byte_Stream& stream, Magic_Number magic, char& ended_by) {
  Pnm_Header header;
  header.Magic = magic;
  header.Width = Positive(Read_Number(stream), "width");
  header.Height = Positive(Read_Number(stream, ended_by), "height");
  return header;
}

Pnm_Header Read_Header(pipes::Byte_Stream& stream) {
  char ended_by;
  return Read_Header(stream, ended_by);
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
