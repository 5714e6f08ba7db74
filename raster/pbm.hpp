// pbm: the raw bitmap format P4 for the tracer.
//
// Read_Magic reads the two magic bytes and refuses any but those the tracer
// reads (Accepted_Magics) with pbm::Expect_P4, "PBM.EXPECT_P4", before
// anything else is read: a file of another kind is refused as what it is,
// not for its bytes taken as a header. Read_Header is Read_Magic and the
// size (pnm::Read_Size); the raster begins after the one byte that ends the
// height, or, when that byte is '#', after the line feed that ends the
// comment it starts. A Bit_Row holds one raster row and hands out its pixels
// one bit at a time, most significant bit first, 1 = black; every row starts
// at a byte boundary, so the spare bits of its last byte are never looked
// at. A raster cut short raises errors::End_Error.
#pragma once

#include <cstdint>
#include <memory>

#include "front/errors.hpp"
#include "raster/pnm.hpp"
#include "text/pipes.hpp"

namespace pbm {

class Expect_P4 : public errors::Error {
public:
  explicit Expect_P4(std::string message) : Error("PBM.EXPECT_P4", std::move(message)) {}
};

using Size = pnm::Size;

// The magic numbers of the bitmaps the tracer reads. A reader of a further
// one takes over after Read_Magic.
// A grayscale scan, P5, is read by pgm_rows; Read_Header takes P4 alone.
inline constexpr pnm::Magic_Number Accepted_Magics[] = {{'P', '4'}, {'P', '5'}};

pnm::Magic_Number Read_Magic(pipes::Byte_Stream& stream);
Size Read_Header(pipes::Byte_Stream& stream);

// Bytes in one raster row of WIDTH pixels, (WIDTH + 7) / 8 without overflow.
std::int32_t Row_Bytes(std::int32_t width);

struct Bit_Row {
  explicit Bit_Row(std::int32_t byte_count);

  const std::int32_t Byte_Count;
  // Indexed 0 .. Byte_Count - 1 here; the pages of a huge row are touched
  // only as its bytes arrive.
  std::unique_ptr<std::uint8_t[]> Data;
  std::uint8_t Current_Byte = 0;
  std::int32_t Bits_Left = 0;
  std::int32_t Byte_Index = 0;  // bytes loaded into Current_Byte so far
};

Bit_Row* New_Bit_Row(std::int32_t byte_count);
void Free_Bit_Row(Bit_Row* row);
void Reset_Bit_Row(Bit_Row& row);
void Clear_Bit_Row(Bit_Row& row);
void Read_Row(pipes::Byte_Stream& stream, Bit_Row& row);
// Raises errors::Index_Error when the row has no bit left.
bool Read_Bit(Bit_Row& row);

}  // namespace pbm
