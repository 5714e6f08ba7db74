// pgm_rows: the raw grayscale format P5, read row by row for the tracer.
//
// Read_Header_After_Magic reads what follows the magic "P5" (the caller has
// read it): width, height and maxval as pnm reads header numbers (with its
// errors), the raster after the white space or comment that ends the
// maxval. A maxval above 65535 raises errors::Range_Error ("header maxval
// above 65535"), one of 0 "header maxval is 0". Read_Row reads one row: one byte per
// pixel up to a maxval of 255, two above it (most significant first), 0 the
// darkest; a raster cut short, inside a two-byte level too, raises
// errors::End_Error, and a level above the maxval errors::Range_Error
// ("raster level above the maxval"): it would be brighter than white.
#pragma once

#include <cstdint>
#include <vector>

#include "text/pipes.hpp"

namespace pgm_rows {

struct Header {
  std::int32_t Width = 0;
  std::int32_t Height = 0;
  std::int32_t Maxval = 0;
};

Header Read_Header_After_Magic(pipes::Byte_Stream& stream);

// Reads the next raster row of HEADER into LEVELS (resized to its width),
// through BYTES (a buffer kept between rows). The row grows as its bytes
// arrive: a promised row with nothing behind it costs no memory.
void Read_Row(pipes::Byte_Stream& stream, const Header& header, std::vector<std::uint8_t>& bytes,
              std::vector<std::uint16_t>& levels);

}  // namespace pgm_rows
