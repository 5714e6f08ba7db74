// PBM headers and raster rows.
#include "raster/pbm.hpp"

#include <gtest/gtest.h>

#include <string>

#include "raster/pnm.hpp"
#include "text/memory_streams.hpp"

namespace {

using memory_streams::Memory_Stream;

TEST(PBM, HeadersThatRead) {
  struct Case {
    std::string input;
    int width, height;
    char next;  // the first raster byte
  } cases[] = {
      {"P4\n3 2\nR", 3, 2, 'R'},
      // Digits inside a comment are skipped; a carriage return does not end it.
      {"P4\n# 12 \r 7\n3 2\nR", 3, 2, 'R'},
      // A '#' right after the width ends it and starts no comment; one right
      // after the height starts a comment, and the raster follows its line.
      {"P4 3#x\n2\nR", 3, 2, 'R'},
      {"P4\n8 2#c\nR", 8, 2, 'R'},
      {"P4 8 2#\nR", 8, 2, 'R'},
      {"P4 8 2# 5 6\r\nR", 8, 2, 'R'},
      // After the width too, a '#' starts a comment.
      {"P4 3#5\n2 R", 3, 2, 'R'},
      {"P4\f3\v2\tR", 3, 2, 'R'},
      {"P4\r\n3\r\n2\rR", 3, 2, 'R'},
      {"P4 2147483647 1 R", 2147483647, 1, 'R'},
  };
  for (const Case& c : cases) {
    Memory_Stream input(c.input);
    const pbm::Size size = pbm::Read_Header(input);
    EXPECT_EQ(size.Width, c.width) << c.input;
    EXPECT_EQ(size.Height, c.height) << c.input;
    EXPECT_EQ(input.Read_Character(), c.next) << c.input;
  }
}

TEST(PBM, HeadersThatFail) {
  auto error_of = [](const std::string& text) -> std::string {
    Memory_Stream input(text);
    try {
      pbm::Read_Header(input);
    } catch (const errors::Error& e) {
      return e.Full_Name() + " : " + e.Message();
    }
    return "no error";
  };
  const std::string above = "CHECKS.RANGE_ERROR : header number above 2147483647";
  const std::string end = "IO.END_ERROR : unexpected end of input";
  auto expect_p4 = [](const std::string& found) {
    return "PBM.EXPECT_P4 : not a PBM file: expected \"P4\" but found \"" + found + "\"";
  };
  auto stray = [](const std::string& found) {
    return "PNM.STRAY_CHARACTER : stray character \"" + found + "\" in the header";
  };
  const struct {
    std::string input;
    std::string error;
  } cases[] = {
      // The magic is tested before anything else is read, also before a
      // comment after the height.
      {"P1", expect_p4("P1")},
      {"P5 1 1 ", expect_p4("P5")},
      {"P5 1 1#", expect_p4("P5")},
      {"GIF89a", expect_p4("GI")},
      // Between and right after the numbers only white space and comments.
      {"P4 -1 5\n", stray("-")},
      {"P4 +8 1\n", stray("+")},
      {"P4 garbage 3 and 2 R", stray("g")},
      {"P4 8-1 1\n", stray("-")},
      {"P4 8 1x", stray("x")},
      // The width is tested before the height is read.
      {"P4 0 ", "CHECKS.RANGE_ERROR : header width is 0"},
      {"P4 1 0 ", "CHECKS.RANGE_ERROR : header height is 0"},
      {"P4 2147483648 1 ", above},
      {"P4 99999999999999999999 1 ", above},
      {"", end},
      {"P", end},
      // The byte that ends the height must be there.
      {"P4 3 2", end},
      {"P4 3 # 2\n", end},
      {"P4 3 2#c", end},
  };
  for (const auto& c : cases) EXPECT_EQ(error_of(c.input), c.error) << c.input;
}

TEST(PBM, RowsHandOutTheirBitsMostSignificantFirst) {
  EXPECT_EQ(pbm::Row_Bytes(9), 2);
  EXPECT_EQ(pbm::Row_Bytes(2147483647), 268435456);
  // Width 9: the seven low bits of each row's second byte are never looked at.
  Memory_Stream input(std::string("\xA0\xFF\x40\x7F", 4));
  pbm::Bit_Row row(pbm::Row_Bytes(9));
  const char* expected[] = {"#.#.....#", ".#......."};
  for (const char* bits : expected) {
    pbm::Read_Row(input, row);
    std::string got;
    for (int i = 0; i < 9; ++i) got += pbm::Read_Bit(row) ? '#' : '.';
    EXPECT_EQ(got, bits);
  }
  // A raster cut short.
  EXPECT_THROW(pbm::Read_Row(input, row), errors::End_Error);
}

TEST(PBM, AskingPastTheRowIsAnIndexError) {
  Memory_Stream input(std::string("\x80", 1));
  pbm::Bit_Row row(1);
  pbm::Read_Row(input, row);
  for (int i = 0; i < 8; ++i) pbm::Read_Bit(row);
  EXPECT_THROW(pbm::Read_Bit(row), errors::Index_Error);
}

TEST(PNM, HeadersAreWrittenWithOneBlankBeforeEachNumber) {
  Memory_Stream out;
  pnm::Write_Header(out, {'P', '4'}, 16, 24);
  pnm::Write_Header(out, {'P', '5'}, 16, 24, 255);
  EXPECT_EQ(out.Output(), "P4 16 24\nP5 16 24 255\n");
  Memory_Stream in("P5 16 24 65535\n");
  const pnm::Pnm_Header_With_Maxval h = pnm::Read_Header_With_Maxval(in);
  EXPECT_EQ(h.Maxval, 65535);
}

}  // namespace
