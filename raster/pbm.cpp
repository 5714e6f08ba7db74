/*
 * Reads a raw bitmap from a byte stream: first the magic and size, then one row at a time into a
 * buffer that is unpacked bit by bit. Loading or clearing a row also rewinds it, so Read_Bit then
 * starts at the leftmost pixel.
 */
#include "raster/pbm.hpp"

#include <cstring>

#include "raster/pnm.hpp"

namespace pbm {

namespace {

Expect_P4 Not_A_Bitmap(const pnm::Magic_Number& magic) {
  std::string message = "not a PBM file: expected \"P4\" but found \"";
  message += magic[0];
  message += magic[1];
  message += '"';
  return Expect_P4(message);
}

}  // namespace

pnm::Magic_Number Read_Magic(pipes::Byte_Stream& stream) {
  const pnm::Magic_Number magic = pnm::Read_Magic(stream);
  for (const pnm::Magic_Number& accepted : Accepted_Magics) {
    if (magic == accepted) return magic;
  }
  throw Not_A_Bitmap(magic);
}

Size Read_Header(pipes::Byte_Stream& stream) {
  // A bitmap's header: the scan a further magic names is another reader's.
  const pnm::Magic_Number magic = Read_Magic(stream);
  // P5 gets through Read_Magic but is refused here, so the P4 entry must stay first in
  // Accepted_Magics.
  if (magic != Accepted_Magics[0]) throw Not_A_Bitmap(magic);
  return pnm::Read_Size(stream);
}

std::int32_t Row_Bytes(std::int32_t width) {
  // A width of 9 gives 16 / 8 = 2 bytes. The sum is made in 64 bits because adding 7 to a width
  // near the 32-bit limit would overflow.
  return static_cast<std::int32_t>((static_cast<std::int64_t>(width) + 7) / 8);
}

// A negative count becomes 0. The bytes are left uninitialised until Read_Row or Clear_Bit_Row
// fills them.
Bit_Row::Bit_Row(std::int32_t byte_count)
    : Byte_Count(byte_count < 0 ? 0 : byte_count),
      Data(new std::uint8_t[static_cast<std::size_t>(Byte_Count)]) {}

Bit_Row* New_Bit_Row(std::int32_t byte_count) { return new Bit_Row(byte_count); }

void Free_Bit_Row(Bit_Row* row) { delete row; }

void Reset_Bit_Row(Bit_Row& row) {
  row.Byte_Index = 0;
  row.Bits_Left = 0;
  row.Current_Byte = 0;
}

void Clear_Bit_Row(Bit_Row& row) {
  std::memset(row.Data.get(), 0, static_cast<std::size_t>(row.Byte_Count));
  Reset_Bit_Row(row);
}

void Read_Row(pipes::Byte_Stream& stream, Bit_Row& row) {
  const std::size_t count = static_cast<std::size_t>(row.Byte_Count);
  // In pieces, so that a promised row with nothing behind it costs no memory.
  constexpr std::size_t piece = std::size_t{1} << 16;
  for (std::size_t done = 0; done < count;) {
    const std::size_t want = count - done < piece ? count - done : piece;
    const std::size_t got = stream.Read(row.Data.get() + done, want);
    if (got != want) throw errors::End_Error("raster ends inside a row");
    done += got;
  }
  Reset_Bit_Row(row);
}

bool Read_Bit(Bit_Row& row) {
  if (row.Bits_Left == 0) {
    // Checked by whole bytes, so the spare bits of the last byte can still be read; the caller has
    // to stop at the width.
    if (row.Byte_Index >= row.Byte_Count) throw errors::Index_Error("read past the end of a row");
    row.Current_Byte = row.Data[static_cast<std::size_t>(row.Byte_Index)];
    row.Byte_Index += 1;
    row.Bits_Left = 8;
  }
  row.Bits_Left -= 1;
  const bool black = (row.Current_Byte & 0x80) != 0;
  // Rotates rather than shifts: 0xB0 yields black and becomes 0x61, and after eight reads the byte
  // has its first value again.
  row.Current_Byte = static_cast<std::uint8_t>((row.Current_Byte << 1) | (row.Current_Byte >> 7));
  return black;
}

}  // namespace pbm
