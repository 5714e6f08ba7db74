// inktrace on grayscale scans: a page of damaged glyphs gives the same bytes
// for every job count, a failing one ends alike too, and the progress lines.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "support/pbm_art.hpp"
#include "support/run_program.hpp"

namespace {

using run_program::Run_Program;

// A page of scans of drawn shapes, made by the benchmarks' generator: over a
// million pixels, so that its rows are levelled ahead and its paths reworked
// on the workers.
std::string Scan_Page() {
  const std::string folder = testing::TempDir();
  std::vector<std::string> args = {"graypage", "1400", "1000", "4", "600"};
  const char* const kinds[] = {"plain", "bleed", "faded", "dirty"};
  for (int k = 0; k < 4; ++k) {
    const std::string drawing = folder + "gray_scans_drawing" + std::to_string(k) + ".pbm";
    run_program::Write_File(drawing, pbm_art::Pbm(400, 560, [k](int c, int r) {
      const int dx = c - 200, dy = r - 280;
      const bool ring = dx * dx + dy * dy < (120 + 20 * k) * (120 + 20 * k) && dx * dx + dy * dy > 3600;
      return ring || (c > 330 && c < 350 && r > 40 && r < 520);
    }));
    args.push_back(std::string(kinds[k]) + ":100:" + drawing);
  }
  const auto page = Run_Program(MAKE_BITMAP_PATH, args, "");
  EXPECT_EQ(page.Status, 0) << page.Err;
  return page.Out;
}

TEST(Gray_Scans, The_Same_Bytes_For_Every_Job_Count) {
  const std::string page = Scan_Page();
  ASSERT_EQ(page.compare(0, 2, "P5"), 0);
  const auto one = Run_Program(INKTRACE_PATH, {"-j", "1", "100", "0", "0"}, page);
  ASSERT_EQ(one.Status, 0) << one.Err;
  EXPECT_GT(one.Out.size(), 10000u);
  for (const char* jobs : {"2", "8"}) {
    const auto more = Run_Program(INKTRACE_PATH, {"-q", "-j", jobs, "100", "0", "0"}, page);
    EXPECT_EQ(more.Status, 0) << jobs;
    EXPECT_EQ(more.Out, one.Out) << jobs;
  }
  EXPECT_EQ(one.Err,
            "inktrace: reading PBM from standard input\n"
            "inktrace: removing specks and holes\n"
            "inktrace: smoothing ragged edges\n"
            "inktrace: making cubic bezier curves\n"
            "inktrace: translating to center\n"
            "inktrace: scaling to interline space\n"
            "inktrace: writing EPS to standard output\n"
            "inktrace: finished successfully\n");
  // Cut short: the same paths before the same error, whatever the jobs.
  const std::string cut = page.substr(0, page.size() * 2 / 3);
  const auto cut_one = Run_Program(INKTRACE_PATH, {"-q", "-j", "1", "100", "0", "0"}, cut);
  const auto cut_more = Run_Program(INKTRACE_PATH, {"-q", "-j", "8", "100", "0", "0"}, cut);
  EXPECT_EQ(cut_one.Status, 1);
  EXPECT_NE(cut_one.Err.find("raster ends inside a row"), std::string::npos) << cut_one.Err;
  EXPECT_GT(cut_one.Out.size(), 1000u);
  EXPECT_EQ(cut_more.Out, cut_one.Out);
  EXPECT_EQ(cut_more.Err, cut_one.Err);
}

}  // namespace
