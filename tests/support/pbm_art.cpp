/*
 * Packs rows of text into a raw PBM, eight pixels to a byte, each row padded with zero bits.
 */
#include "support/pbm_art.hpp"

#include <stdexcept>

namespace pbm_art {

std::string Pbm(const std::vector<std::string>& rows) {
  const std::size_t width = rows.empty() ? 0 : rows[0].size();
  std::string out = "P4\n" + std::to_string(width) + " " + std::to_string(rows.size()) + "\n";
  for (const std::string& row : rows) {
    if (row.size() != width) throw std::invalid_argument("rows of different lengths");
    std::string bytes((width + 7) / 8, '\0');
    for (std::size_t c = 0; c < width; ++c) {
      // Column 9 sets 0x80 >> 1 = 0x40 in byte 1.
      if (row[c] == '#') bytes[c / 8] = static_cast<char>(bytes[c / 8] | (0x80 >> (c % 8)));
    }
    out += bytes;
  }
  return out;
}

}  // namespace pbm_art
