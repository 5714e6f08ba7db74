// netpbm_pictures: raw PBM (P4) and PGM (P5) files read back in the tests,
// whoever wrote them (our programs, Ghostscript, netpbm). Header numbers may
// be separated by blanks and '#' comments. A P4 pixel reads as 0 (black) or
// 255 (white). A malformed file fails the current test.
#pragma once

#include <cstdint>
#include <string>

namespace netpbm_pictures {

struct Picture {
  int Width = 0;
  int Height = 0;
  std::string Gray;  // from the top row down, one byte per pixel

  // Column and row from 0 at the top left.
  std::uint8_t At(int column, int row) const {
    return static_cast<std::uint8_t>(Gray[static_cast<std::size_t>(row) * Width + column]);
  }
  bool Black(int column, int row) const { return At(column, row) < 128; }
};

Picture Read(const std::string& data);

}  // namespace netpbm_pictures
