// The streaming pipeline against the whole-glyph pipeline it replaced: read
// every path into a glyph, rework each, move and scale the glyph, write it
// at once. The bytes must be the same for every option and thread count,
// and the same for every thread count where an input is refused half way.
#include "trace/trace_pipeline.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <ostream>
#include <streambuf>
#include <sstream>
#include <string>
#include <vector>

#include "eps/eps.hpp"
#include "front/errors.hpp"
#include "outline/transforms.hpp"
#include "support/pbm_art.hpp"
#include "support/run_program.hpp"
#include "text/digits_strings.hpp"
#include "text/memory_streams.hpp"
#include "trace/read_pbm.hpp"
#include "trace/rework.hpp"
#include "trace/specks.hpp"

namespace {

using trace_pipeline::Parameters;

// The points of a path, its last end point first (the moveto).
std::vector<vectors::Vector> Points(glyphs::Path path) {
  std::vector<vectors::Vector> points;
  for (auto n = lists::First_Node(path); n != nullptr; n = lists::Next_Node(n)) {
    points.push_back(lists::Element_Of(n)->End_Point);
  }
  return points;
}

bool Has_Cubic(glyphs::Path path) {
  for (auto n = lists::First_Node(path); n != nullptr; n = lists::Next_Node(n)) {
    if (lists::Element_Of(n)->Is_Cubic()) return true;
  }
  return false;
}

// What the rework unit says it did, against what the outline shows: a kept
// pixel outline is the traced one, vertex for vertex; stair removal leaves
// vertices on whole and half pixels; no curve where none were made; a
// dropped speck is no larger than the limit, a kept path larger.
void Expect_Stages_Shown(const std::vector<vectors::Vector>& traced, std::int64_t area,
                         const rework::Reworked& r, const Parameters& p) {
  using rework::Stage;
  const rework::Stages done = r.Done;
  if ((done & Stage::Speck_Dropped) != 0) {
    EXPECT_EQ(done, rework::Stages{Stage::Speck_Dropped});
    EXPECT_LE(area, p.Specks);
    EXPECT_EQ(r.Outline, nullptr);
    return;
  }
  EXPECT_TRUE(p.Specks == 0 || area > p.Specks);
  ASSERT_NE(r.Outline, nullptr);
  const std::vector<vectors::Vector> now = Points(r.Outline);
  if ((done & Stage::Pixels_Kept) != 0) {
    EXPECT_EQ(done, rework::Stages{Stage::Pixels_Kept});
    ASSERT_EQ(now.size(), traced.size());
    for (std::size_t i = 0; i < now.size(); ++i) {
      EXPECT_EQ(now[i].X, traced[i].X);
      EXPECT_EQ(now[i].Y, traced[i].Y);
    }
    return;
  }
  EXPECT_FALSE(p.Pixels);
  // Exactly one of the two ways the stairs go.
  EXPECT_NE((done & Stage::Smoothed) != 0, (done & Stage::Stairs_Removed) != 0);
  EXPECT_TRUE((done & Stage::Smoothed) == 0 || p.Smoothing.Radius > 0.0);
  EXPECT_EQ((done & Stage::Curves_Made) != 0, !p.Straight);
  if ((done & Stage::Curves_Made) == 0) {
    EXPECT_FALSE(Has_Cubic(r.Outline));
  }
  if ((done & Stage::Stairs_Removed) != 0 && (done & Stage::Curves_Made) == 0) {
    // Stair removal leaves vertices on whole and half pixels only.
    for (const vectors::Vector v : now) {
      EXPECT_EQ(v.X * 2.0, std::floor(v.X * 2.0));
      EXPECT_EQ(v.Y * 2.0, std::floor(v.Y * 2.0));
    }
  }
}

// The replaced pipeline: every path read into a glyph, each reworked by
// the rework unit with a fresh reworker (so no state carries over), the
// glyph moved, scaled and written at once.
std::string Whole_Glyph(const std::string& pbm, const Parameters& p) {
  memory_streams::Memory_Stream input(pbm);
  rework::Settings settings;
  settings.Pixels = p.Pixels;
  settings.Straight = p.Straight;
  settings.Specks = p.Specks;
  settings.Smoothing = p.Smoothing;
  const glyphs::Glyph g = glyphs::New_Glyph();
  std::vector<glyphs::Path> closed;
  read_pbm::Trace_Paths(
      input, [&](pbm::Size size) { glyphs::Set_Frame(g, 0, 0, size.Width, size.Height); },
      [&](glyphs::Path path) { closed.push_back(path); });
  for (const glyphs::Path path : closed) {
    const std::vector<vectors::Vector> traced = Points(path);
    const std::int64_t area = specks::Enclosed_Area(path);
    const rework::Reworked r = rework::Reworker(settings).Rework(path);
    Expect_Stages_Shown(traced, area, r, p);
    if (r.Outline != nullptr) glyphs::Add_Path(g, r.Outline);
  }
  if (lists::Length(glyphs::Paths(g)) == 0) return "";
  transforms::Translate(g, {-p.Center_X, p.Center_Y - glyphs::Height(g)});
  transforms::Scale(g, glyphs::Units_Per_Staff_Height / p.Staff_Height);
  std::ostringstream out;
  eps::Write_Glyph(g, out, p.Debug);
  return out.str();
}

struct Streamed {
  std::string Text;
  std::string Error;  // the full name of the error raised, if any
  std::string Message;
  trace_pipeline::Traced Traced;
};

// IN_ORDER: the input as a pipe, read in order, not at offsets.
Streamed Stream(const std::string& pbm, const Parameters& p, std::ostream& out,
                bool in_order = false) {
  memory_streams::Memory_Stream input(pbm, !in_order);
  Streamed s;
  try {
    s.Traced = trace_pipeline::Trace(input, out, p);
  } catch (const errors::Error& e) {
    s.Error = e.Full_Name();
    s.Message = e.Message();
  }
  return s;
}

Streamed Stream(const std::string& pbm, const Parameters& p, bool in_order = false) {
  std::ostringstream out;
  Streamed s = Stream(pbm, p, out, in_order);
  s.Text = out.str();
  return s;
}

struct Random {
  std::uint64_t state;
  std::uint64_t Next() {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return state;
  }
  int Below(int n) { return static_cast<int>(Next() % static_cast<std::uint64_t>(n)); }
};

// Random bitmaps of varied size and density: plain noise, and blobs grown
// from noise so that there are holes, thin necks and long paths.
std::vector<std::string> Random_Bitmaps(int count) {
  Random r{0x9E3779B97F4A7C15ull};
  std::vector<std::string> bitmaps;
  for (int i = 0; i < count; ++i) {
    const int width = 1 + r.Below(i % 10 == 0 ? 200 : 60);
    const int height = 1 + r.Below(i % 10 == 0 ? 200 : 60);
    const int density = 5 + r.Below(91);
    std::vector<std::vector<bool>> black(height, std::vector<bool>(width));
    for (auto& row : black) {
      for (std::size_t c = 0; c < row.size(); ++c) row[c] = r.Below(100) < density;
    }
    if (i % 2 == 1) {
      // One step of a majority rule: noise becomes blobs.
      auto at = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < width && y < height && black[y][x];
      };
      auto grown = black;
      for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
          int n = 0;
          for (int dy = -1; dy <= 1; ++dy) {
            for (int dx = -1; dx <= 1; ++dx) n += at(x + dx, y + dy) ? 1 : 0;
          }
          grown[y][x] = n >= 5;
        }
      }
      black = grown;
    }
    bitmaps.push_back(pbm_art::Pbm(width, height, [&](int c, int row) { return black[row][c]; }));
  }
  return bitmaps;
}

std::string Generated(const std::string& kind, int width, int height) {
  const auto run = run_program::Run_Program(
      MAKE_BITMAP_PATH, {kind, std::to_string(width), std::to_string(height)}, "");
  EXPECT_EQ(run.Status, 0) << kind;
  return run.Out;
}

std::vector<std::string> Drawn_Bitmaps() {
  return {
      pbm_art::Pbm({"###", "#.#", "###"}),
      pbm_art::Pbm({"#"}),
      pbm_art::Pbm({"....................", "..################..", "....................",
                    "..################..", "..################..", "...................."}),
      pbm_art::Pbm(41, 41,
                   [](int c, int r) { return (c - 20) * (c - 20) + (r - 20) * (r - 20) <= 400; }),
      pbm_art::Pbm(30, 30, [](int c, int r) { return (c + r) % 2 == 0; }),
      pbm_art::Pbm(30, 12, [](int c, int r) { return r == 5 || (c == 7 && r > 1); }),
  };
}

// The option sets: none, -p, -s, -d, specks, smoothing with and without
// curves; with a centre and height that make fractional coordinates.
std::vector<Parameters> Option_Sets() {
  Parameters plain;
  plain.Staff_Height = 37.0;
  plain.Center_X = 1.5;
  plain.Center_Y = 7.25;
  std::vector<Parameters> sets(7, plain);
  sets[1].Pixels = true;
  sets[2].Straight = true;
  sets[3].Debug = true;
  sets[4].Specks = 3;
  sets[5].Specks = sets[6].Specks = 2;
  sets[5].Smoothing.Radius = sets[6].Smoothing.Radius = 1.5;
  sets[6].Straight = true;
  return sets;
}

// Every thread count, with strips small enough that even a small bitmap is
// cut into many (down to a row each), read at their offsets and in order.
struct Split {
  Parameters P;
  bool In_Order;
};

Streamed Stream(const std::string& pbm, const Split& split) {
  return Stream(pbm, split.P, split.In_Order);
}

std::vector<Split> With_Jobs(Parameters p, bool many = true) {
  std::vector<Split> all;
  const struct {
    int Jobs;
    std::int32_t Strip_Rows;
    std::size_t In_Flight;
    bool In_Order;
  } splits[] = {{1, 0, 4, false}, {2, 1, 8, false}, {3, 3, 1, true}, {2, 7, 2, true},
                {16, 2, 8, false}};
  for (const auto& split : splits) {
    if (split.Jobs == 16 && !many) continue;
    p.Jobs = split.Jobs;
    p.Hand_Over.Strip_Pixels = 0;
    p.Hand_Over.Strip_Rows = split.Strip_Rows;
    p.Hand_Over.Most_In_Flight = split.In_Flight;
    all.push_back({p, split.In_Order});
  }
  return all;
}

void Expect_Same_Bytes(const std::vector<std::string>& bitmaps, const std::string& what,
                       const std::vector<Parameters>& option_sets = Option_Sets()) {
  for (std::size_t i = 0; i < bitmaps.size(); ++i) {
    for (const Parameters& options : option_sets) {
      const std::string expected = Whole_Glyph(bitmaps[i], options);
      // Sixteen threads cost more to start than a small bitmap costs to trace.
      for (const Split& p : With_Jobs(options, i % 8 == 0)) {
        const Streamed s = Stream(bitmaps[i], p);
        ASSERT_EQ(s.Error, "") << what << " " << i;
        ASSERT_EQ(s.Text, expected) << what << " " << i << " jobs " << p.P.Jobs << " strips of "
                                    << p.P.Hand_Over.Strip_Rows << " pixels " << p.P.Pixels
                                    << " straight " << p.P.Straight;
      }
    }
  }
}

// Labels: threaded
TEST(Trace_Pipeline, Drawn_Bitmaps_Give_The_Whole_Glyph_Bytes) {
  Expect_Same_Bytes(Drawn_Bitmaps(), "drawn");
}

// Outlines that cross many seams: the paths in the order of the one sweep
// and each from its vertex, whatever the strips (down to one row each),
// read at their offsets and in order.
// Labels: threaded
TEST(Trace_Pipeline, Outlines_Across_Many_Seams_Come_In_The_Order_Of_One_Sweep) {
  const auto ring = [](int c, int r, int cx, int cy, int outer, int inner) {
    const int d = (c - cx) * (c - cx) + (r - cy) * (r - cy);
    return d <= outer * outer && d > inner * inner;
  };
  const std::vector<std::pair<const char*, std::string>> shapes = {
      // A square spiral of two-pixel arms, one outline down to its middle.
      {"spiral", pbm_art::Pbm(41, 41,
                              [](int c, int r) {
                                const int ring_of = std::min(std::min(c, r), std::min(40 - c, 40 - r));
                                if (ring_of % 4 >= 2) return false;
                                // A gap in each ring, turning it into a spiral.
                                return !(r == ring_of + 2 && c < 20 && ring_of % 4 < 2 && c > ring_of);
                              })},
      // Teeth from above and from below, joined by a bar: pieces meet at
      // every seam.
      {"comb", pbm_art::Pbm(40, 30,
                            [](int c, int r) { return (r >= 13 && r < 17) || (c % 4 < 2 && (r < 13) == (c % 8 < 4)); })},
      // One outline along the whole bitmap, with a hole inside a hole.
      {"frame, nested", pbm_art::Pbm(36, 36,
                                     [&](int c, int r) {
                                       return c == 0 || r == 0 || c == 35 || r == 35 ||
                                              ring(c, r, 18, 18, 14, 10) || ring(c, r, 18, 18, 6, 3);
                                     })},
      // Diagonal touches, which the sweep takes as one outline or two.
      {"checkers", pbm_art::Pbm(24, 24, [](int c, int r) { return (c / 2 + r / 2) % 2 == 0; })},
  };
  for (const auto& [name, pbm] : shapes) {
    Parameters one;
    one.Staff_Height = 30.0;
    one.Jobs = 1;
    const Streamed expected = Stream(pbm, one);
    ASSERT_EQ(expected.Error, "") << name;
    for (const std::int32_t rows : {1, 2, 3, 5, 13}) {
      for (const int jobs : {2, 3, 8}) {
        for (const bool in_order : {false, true}) {
          Parameters p = one;
          p.Jobs = jobs;
          p.Hand_Over.Strip_Pixels = 0;
          p.Hand_Over.Strip_Rows = rows;
          p.Hand_Over.Most_In_Flight = 1 + rows % 3;
          const Streamed s = Stream(pbm, p, in_order);
          EXPECT_EQ(s.Error, "") << name;
          EXPECT_EQ(s.Text, expected.Text)
              << name << ", strips of " << rows << ", jobs " << jobs << (in_order ? ", in order" : "");
        }
      }
    }
  }
}

// One test per option set, so that each stays short under the sanitizers;
// ThreadSanitizer, many times slower, sees a fifth of the bitmaps.
#if defined(__SANITIZE_THREAD__)
constexpr int Random_Count = 100;
#else
constexpr int Random_Count = 500;
#endif
class Trace_Pipeline_Options : public testing::TestWithParam<int> {};

// Labels: threaded long
TEST_P(Trace_Pipeline_Options, Random_Bitmaps_Give_The_Whole_Glyph_Bytes) {
  static const std::vector<std::string> bitmaps = Random_Bitmaps(Random_Count);
  Expect_Same_Bytes(bitmaps, "random", {Option_Sets()[static_cast<std::size_t>(GetParam())]});
}

std::string Option_Name(const testing::TestParamInfo<int>& info) {
  const char* const names[] = {"Plain",  "Pixels",   "Straight",         "Debug",
                               "Specks", "Smoothed", "Smoothed_Straight"};
  return names[info.param];
}

INSTANTIATE_TEST_SUITE_P(Trace_Pipeline, Trace_Pipeline_Options, testing::Range(0, 7), Option_Name);

// Labels: threaded long
TEST(Trace_Pipeline, Benchmark_Bitmaps_Give_The_Whole_Glyph_Bytes) {
  // Smaller than the benchmark's, the same generators. Noise reuses one
  // curve fitter over thousands of paths.
  // The page is large enough for its rows to be read on a thread of their
  // own when there are jobs.
  Expect_Same_Bytes({Generated("page", 2100, 2100), Generated("shape", 250, 750),
                     Generated("noise", 160, 160), Generated("noise", 97, 131),
                     Generated("checker", 90, 90)},
                    "generated");
}

// Labels: threaded
TEST(Trace_Pipeline, Without_Black_Pixels_Nothing_Is_Written) {
  for (const Split& p : With_Jobs(Parameters{})) {
    const Streamed s = Stream(pbm_art::Pbm({"....", "...."}), p);
    EXPECT_EQ(s.Text, "");
    EXPECT_EQ(s.Error, "");
  }
}

// Labels: threaded
TEST(Trace_Pipeline, A_Cut_Raster_Writes_The_Paths_Closed_Before_It) {
  // Every thread count writes the same: the header and each path that
  // closed before the raster ended, and no closing lines.
  std::vector<std::string> cut;
  for (const std::string& whole : Random_Bitmaps(60)) {
    const std::size_t raster = whole.find('\n', whole.find('\n') + 1) + 1;
    if (whole.size() - raster < 2) continue;
    cut.push_back(whole.substr(0, raster + (whole.size() - raster) / 2));
  }
  ASSERT_GT(cut.size(), 30u);
  int with_paths = 0;
  for (const std::string& input : cut) {
    const Streamed one = Stream(input, With_Jobs(Parameters{})[0]);
    EXPECT_EQ(one.Error, "IO.END_ERROR");
    EXPECT_EQ(one.Text.find("fill"), std::string::npos);
    if (!one.Text.empty()) with_paths += 1;
    for (const Split& p : With_Jobs(Parameters{})) {
      const Streamed s = Stream(input, p);
      EXPECT_EQ(s.Error, one.Error);
      EXPECT_EQ(s.Text, one.Text) << "jobs " << p.P.Jobs;
    }
  }
  EXPECT_GT(with_paths, 0);
}

// Labels: threaded long
TEST(Trace_Pipeline, A_Large_Cut_Raster_Read_Ahead_Stops_At_The_Same_Row) {
  // Rows read ahead: the error of the missing row is raised after exactly
  // the rows before it, as when reading row by row.
  // Short bars in staggered columns: paths close on every row.
  const std::string whole = pbm_art::Pbm(2048, 2048, [](int c, int r) {
    return c % 8 < 3 && (r + c * 7) % 16 < 10;
  });
  for (const std::size_t keep : {whole.size() / 3, whole.size() - 1, std::size_t{40}}) {
    const std::string cut = whole.substr(0, keep);
    const Streamed one = Stream(cut, With_Jobs(Parameters{})[0]);
    EXPECT_EQ(one.Error, "IO.END_ERROR");
    for (const Split& p : With_Jobs(Parameters{})) {
      const Streamed s = Stream(cut, p);
      EXPECT_EQ(s.Error, one.Error) << keep;
      // Compared whole, reported by size: a diff of megabytes helps no one.
      EXPECT_TRUE(s.Text == one.Text)
          << keep << " jobs " << p.P.Jobs << ": " << s.Text.size() << " bytes, not " << one.Text.size();
    }
    if (keep == whole.size() / 3) {
      EXPECT_NE(one.Text, "");
    }
  }
}

// An output that takes LIMIT bytes and refuses the rest, behind a buffer as
// the C library's: a full disk (0) or a pipe its reader closed early.
class Failing_Output final : public std::streambuf {
public:
  explicit Failing_Output(std::size_t limit) : limit_(limit) { setp(buffer_, buffer_ + sizeof buffer_); }
  const std::string& Taken() const { return taken_; }

protected:
  int overflow(int c) override {
    if (!Flush()) return traits_type::eof();
    if (c != traits_type::eof()) sputc(static_cast<char>(c));
    return traits_type::not_eof(c);
  }
  int sync() override { return Flush() ? 0 : -1; }

private:
  bool Flush() {
    const std::size_t size = static_cast<std::size_t>(pptr() - pbase());
    const std::size_t room = limit_ - taken_.size();
    taken_.append(pbase(), size < room ? size : room);
    setp(buffer_, buffer_ + sizeof buffer_);
    return size <= room;
  }
  char buffer_[4096];
  std::size_t limit_;
  std::string taken_;
};

// A disc of radius 9 at (LEFT, TOP): its last curve reaches about six pixels
// beyond its left side.
bool In_Disc(int c, int r, int left, int top) {
  return (c - left - 9) * (c - left - 9) + (r - top - 9) * (r - top - 9) <= 81;
}

// Many 2 x 2 squares, four pixels apart, right of column 30 and below row 22
// (above row BOTTOM), and a row of them at the top right.
bool In_Squares(int c, int r, int bottom) {
  const bool placed = (c >= 30 && r >= 22 && r < bottom) || (c >= 150 && r < 2);
  return placed && c % 4 < 2 && r % 4 < 2;
}

struct Failing_Run {
  const char* Name;
  std::string Pbm;
  Parameters Options;
  // Where standard output fails (never with Output_Works).
  std::size_t Output_Limit = Output_Works;
  static constexpr std::size_t Output_Works = ~std::size_t{0};
};

std::vector<Failing_Run> Failing_Runs() {
  std::vector<Failing_Run> runs;
  // The frame is written, the curves of the discs are not: the outline's
  // numbers pass 1e308 (the largest power of ten a double holds) beyond
  // about 203 pixels from the origin at the right edge.
  Parameters far;
  far.Staff_Height = glyphs::Units_Per_Staff_Height / (1e308 / 203.0);
  far.Center_X = 200;
  far.Center_Y = 100;
  // The squares at the top right close first, then the disc; with more
  // than one job, the paths after it must not be written, nor the second
  // disc's error raised instead.
  runs.push_back({"a path error before many paths", pbm_art::Pbm(200, 200, [](int c, int r) {
                    return In_Disc(c, r, 0, 0) || In_Disc(c, r, 0, 181) || In_Squares(c, r, 176);
                  }), far});
  // A 2 x 2 square closes first, in the same batch as the disc after it.
  Parameters disc;
  disc.Staff_Height = digits_strings::Real_Value(std::string(".").append(304, '0').append("5714"));
  disc.Center_X = 9.5;
  disc.Center_Y = 9.5;
  runs.push_back({"a path error after a path of its batch", pbm_art::Pbm(22, 19, [](int c, int r) {
                    return In_Disc(c, r, 0, 0) || (c >= 20 && r < 2);
                  }), disc});
  Parameters header;
  header.Staff_Height = 1e-306;
  runs.push_back({"a bounding box too large to write", pbm_art::Pbm({"##..", "....", "..##"}), header});
  // Curves that reach half a pixel beyond the far corner of random bitmaps.
  for (const std::string& random : Random_Bitmaps(40)) {
    const std::size_t newline = random.find('\n', 3);
    const int width = std::stoi(random.substr(3));
    const int height = std::stoi(random.substr(random.find(' ', 3) + 1, newline));
    Parameters p;
    p.Staff_Height = glyphs::Units_Per_Staff_Height / (1e308 / (std::max(width, height) + 0.5));
    runs.push_back({"random, curves beyond the largest number", random, p});
  }
  // A staff height so large that nothing is left at five decimals: the
  // outline vanishes, which is found once every path is written.
  for (const std::string& random : Random_Bitmaps(8)) {
    Parameters p;
    p.Staff_Height = 1e9;
    p.Center_X = 1.5;
    runs.push_back({"random, vanishing", random, p});
  }
  // Cut at every 97th byte; paths close on every few rows.
  const std::string many = pbm_art::Pbm(200, 200, [](int c, int r) { return In_Squares(c, r, 200); });
  for (std::size_t keep = 9; keep < many.size(); keep += 97) {
    runs.push_back({"a cut raster", many.substr(0, keep), Parameters{}});
  }
  // Output of about 140 kB.
  for (const std::size_t limit : {std::size_t{0}, std::size_t{30000}, std::size_t{100000}}) {
    runs.push_back({"an output that fails", many, Parameters{}, limit});
  }
  return runs;
}

// Labels: threaded long
TEST(Trace_Pipeline, A_Failing_Run_Ends_Alike_For_Every_Job_Count) {
  int paths_before_errors = 0;
  for (const Failing_Run& run : Failing_Runs()) {
    SCOPED_TRACE(run.Name);
    std::vector<Streamed> ends;
    for (const int jobs : {1, 2, 3, 16}) {
      Parameters p = run.Options;
      p.Jobs = jobs;
      // Strips of a few rows, read at their offsets and in order.
      p.Hand_Over.Strip_Pixels = 0;
      p.Hand_Over.Strip_Rows = jobs == 3 ? 5 : 2;
      p.Hand_Over.Most_In_Flight = jobs == 2 ? 1 : 3;
      const bool in_order = jobs == 3;
      if (run.Output_Limit == Failing_Run::Output_Works) {
        ends.push_back(Stream(run.Pbm, p, in_order));
      } else {
        Failing_Output buffer(run.Output_Limit);
        std::ostream out(&buffer);
        ends.push_back(Stream(run.Pbm, p, out, in_order));
        out.flush();
        ends.back().Text = buffer.Taken();
        EXPECT_TRUE(ends.back().Traced.Output_Failed) << "jobs " << jobs;
        EXPECT_EQ(ends.back().Text.size(), run.Output_Limit) << "jobs " << jobs;
      }
    }
    const Streamed& one = ends.front();
    if (run.Output_Limit == Failing_Run::Output_Works && one.Error.empty()) continue;
    EXPECT_EQ(one.Text.find("fill"), std::string::npos) << one.Error;
    if (!one.Error.empty() && !one.Text.empty()) paths_before_errors += 1;
    for (std::size_t i = 1; i < ends.size(); ++i) {
      EXPECT_EQ(ends[i].Error, one.Error) << i;
      EXPECT_EQ(ends[i].Message, one.Message) << i;
      EXPECT_EQ(ends[i].Traced.Paths, one.Traced.Paths) << i;
      EXPECT_EQ(ends[i].Traced.Output_Failed, one.Traced.Output_Failed) << i;
      // Compared whole, reported by size: a diff of kilobytes helps no one.
      EXPECT_TRUE(ends[i].Text == one.Text)
          << i << ": " << ends[i].Text.size() << " bytes, not " << one.Text.size();
    }
  }
  // Most failures come after some paths, where the job counts can differ.
  EXPECT_GT(paths_before_errors, 30);
}

TEST(Trace_Pipeline, A_Path_Error_Stops_At_That_Path) {
  const std::vector<Failing_Run> runs = Failing_Runs();
  // The disc is the 13th path to close, after the squares at the top right.
  const Streamed many = Stream(runs[0].Pbm, runs[0].Options);
  EXPECT_EQ(many.Error, "CHECKS.RANGE_ERROR");
  EXPECT_EQ(many.Message, "number too large to write");
  int movetos = 0;
  for (std::size_t at = many.Text.find(" moveto\n"); at != std::string::npos;
       at = many.Text.find(" moveto\n", at + 1)) {
    movetos += 1;
  }
  EXPECT_EQ(movetos, 12);
  // The header and the square, kept as its pixel outline: 4416 bytes.
  const Streamed disc = Stream(runs[1].Pbm, runs[1].Options);
  EXPECT_EQ(disc.Error, "CHECKS.RANGE_ERROR");
  EXPECT_EQ(disc.Text.size(), 4416u);
  // The bounding box fails before anything is written.
  const Streamed header = Stream(runs[2].Pbm, runs[2].Options);
  EXPECT_EQ(header.Error, "CHECKS.RANGE_ERROR");
  EXPECT_EQ(header.Text, "");
}

TEST(Trace_Pipeline, A_Disc_In_The_Default_Mode) {
  // Every tolerance of the curve passes shows in a round shape; this disc of
  // radius 9 merges its last pair at the last one.
  Parameters p;
  p.Staff_Height = 40;
  p.Center_X = 9.5;
  p.Center_Y = 9.5;
  const std::string disc =
      pbm_art::Pbm(19, 19, [](int c, int r) { return (c - 9) * (c - 9) + (r - 9) * (r - 9) <= 81; });
  EXPECT_EQ(Stream(disc, p).Text,
            "%!PS-Adobe-2.0 EPSF-2.0\n"
            "%%BoundingBox: -95 -95 95 95\n"
            "%%EndComments\n"
            "-54.99999 70 moveto\n"
            "-42.87032 89.29018 -14.59969 80.65853 0 95 curveto\n"
            "22.88714 81.57296 56.50588 83.30889 70 55 curveto\n"
            "89.29018 42.87032 80.65853 14.59969 95 0 curveto\n"
            "81.57296 -22.88714 83.30889 -56.50588 55 -69.99999 curveto\n"
            "-16.87901 -147.22432 -156.29471 .00739 -54.99999 70 curveto\n"
            "0 0 0 setrgbcolor\n"
            "fill\n");
}

// Labels: threaded
TEST(Trace_Pipeline, An_Outline_Without_Area_At_Five_Decimals_Is_An_Error) {
  // A pixel at 100000000 pixels per staff height is 0.000004 units wide.
  Parameters p;
  p.Staff_Height = 1e8;
  p.Center_X = 0.5;
  p.Center_Y = 0.5;
  for (const Split& q : With_Jobs(p)) {
    const Streamed pixel = Stream(pbm_art::Pbm({"#"}), q);
    EXPECT_EQ(pixel.Error, "CHECKS.RANGE_ERROR");
    EXPECT_EQ(pixel.Message, "staff height too large for the bitmap: no area is left at five decimals");
    EXPECT_EQ(pixel.Text.find("fill"), std::string::npos);
  }
  // One path with an area is enough: the dot vanishes, the block of 150 x 4
  // pixels does not.
  std::vector<std::string> art(6, std::string(200, '.'));
  art[0][0] = '#';
  for (int r = 2; r < 6; ++r) art[r].replace(50, 150, std::string(150, '#'));
  const Streamed some = Stream(pbm_art::Pbm(art), p);
  EXPECT_EQ(some.Error, "");
  EXPECT_EQ(some.Text, Whole_Glyph(pbm_art::Pbm(art), p));
  EXPECT_NE(some.Text.find("-0 -0 lineto\n-0 0 lineto\n"), std::string::npos) << some.Text;
  // Coordinates near 1e308, whose products would overflow, span an area.
  Parameters huge;
  huge.Staff_Height = glyphs::Units_Per_Staff_Height / (1e308 / 5.5);
  const std::string blob = pbm_art::Pbm({".....", "#####", ".####", "..##."});
  const Streamed large = Stream(blob, huge);
  EXPECT_EQ(large.Error, "");
  EXPECT_EQ(large.Text, Whole_Glyph(blob, huge));
}

// The program itself: the job count on the command line.
// Labels: threaded
TEST(Trace_Pipeline, Job_Counts_On_The_Command_Line) {
  const std::string pbm = Generated("shape", 100, 300);
  const auto reference = run_program::Run_Program(INKTRACE_PATH, {"-q", "100", "0", "0"}, pbm);
  ASSERT_EQ(reference.Status, 0);
  for (const std::vector<std::string>& jobs :
       std::vector<std::vector<std::string>>{{"--jobs=1"}, {"-j", "2"}, {"--jobs=16"}, {"-j", "1024"}}) {
    std::vector<std::string> args = {"-q"};
    args.insert(args.end(), jobs.begin(), jobs.end());
    args.insert(args.end(), {"100", "0", "0"});
    const auto run = run_program::Run_Program(INKTRACE_PATH, args, pbm);
    EXPECT_EQ(run.Status, 0) << jobs[0];
    EXPECT_EQ(run.Out, reference.Out) << jobs[0];
  }
  for (const char* bad : {"--jobs=0", "--jobs=", "--jobs=1025", "--jobs=2x", "--jobs=-1"}) {
    const auto run = run_program::Run_Program(INKTRACE_PATH, {bad, "100", "0", "0"}, pbm);
    EXPECT_EQ(run.Status, 1) << bad;
    EXPECT_EQ(run.Out, "") << bad;
    EXPECT_EQ(run.Err, "inktrace: Jobs must be a whole number from 1 to 1024.\n") << bad;
  }
}

// The program's standard output, standard error and exit status, where the
// run fails after some paths: in a path, and on an output that fails after
// many buffers (a full disk, a pipe its reader closed).
// Labels: threaded
TEST(Trace_Pipeline, Failing_Runs_Of_The_Program_End_Alike_For_Every_Job_Count) {
  const Failing_Run disc = Failing_Runs()[1];
  const std::string noise = Generated("noise", 600, 600);
  const std::string bash = run_program::Find_Program("bash");
  struct Case {
    const char* Name;
    std::vector<std::string> Args;
    const std::string& Input;
    std::string Stdout_Path;
    bool Pipe = false;
  } cases[] = {
      {"a path error", {"-q", std::string(".").append(304, '0').append("5714"), "9.5", "9.5"},
       disc.Pbm, ""},
      {"a full disk", {"100", "0", "0"}, noise, "/dev/full"},
      {"a full disk, quiet", {"-q", "100", "0", "0"}, noise, "/dev/full"},
      {"a pipe closed early", {"-q", "100", "0", "0"}, noise, "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    if (c.Pipe && bash.empty()) continue;
    std::vector<run_program::Run_Result> runs;
    for (const char* jobs : {"--jobs=1", "--jobs=2", "--jobs=3", "--jobs=16"}) {
      std::vector<std::string> args = {jobs};
      args.insert(args.end(), c.Args.begin(), c.Args.end());
      if (c.Pipe) {
        // Writes to the closed pipe fail instead of ending the program.
        args.insert(args.begin(), {"-c", "trap '' PIPE; \"$0\" \"$@\" | head -c 4000 > /dev/null; "
                                         "exit ${PIPESTATUS[0]}", INKTRACE_PATH});
        runs.push_back(run_program::Run_Program(bash, args, c.Input));
      } else {
        runs.push_back(run_program::Run_Program(INKTRACE_PATH, args, c.Input, c.Stdout_Path));
      }
    }
    EXPECT_EQ(runs[0].Status, 1);
    for (const auto& run : runs) {
      EXPECT_EQ(run.Status, runs[0].Status);
      EXPECT_EQ(run.Err, runs[0].Err);
      EXPECT_TRUE(run.Out == runs[0].Out) << run.Out.size() << " bytes, not " << runs[0].Out.size();
    }
    if (c.Stdout_Path.empty() && !c.Pipe) {
      EXPECT_EQ(runs[0].Out.size(), 4416u);
      EXPECT_EQ(runs[0].Err, "\nraised CHECKS.RANGE_ERROR : number too large to write\n");
    } else {
      const std::string failed = "inktrace: Error writing standard output.\n";
      ASSERT_GE(runs[0].Err.size(), failed.size());
      EXPECT_EQ(runs[0].Err.substr(runs[0].Err.size() - failed.size()), failed);
      if (c.Args[0] == "-q") {
        EXPECT_EQ(runs[0].Err, failed);
      }
      EXPECT_EQ(runs[0].Err.find("no black pixels"), std::string::npos);
    }
  }
}

}  // namespace
