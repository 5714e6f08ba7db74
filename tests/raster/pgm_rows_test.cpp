// P5 headers and rows read for the tracer.
#include "raster/pgm_rows.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "front/errors.hpp"
#include "raster/pnm.hpp"
#include "text/memory_streams.hpp"

namespace {

using namespace std::string_literals;

struct Read {
  pgm_rows::Header Header;
  std::vector<std::vector<std::uint16_t>> Rows;
  std::string Error;
};

// The header after the magic, then every row, or the error that stops it.
Read Read_All(const std::string& text) {
  memory_streams::Memory_Stream input(text);
  Read r;
  try {
    pnm::Read_Magic(input);
    r.Header = pgm_rows::Read_Header_After_Magic(input);
    std::vector<std::uint8_t> bytes;
    std::vector<std::uint16_t> row;
    for (std::int32_t y = 0; y < r.Header.Height; ++y) {
      pgm_rows::Read_Row(input, r.Header, bytes, row);
      r.Rows.push_back(row);
    }
  } catch (const errors::Error& e) {
    r.Error = e.Full_Name() + " : " + e.Message();
  }
  return r;
}

TEST(PGM_Rows, Scans_That_Read) {
  const struct Case {
    std::string input;
    int maxval;
    std::vector<std::vector<std::uint16_t>> rows;
  } cases[] = {
      {"P5\n2 2\n255\n\x00\x80\xff\x01"s, 255, {{0, 128}, {255, 1}}},
      // Two bytes a level above 255, the most significant first.
      {"P5 2 1 65535\n\x01\x02\xff\xff"s, 65535, {{258, 65535}}},
      {"P5 1 2 256\n\x01\x00\x00\x07"s, 256, {{256}, {7}}},
      // A comment after the maxval: the raster follows its line.
      {"P5 2 1 9#x\r y\n\x09\x03"s, 9, {{9, 3}}},
      {"P5 # c\n1 1 1\n\x01"s, 1, {{1}}},
  };
  for (const Case& c : cases) {
    const Read r = Read_All(c.input);
    EXPECT_EQ(r.Error, "") << c.input;
    EXPECT_EQ(r.Header.Maxval, c.maxval) << c.input;
    EXPECT_EQ(r.Rows, c.rows) << c.input;
  }
}

TEST(PGM_Rows, Scans_That_Fail) {
  const struct Case {
    std::string input;
    std::string error;
  } cases[] = {
      {"P5 1 1 0\n\x00"s, "CHECKS.RANGE_ERROR : header maxval is 0"},
      {"P5 1 1 65536\n\x00\x00"s, "CHECKS.RANGE_ERROR : header maxval above 65535"},
      {"P5 0 1 255\n", "CHECKS.RANGE_ERROR : header width is 0"},
      {"P5 1 0 255\n", "CHECKS.RANGE_ERROR : header height is 0"},
      {"P5 1 1 255", "IO.END_ERROR : unexpected end of input"},
      {"P5 3 1 255\n\x01\x02"s, "IO.END_ERROR : raster ends inside a row"},
      // An odd byte count of two-byte levels.
      {"P5 2 1 300\n\x00\x01\x01"s, "IO.END_ERROR : raster ends inside a row"},
      {"P5 2 1 300\n\x01\x2c\x01\x2d"s, "CHECKS.RANGE_ERROR : raster level above the maxval"},
  };
  for (const Case& c : cases) EXPECT_EQ(Read_All(c.input).Error, c.error) << c.input;
}

}  // namespace
