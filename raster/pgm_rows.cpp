/*
 * Reads the header and rows of a raw grayscale picture from a byte stream. The header's Maxval
 * decides whether a level takes one byte or two, and its Width how many levels Read_Row fetches,
 * so the header must be read first and passed unchanged to each row.
 */
#include "raster/pgm_rows.hpp"

#include <algorithm>

#include "front/errors.hpp"
#include "raster/pnm.hpp"

namespace pgm_rows {

Header Read_Header_After_Magic(pipes::Byte_Stream& stream) {
  Header header;
  const pnm::Size size = pnm::Read_Size(stream);
  header.Width = size.Width;
  header.Height = size.Height;
  header.Maxval = pnm::Read_Number(stream);
  // Read_Number accepts 0, unlike Read_Size, so the maxval needs its own check.
  if (header.Maxval == 0) throw errors::Range_Error("header maxval is 0");
  if (header.Maxval > 65535) throw errors::Range_Error("header maxval above 65535");
  return header;
}

void Read_Row(pipes::Byte_Stream& stream, const Header& header, std::vector<std::uint8_t>& bytes,
              std::vector<std::uint16_t>& levels) {
  const bool wide = header.Maxval > 255;
  const auto width = static_cast<std::size_t>(header.Width);
  constexpr std::size_t piece = std::size_t{1} << 16;
  // Only shrinks here; growing waits until the bytes of a piece have arrived.
  if (levels.size() > width) levels.resize(width);
  for (std::size_t done = 0; done < width;) {
    const std::size_t pixels = std::min(width - done, piece);
    const std::size_t want = wide ? 2 * pixels : pixels;
    if (bytes.size() < want) bytes.resize(want);
    if (stream.Read(bytes.data(), want) != want) throw errors::End_Error("raster ends inside a row");
    if (levels.size() < done + pixels) levels.resize(done + pixels);
    std::uint16_t most = 0;
    for (std::size_t i = 0; i < pixels; ++i) {
      // The first byte is the high one: 0x01, 0x2C gives 300.
      const std::uint16_t v = wide ? static_cast<std::uint16_t>(bytes[2 * i] << 8 | bytes[2 * i + 1])
                                   : bytes[i];
      levels[done + i] = v;
      most = std::max(most, v);
    }
    // One test per piece on its largest level; when it throws, LEVELS already holds that piece.
    if (most > header.Maxval) throw errors::Range_Error("raster level above the maxval");
    done += pixels;
  }
}

}  // namespace pgm_rows
