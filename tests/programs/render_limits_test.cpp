// inkrender on outlines whose sub-row crossings would take gigabytes at
// once: the bands of rows hold only their own, so memory stays bounded.
#include <gtest/gtest.h>

#include <cstdint>
#include <future>
#include <string>
#include <vector>

#include "support/required_tools.hpp"
#include "support/run_program.hpp"
#include "support/sanitizers.hpp"

namespace {

using run_program::Run_Program;
using run_program::Run_Result;

// Under the sanitizers the programs are many times slower and their memory
// is mostly the sanitizers' own, so a peak says nothing there.
constexpr bool Sanitized = sanitizers::Any;

constexpr std::int64_t Mib = std::int64_t{1} << 20;

struct Measured {
  Run_Result Run;
  std::int64_t Peak_Bytes = -1;
};

// inkrender run by /usr/bin/time, which adds the peak resident set in
// kilobytes as the last line of standard error.
Measured Render_Measured(const std::string& time, const std::string& height,
                         const std::string& eps) {
  Measured m;
  m.Run = Run_Program(time, {"-f", "%M", INKRENDER_PATH, "-q", height}, eps);
  const std::string& err = m.Run.Err;
  const std::size_t end = err.find_last_not_of('\n');
  if (end == std::string::npos) return m;
  const std::size_t newline = err.find_last_of('\n', end);
  const std::size_t start = newline == std::string::npos ? 0 : newline + 1;
  const std::string last = err.substr(start, end + 1 - start);
  if (last.empty() || last.find_first_not_of("0123456789") != std::string::npos) return m;
  m.Peak_Bytes = std::stoll(last) * 1024;
  return m;
}

std::string Traced_With_Pixels(const std::string& pbm, const std::string& height) {
  const Run_Result traced = Run_Program(INKTRACE_PATH, {"-q", "-p", height, "0", "0"}, pbm);
  EXPECT_EQ(traced.Status, 0) << traced.Err;
  return traced.Out;
}

// The measuring tool, or empty when the test cannot run here.
std::string Time_Tool() {
  if (Sanitized) return "";
  return run_program::Find_Program("time");
}

// A column one pixel wide and five million tall: twenty million sub-rows
// of two crossings, about 3 GB of heaps at once.
// Labels: threaded long tools
TEST(Render_Limits, A_Column_Of_Five_Million_Pixels) {
  if (Sanitized) GTEST_SKIP() << "peak memory and run time are not measured under the sanitizers";
  REQUIRE_TOOL("time", "time");
  const std::string time = Time_Tool();
  const std::int32_t rows = 5'000'000;
  const std::string pbm = "P4\n1 " + std::to_string(rows) + "\n" + std::string(rows, '\x80');
  const std::string eps = Traced_With_Pixels(pbm, "40");
  const Measured m = Render_Measured(time, "40", eps);
  ASSERT_EQ(m.Run.Status, 0) << m.Run.Err;
  // The frame's edges fall on pixel boundaries: the column covers half of
  // each of the two pixels, and half the sub-rows of the end rows.
  const std::string header = "P5 2 " + std::to_string(rows + 1) + " 255\n";
  std::string picture = header + std::string(4, static_cast<char>(191));
  picture.insert(header.size() + 2, std::string(2 * std::size_t{rows - 1}, static_cast<char>(128)));
  EXPECT_TRUE(m.Run.Out == picture) << m.Run.Out.substr(0, 40);
  ASSERT_GT(m.Peak_Bytes, 0) << m.Run.Err;
  EXPECT_LT(m.Peak_Bytes, 512 * Mib);
}

// A checkerboard of single pixels, 3000 x 3000: twelve thousand sub-rows of
// three thousand crossings, about 800 MB of heaps at once. Reading the
// outline takes memory of its own, measured with a rendering so small that
// its crossings take next to nothing.
// Labels: threaded long tools
TEST(Render_Limits, A_Checkerboard_Of_Nine_Million_Pixels) {
  if (Sanitized) GTEST_SKIP() << "peak memory and run time are not measured under the sanitizers";
  REQUIRE_TOOL("time", "time");
  const std::string time = Time_Tool();
  const int side = 3000;
  std::string pbm = "P4\n" + std::to_string(side) + " " + std::to_string(side) + "\n";
  const int row_bytes = (side + 7) / 8;
  for (int r = 0; r < side; ++r) {
    // Black where column + row is even, the top left pixel black.
    const char pattern = static_cast<char>(r % 2 == 0 ? 0xaa : 0x55);
    pbm += std::string(static_cast<std::size_t>(row_bytes), pattern);
  }
  const std::string eps = Traced_With_Pixels(pbm, "400");
  auto small = std::async(std::launch::async, [&] { return Render_Measured(time, "4", eps); });
  const Measured full = Render_Measured(time, "400", eps);
  const Measured reading = small.get();
  ASSERT_EQ(reading.Run.Status, 0) << reading.Run.Err;
  ASSERT_EQ(full.Run.Status, 0) << full.Run.Err;

  const std::string header = "P5 3001 3001 255\n";
  ASSERT_EQ(full.Run.Out.size(), header.size() + std::size_t{3001} * 3001);
  EXPECT_EQ(full.Run.Out.substr(0, header.size()), header);
  // Every inner pixel holds a quarter of each of four squares: half black.
  // The outer rows and columns hold half a pixel's width of the board.
  const auto pixel = [&](int row, int column) {
    return static_cast<unsigned char>(
        full.Run.Out[header.size() + std::size_t(row) * 3001 + std::size_t(column)]);
  };
  int wrong = 0;
  for (int r = 0; r <= side; ++r) {
    for (int k = 0; k <= side; ++k) {
      const bool row_edge = r == 0 || r == side;
      const bool column_edge = k == 0 || k == side;
      const int level = pixel(r, k);
      bool right = level == 127 || level == 128;
      // Of the corners, top left and bottom right hold a quarter of a black
      // square, the other two a quarter of a white one.
      if (row_edge && column_edge) right = level == ((r == 0) == (k == 0) ? 191 : 255);
      else if (row_edge || column_edge) right = level == 191;
      wrong += right ? 0 : 1;
    }
  }
  EXPECT_EQ(wrong, 0);

  ASSERT_GT(reading.Peak_Bytes, 0) << reading.Run.Err;
  ASSERT_GT(full.Peak_Bytes, 0) << full.Run.Err;
  EXPECT_LT(full.Peak_Bytes - reading.Peak_Bytes, 512 * Mib)
      << "reading " << reading.Peak_Bytes / Mib << " MiB, rendering " << full.Peak_Bytes / Mib
      << " MiB";
}

}  // namespace
