// The banded renderer against the rasterizer as it was before: for every
// job count and for bands and passes of any size, the same bytes as the
// whole picture rendered at once, on the straight and curved outlines the
// tests use, the example font's glyphs, the fuzz corpus and the benchmark
// pages; and sub-row numbers past 2^31.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "eps/eps.hpp"
#include "front/errors.hpp"
#include "outline/cubics.hpp"
#include "outline/straights.hpp"
#include "outline/transforms.hpp"
#include "render/heaps.hpp"
#include "render/pgm.hpp"
#include "render/render_glyphs.hpp"
#include "render/render_pipeline.hpp"
#include "support/pbm_art.hpp"
#include "support/required_tools.hpp"
#include "support/run_program.hpp"
#include "support/sanitizers.hpp"
#include "text/digits_strings.hpp"
#include "text/memory_streams.hpp"
#include "text/number_strings.hpp"
#include "text/parsers.hpp"

// The rasterizer before the bands from the top, kept as it was: the whole
// picture at once, its sub-rows collected from the bottom up in bands whose
// heaps fit a budget, each band by one more walk over the outline.
namespace whole_picture {

using glyph_images::Glyph_Image_Record;
using real_numbers::Real;
using render_glyphs::Picture_Layout;
using vectors::Vector;

[[noreturn]] void Fail(const std::string& message) { throw errors::Range_Error(message); }

std::string Count_Text(Real v) {
  if (v > -9.0e18 && v < 9.0e18) {
    return number_strings::Integer_Image(static_cast<std::int64_t>(v));
  }
  return v < 0 ? "below -9e18" : "above 9e18";
}

// The sub-row heaps of one band, released however the rendering ends.
class Heap_Table {
public:
  Heap_Table() = default;
  ~Heap_Table() { Clear(); }
  Heap_Table(const Heap_Table&) = delete;
  Heap_Table& operator=(const Heap_Table&) = delete;
  // ROWS empty heaps.
  void Reset(std::int64_t rows) {
    Clear();
    heaps_.assign(static_cast<std::size_t>(rows), nullptr);
  }
  // Row K of the band, 0-based.
  heaps::Heap& operator[](std::int64_t k) { return heaps_[static_cast<std::size_t>(k)]; }

private:
  void Clear() {
    for (heaps::Heap& h : heaps_) {
      heaps::Free(h);
      h = nullptr;
    }
  }
  std::vector<heaps::Heap> heaps_;
};

// Storage of a heap block of CAPACITY crossings.
std::int64_t Block_Bytes(std::int32_t capacity) {
  return static_cast<std::int64_t>(sizeof(heaps::Heap_Record)) +
         std::int64_t{capacity} * static_cast<std::int64_t>(sizeof(heaps::Crossing));
}

constexpr std::int64_t Handle_Bytes = sizeof(heaps::Heap);

// Pieces per cubic: enough for 1/16 pixel by the bound on the second
// differences of the control points, and no more than this many.
constexpr Real Tolerance = 1.0 / 16.0;
constexpr std::int32_t Maximum_Pieces = 1 << 16;

class Renderer {
public:
  Renderer(const Picture_Layout& layout, std::int32_t a, std::int64_t budget)
      : w_(layout.Width),
        a_(a),
        n_(std::int64_t{layout.Height} * a),
        sx_(layout.Scale_X),
        x0_(layout.Origin_Column),
        sub_scale_(static_cast<Real>(a) * layout.Scale_Y),
        sub_offset_(layout.Origin_Row * static_cast<Real>(a)),
        shift_(-(static_cast<Real>(a) - 1.0) / 2.0),
        budget_(budget),
        // The handles take at most a quarter of the budget.
        most_band_rows_(std::max<std::int64_t>(1, budget / (4 * Handle_Bytes))),
        band_rows_(most_band_rows_),
        partial_(static_cast<std::size_t>(w_) + 2, 0),
        runs_(static_cast<std::size_t>(w_) + 2, 0),
        divide_shift_(Divide_Shift(a)) {}

  void Draw(glyphs::Glyph g, glyph_images::Glyph_Image_Record& image);

private:
  void Collect_Crossings(glyphs::Glyph g);
  void Accumulate_Rows(glyph_images::Glyph_Image_Record& image);
  void Edge(Vector p, Vector q);
  void Add(std::int64_t j, heaps::Crossing e);
  void Split_Band(std::int64_t more);
  void Cubic_Edges(Vector from, const cubics::Cubic_Record& cubic);
  void Settle(std::int32_t c);
  std::int32_t Start_Black(Real x, std::int32_t c);
  std::int32_t End_Black(Real x, std::int32_t c);

  const std::int32_t w_, a_;
  const std::int64_t n_;
  const Real sx_, x0_, sub_scale_, sub_offset_, shift_;
  // The crossings are collected and swept for one band of sub-rows at a
  // time, band_first_ .. band_last_, with heaps_ (row j at j - band_first_)
  // and their blocks taking used_ bytes, kept within budget_ unless a single
  // sub-row needs more. Each sub-row's heap gets the same crossings in the
  // same order wherever the bands fall, so the picture does not depend on them.
  const std::int64_t budget_;
  const std::int64_t most_band_rows_;
  std::int64_t band_rows_;
  std::int64_t band_first_ = 1;
  std::int64_t band_last_ = 0;
  std::int64_t used_ = 0;
  // On the first band every crossing of the outline is worked out, so that
  // an outline that cannot be drawn fails before any row is swept.
  bool first_band_ = true;
  Heap_Table heaps_;
  // Row_Sums kept as black shares, in units of 1/255: partial_ holds the
  // settled pixels, runs_ the wholly black stretches as differences (+255 at
  // the first pixel, -255 after the last), so that white pixels cost nothing.
  // The white share of a pixel is then 255 x A minus its black share.
  std::vector<std::int32_t> partial_;
  std::vector<std::int32_t> runs_;
  // The columns where partial_ or runs_ may be non-zero in the current pixel
  // row; between them the black share is constant, so a row is stored in
  // stretches and only these entries need clearing.
  std::vector<std::int32_t> events_;
  Real carry_ = 0.0;
  Real span_start_ = 0.0;
  // log2 of A when A is a power of two, else -1: white sums are never
  // negative, so the shift divides them exactly as '/'.
  const int divide_shift_;

  static int Divide_Shift(std::int32_t a) {
    if ((a & (a - 1)) != 0) return -1;
    int shift = 0;
    while ((std::int32_t{1} << shift) < a) shift += 1;
    return shift;
  }

  void Store_Row(std::uint8_t* row);
};

void Renderer::Draw(glyphs::Glyph g, glyph_images::Glyph_Image_Record& image) {
  while (band_first_ <= n_) {
    band_last_ = band_first_ + std::min(band_rows_, n_ - band_first_ + 1) - 1;
    heaps_.Reset(band_last_ - band_first_ + 1);
    used_ = (band_last_ - band_first_ + 1) * Handle_Bytes;
    Collect_Crossings(g);
    first_band_ = false;
    Accumulate_Rows(image);
    // The band as it ended, split or not, guides the next one's size.
    band_rows_ = std::min(most_band_rows_, 2 * (band_last_ - band_first_ + 1));
    band_first_ = band_last_ + 1;
  }
}

void Renderer::Collect_Crossings(glyphs::Glyph g) {
  glyphs::Path_List paths = glyphs::Paths(g);
  if (lists::Is_Empty(paths)) return;
  for (auto node = lists::First_Node(paths); node != nullptr; node = lists::Next_Node(node)) {
    glyphs::Path path = lists::Element_Of(node);
    if (lists::Is_Empty(path)) continue;
    Vector p = lists::Last_Element(path)->End_Point;
    for (auto s = lists::First_Node(path); s != nullptr; s = lists::Next_Node(s)) {
      const lines::Segment segment = lists::Element_Of(s);
      if (segment->Is_Cubic()) {
        Cubic_Edges(p, static_cast<const cubics::Cubic_Record&>(*segment));
      } else {
        Edge(p, segment->End_Point);
      }
      p = segment->End_Point;
    }
  }
}

void Renderer::Cubic_Edges(Vector from, const cubics::Cubic_Record& cubic) {
  // Uniform pieces stay within (3/4) M / n^2 of the curve, M the largest
  // second difference of the control points in pixels.
  const Real sy = sub_scale_ / static_cast<Real>(a_);
  const Vector d1 = (from - cubic.Control_1 * 2.0) + cubic.Control_2;
  const Vector d2 = (cubic.Control_1 - cubic.Control_2 * 2.0) + cubic.End_Point;
  const Real m = std::max(vectors::Length(Vector{d1.X * sx_, d1.Y * sy}),
                          vectors::Length(Vector{d2.X * sx_, d2.Y * sy}));
  const Real bound = std::sqrt(0.75 * m / Tolerance);
  if (std::isnan(bound)) Fail("outline coordinate is not a number");
  std::int32_t pieces = Maximum_Pieces;
  if (bound < Maximum_Pieces) pieces = std::max(1, real_numbers::Ceiling(bound));
  Vector p = from;
  for (std::int32_t i = 1; i < pieces; ++i) {
    const Vector q = cubic.Point(from, static_cast<Real>(i) / static_cast<Real>(pieces));
    Edge(p, q);
    p = q;
  }
  Edge(p, cubic.End_Point);
}

void Renderer::Edge(Vector p, Vector q) {
  if (p.Y == q.Y) return;
  const bool up = p.Y < q.Y;
  const Real lo = up ? p.Y : q.Y;
  const Real hi = up ? q.Y : p.Y;
  const Real s_lo = (sub_offset_ + lo * sub_scale_) + shift_;
  const Real s_hi = (sub_offset_ + hi * sub_scale_) + shift_;
  if (std::isnan(s_lo) || std::isnan(s_hi)) Fail("outline coordinate is not a number");
  // The sub-rows j with S(lo) < j <= S(hi); checked as Reals, so that an
  // outline far outside the frame fails with the message that says so.
  const Real first_r = std::floor(s_lo) + 1.0;
  const Real last_r = std::floor(s_hi);
  if (first_r > last_r) return;
  if (first_r < 1.0) {
    Fail("outline reaches below its frame (sub-row " + Count_Text(first_r) + " of 1 .. " +
         number_strings::Integer_Image(n_) + ")");
  }
  if (last_r > static_cast<Real>(n_)) {
    Fail("outline reaches above its frame (sub-row " + Count_Text(last_r) + " of 1 .. " +
         number_strings::Integer_Image(n_) + ")");
  }
  // Within 1 .. n_, so exact as 64-bit integers.
  const auto first = static_cast<std::int64_t>(first_r);
  const auto last = static_cast<std::int64_t>(last_r);
  if (p.X == q.X) {
    const Real x = p.X * sx_ + x0_;
    if (std::isnan(x)) Fail("outline coordinate is not a number");
    // band_last_ may move down while the crossings go in.
    for (std::int64_t j = std::max(first, band_first_); j <= std::min(last, band_last_); ++j) {
      Add(j, {x, up});
    }
    return;
  }
  const Real m = (p.Y - q.Y) / (p.X - q.X);
  for (std::int64_t j = std::max(first, band_first_); j <= last; ++j) {
    // On the first band, the crossings above it only for the check.
    if (!first_band_ && j > band_last_) break;
    const Real y_j = ((static_cast<Real>(j) - sub_offset_) - shift_) / sub_scale_;
    const Real x = (p.X + (y_j - p.Y) / m) * sx_ + x0_;
    if (std::isnan(x)) Fail("outline coordinate is not a number");
    if (j >= band_first_ && j <= band_last_) Add(j, {x, up});
  }
}

// The budget counts the room of the heaps' blocks, not the crossings alone:
// a heap is a block of at least 8 crossings, so a thin outline across many
// sub-rows needs far more storage than its crossings. Checked before a block
// is made or grown.
void Renderer::Add(std::int64_t j, heaps::Crossing e) {
  heaps::Heap& heap = heaps_[j - band_first_];
  if (heap == nullptr || heap->Count == heap->Size) {
    // A full block is replaced by one twice its size.
    const std::int64_t more =
        heap == nullptr ? Block_Bytes(8) : Block_Bytes(heap->Size) - Block_Bytes(0);
    if (used_ + more > budget_) {
      Split_Band(more);
      if (j > band_last_) return;
    }
    used_ += more;
  }
  heap = heaps::Insert(heap, e);
}

// The upper half of the band is dropped, to be collected again with a later
// band, until MORE bytes fit the budget or one sub-row is left.
void Renderer::Split_Band(std::int64_t more) {
  while (used_ + more > budget_ && band_last_ > band_first_) {
    const std::int64_t keep = band_first_ + (band_last_ - band_first_) / 2;
    for (std::int64_t j = keep + 1; j <= band_last_; ++j) {
      heaps::Heap& heap = heaps_[j - band_first_];
      if (heap != nullptr) {
        used_ -= Block_Bytes(heap->Size);
        heaps::Free(heap);
        heap = nullptr;
      }
    }
    band_last_ = keep;
  }
}

// Pixel C ends at or before the current event: its white share is settled.
void Renderer::Settle(std::int32_t c) {
  const std::int32_t white = real_numbers::Nearest((1.0 - carry_) * 255.0);
  if (white < 0) {
    Fail("outline reaches left of its frame (column " + number_strings::Integer_Image(c) +
         " is more than wholly black on a sub-row)");
  }
  if (white < 255) {
    partial_[static_cast<std::size_t>(c)] += 255 - white;
    events_.push_back(c);
  }
  carry_ = 0.0;
}

std::int32_t Renderer::Start_Black(Real x, std::int32_t c) {
  // For a whole c, c <= floor(x - 0.5) exactly when c <= x - 0.5.
  const Real last_white = x - 0.5;
  if (c <= w_ && c <= last_white) {
    Settle(c);
    c += 1;
    // The wholly white pixels up to floor(x - 0.5) add nothing.
    if (c <= w_ && c <= last_white) {
      c = last_white >= w_ ? w_ + 1 : real_numbers::Floor(last_white) + 1;
    }
  }
  span_start_ = x;
  return c;
}

std::int32_t Renderer::End_Black(Real x, std::int32_t c) {
  if (x <= c + 0.5) {
    carry_ = (carry_ + x) - span_start_;
    return c;
  }
  carry_ = (carry_ + (c + 0.5)) - span_start_;
  const Real last_black = x - 0.5;
  if (c <= w_ && c <= last_black) {
    Settle(c);
    c += 1;
  }
  if (c <= w_ && c <= last_black) {
    const std::int32_t end = last_black >= w_ ? w_ + 1 : real_numbers::Floor(last_black) + 1;
    runs_[static_cast<std::size_t>(c)] += 255;
    runs_[static_cast<std::size_t>(end)] -= 255;
    events_.push_back(c);
    events_.push_back(end);
    c = end;
  }
  span_start_ = c - 0.5;
  carry_ = (carry_ + x) - span_start_;
  return c;
}

// The gray levels of one pixel row: the mean white share of its sub-rows,
// truncated.
void Renderer::Store_Row(std::uint8_t* row) {
  const std::int32_t full = 255 * a_;
  const std::int32_t a = a_;
  const int shift = divide_shift_;
  const auto level = [a, shift](std::int32_t white) {
    return static_cast<std::uint8_t>(shift >= 0 ? white >> shift : white / a);
  };
  std::sort(events_.begin(), events_.end());
  events_.erase(std::unique(events_.begin(), events_.end()), events_.end());
  std::int32_t run = 0;
  std::int32_t next = 1;  // the first column not yet stored
  for (const std::int32_t e : events_) {
    if (e > w_) break;
    std::fill(row + (next - 1), row + (e - 1), level(full - run));
    const std::size_t k = static_cast<std::size_t>(e);
    run += runs_[k];
    row[e - 1] = level(full - (partial_[k] + run));
    next = e + 1;
  }
  std::fill(row + (next - 1), row + w_, level(full - run));
  for (const std::int32_t e : events_) {
    partial_[static_cast<std::size_t>(e)] = 0;
    runs_[static_cast<std::size_t>(e)] = 0;
  }
  events_.clear();
}

void Renderer::Accumulate_Rows(glyph_images::Glyph_Image_Record& image) {
  for (std::int64_t j = band_first_; j <= band_last_; ++j) {
    heaps::Heap& heap = heaps_[j - band_first_];
    // A sub-row without crossings is white and leaves nothing to settle.
    if (heap == nullptr) {
      if (j % a_ == 0) Store_Row(image.Row(static_cast<std::int32_t>(j / a_)));
      continue;
    }
    std::int32_t winding = 0;
    std::int32_t c = 1;
    carry_ = 0.0;
    while (heaps::Length(heap) > 0) {
      const heaps::Crossing e = heaps::Remove_First(heap);
      if (e.White_To_Black) {
        // A heap holds at most 2^30 crossings, so the winding cannot overflow.
        winding += 1;
        if (winding == 1) c = Start_Black(e.X, c);
      } else {
        if (winding == 1) c = End_Black(e.X, c);
        winding -= 1;
      }
      if (c > w_) break;
    }
    heaps::Free(heap);
    heap = nullptr;
    if (c <= w_) c = Start_Black(static_cast<Real>(w_) + 2.0, c);
    if (j % a_ == 0) Store_Row(image.Row(static_cast<std::int32_t>(j / a_)));
  }
}


// The picture of G as PGM bytes, in the layout of today's inkrender.
std::string Render(glyphs::Glyph g, Real staff_height, std::int32_t oversampling = 4,
                   std::int64_t budget = std::int64_t{1} << 28) {
  const Picture_Layout layout =
      render_glyphs::Layout(glyphs::Frame(g), staff_height, 1.0, oversampling,
                            digits_strings::Image_Precision * render_pipeline::Units_Factor);
  glyph_images::Glyph_Image_Record image(layout.Width, layout.Height);
  Renderer renderer(layout, oversampling, budget);
  renderer.Draw(g, image);
  memory_streams::Memory_Stream out;
  pgm::Write_PGM(out, image);
  return out.Output();
}

}  // namespace whole_picture

namespace {

using real_numbers::Real;
using render_glyphs::Work_Split;
using run_program::Run_Program;

constexpr bool Sanitized = sanitizers::Any;

// Standard error collected and dropped while it lives: the reader echoes.
class Quiet_Error {
public:
  Quiet_Error() : old_(std::cerr.rdbuf(text_.rdbuf())) {}
  ~Quiet_Error() { std::cerr.rdbuf(old_); }
  Quiet_Error(const Quiet_Error&) = delete;
  Quiet_Error& operator=(const Quiet_Error&) = delete;

private:
  std::ostringstream text_;
  std::streambuf* old_;
};

// Keeps a checksum and the count of the bytes written, not the bytes, for
// pictures of gigabytes: the bytes are taken eight at a time, whatever the
// pieces they are written in.
class Digest_Stream final : public pipes::Byte_Stream {
public:
  std::size_t Read(std::uint8_t*, std::size_t) override { return 0; }
  void Write(const std::uint8_t* buffer, std::size_t size) override {
    for (std::size_t i = 0; i < size; ++i) {
      word_ = (word_ << 8) | buffer[i];
      if (++bytes_ % 8 == 0) Mix();
    }
  }
  std::string Digest() {
    Mix();
    return number_strings::Integer_Image(static_cast<std::int64_t>(bytes_)) + " bytes, " +
           number_strings::Integer_Image(static_cast<std::int64_t>(hash_ >> 1));
  }

private:
  void Mix() {
    hash_ = (hash_ ^ word_) * 0x9e3779b97f4a7c15u;
    hash_ ^= hash_ >> 29;
    word_ = 0;
  }
  std::uint64_t word_ = 0;
  std::uint64_t hash_ = 0xcbf29ce484222325u;
  std::uint64_t bytes_ = 0;
};

// The picture of EPS through the pipeline with SPLIT, into OUT.
void Through_Pipeline(const std::string& eps, Real staff_height, const Work_Split& split,
                      pipes::Byte_Stream& out) {
  const Quiet_Error quiet;
  memory_streams::Memory_Stream input(eps);
  const parsers::Owned_Parser parser(parsers::Open_Stream(input));
  render_pipeline::Parameters parameters;
  parameters.Staff_Height = staff_height;
  parameters.Split = split;
  render_pipeline::Render_EPS(parser.get(), out, parameters);
}

std::string Pipeline(const std::string& eps, Real staff_height, const Work_Split& split) {
  memory_streams::Memory_Stream out;
  Through_Pipeline(eps, staff_height, split, out);
  return out.Output();
}

// The same picture the way it was made before: the reader's glyph, scaled
// to rasterizer units, rendered whole.
std::string Reference(const std::string& eps, Real staff_height) {
  const Quiet_Error quiet;
  memory_streams::Memory_Stream input(eps);
  const parsers::Owned_Parser parser(parsers::Open_Stream(input));
  const glyphs::Glyph g = eps::Read_Glyph(parser.get());
  transforms::Scale(g, render_pipeline::Units_Factor);
  return whole_picture::Render(g, staff_height);
}

// The job counts the renderer must agree for, with the thresholds that keep
// small pictures on one thread, and with threads whatever the size in bands
// of one row (of 97 rows for a picture of more than 10000, and none such for
// one of more than 100000, where small bands would only cost time); and
// passes of one sub-row.
std::vector<std::pair<std::string, Work_Split>> Splits(std::int64_t rows) {
  const std::int64_t band_rows = rows > 10000 ? 97 : 1;
  std::vector<std::pair<std::string, Work_Split>> splits;
  for (const int jobs : {1, 2, 3, 16}) {
    Work_Split split;
    split.Jobs = jobs;
    splits.emplace_back("jobs " + std::to_string(jobs), split);
    if (rows > 100000) continue;
    split.Most_Band_Rows = band_rows;
    split.Threaded_Crossings = 0;
    split.Threaded_Pixels = 0;
    splits.emplace_back("jobs " + std::to_string(jobs) + ", bands of " +
                            std::to_string(band_rows) + " rows",
                        split);
  }
  if (rows > 100000) return splits;
  Work_Split passes;
  passes.Jobs = 3;
  passes.Working_Budget = 0;
  passes.Threaded_Crossings = 0;
  splits.emplace_back("jobs 3, passes of a sub-row", passes);
  return splits;
}

// The height of the picture in a PGM's header.
std::int64_t Rows_Of(const std::string& pgm) {
  std::istringstream header(pgm.substr(0, 64));
  std::string magic;
  std::int64_t width = 0, height = 0;
  header >> magic >> width >> height;
  return height;
}

// Whether EPS is one fill block painted by positive winding, all the
// renderer before fill blocks and the sign of the area knew.
bool One_Positive_Block(const std::string& eps) {
  const Quiet_Error quiet;
  memory_streams::Memory_Stream input(eps);
  const parsers::Owned_Parser parser(parsers::Open_Stream(input));
  const packed_outlines::Packed_Outline o = eps::Read_Outline(parser.get());
  return o.Blocks.size() == 1 && o.Blocks[0].Rule == packed_outlines::Fill_Rule::Positive_Winding;
}

void Expect_Same_Bytes(const std::string& name, const std::string& eps, Real staff_height) {
  if (!One_Positive_Block(eps)) return;
  const std::string expected = Reference(eps, staff_height);
  // Under the sanitizers a picture of millions of rows takes minutes.
  if (Sanitized && Rows_Of(expected) > 100000) return;
  for (const auto& [split_name, split] : Splits(Rows_Of(expected))) {
    EXPECT_TRUE(Pipeline(eps, staff_height, split) == expected)
        << name << " at " << staff_height << ", " << split_name;
  }
}

std::string Traced(const std::string& pbm, const std::vector<std::string>& args) {
  const auto run = Run_Program(INKTRACE_PATH, args, pbm);
  EXPECT_EQ(run.Status, 0) << run.Err;
  return run.Out;
}

struct Drawing {
  const char* Name;
  std::string Pbm;
};

// The bitmaps the program tests trace and render back.
std::vector<Drawing> Drawings() {
  return {
      {"disc", pbm_art::Pbm(41, 37, [](int c, int r) { return std::hypot(c - 20, r - 18) < 15; })},
      {"ring", pbm_art::Pbm(50, 50,
                            [](int c, int r) {
                              const double d = std::hypot(c + 0.5 - 25, r + 0.5 - 25);
                              return d < 22 && d > 12;
                            })},
      {"slanted bar and pixels",
       pbm_art::Pbm(30, 20,
                    [](int c, int r) {
                      return std::abs(c - 10 - r / 2) < 3 || (c == 28 && r == 1) ||
                             (c == 0 && r == 19);
                    })},
      {"checks", pbm_art::Pbm(9, 7, [](int c, int r) { return (c + r) % 2 == 0; })},
      {"ellipse with two holes", pbm_art::Pbm(140, 70,
                                              [](int c, int r) {
                                                const double x = (c - 70) / 65.0;
                                                const double y = (r - 35) / 30.0;
                                                const bool hole = std::hypot(c - 45, r - 35) < 12 ||
                                                                  std::hypot(c - 95, r - 35) < 12;
                                                return x * x + y * y < 1 && !hole;
                                              })},
  };
}

// A circle of four cubics, as the program tests draw one.
std::string Circle_Eps(double r) {
  const double k = 0.5522847498 * r;
  auto n = [](double v) {
    std::string text = std::to_string(v);
    return text;
  };
  return "%%BoundingBox: " + n(-r) + " " + n(-r) + " " + n(r) + " " + n(r) + "\n" + n(r) +
         " 0 moveto\n" + n(r) + " " + n(-k) + " " + n(k) + " " + n(-r) + " 0 " + n(-r) +
         " curveto\n" + n(-k) + " " + n(-r) + " " + n(-r) + " " + n(-k) + " " + n(-r) +
         " 0 curveto\n" + n(-r) + " " + n(k) + " " + n(-k) + " " + n(r) + " 0 " + n(r) +
         " curveto\n" + n(k) + " " + n(r) + " " + n(r) + " " + n(k) + " " + n(r) +
         " 0 curveto\nfill\n";
}

// Labels: threaded long
TEST(Render_Bands, The_Bytes_Of_The_Whole_Picture_On_The_Test_Outlines) {
  for (const Drawing& d : Drawings()) {
    for (const char* traced_at : {"40", "400"}) {
      for (const std::vector<std::string>& options :
           {std::vector<std::string>{"-p"}, {"-s"}, {}, {"-d"}}) {
        for (const char* centre : {"10.5", "7"}) {
          std::vector<std::string> args = {"-q"};
          args.insert(args.end(), options.begin(), options.end());
          args.insert(args.end(), {traced_at, centre, centre});
          const std::string eps = Traced(d.Pbm, args);
          const Real h = std::stod(traced_at);
          for (const Real staff : {h, 4 * h, h / 3}) Expect_Same_Bytes(d.Name, eps, staff);
        }
      }
    }
    // Traced turned, rendered upright.
    Expect_Same_Bytes(d.Name, Traced(d.Pbm, {"-q", "-40", "10.5", "10.5"}), 40);
  }
  for (const double r : {2.0, 20.0, 100.0, 300.0}) {
    for (const Real staff : {4.0, 40.0, 200.0}) Expect_Same_Bytes("circle", Circle_Eps(r), staff);
  }
}

// Labels: threaded long
TEST(Render_Bands, The_Bytes_Of_The_Whole_Picture_On_The_Fuzz_Corpus) {
  std::vector<std::filesystem::path> files;
  for (const char* folder : {"/fuzz/corpus/render", "/tests/fixtures/findings/render"}) {
    for (const auto& entry : std::filesystem::directory_iterator(SOURCE_DIR + std::string(folder))) {
      files.push_back(entry.path());
    }
  }
  std::sort(files.begin(), files.end());
  ASSERT_FALSE(files.empty());
  for (const auto& file : files) {
    const std::string eps = run_program::Read_File(file.string());
    // Inputs the reader refuses stay refused, by both.
    std::int64_t rows = 0;
    try {
      rows = Rows_Of(Reference(eps, 4));
    } catch (const errors::Error&) {
      EXPECT_THROW(Pipeline(eps, 40, {}), errors::Error) << file;
      continue;
    }
    // The outline of four million rows at 40 once is enough, and too much
    // under the sanitizers.
    if (Sanitized && rows > 10000) continue;
    Expect_Same_Bytes(file.filename().string(), eps, 40);
    if (rows < 10000) Expect_Same_Bytes(file.filename().string(), eps, 100);
  }
}

struct Glyph_Files {
  std::string Name;
  Real Staff;
  std::string Pbm;
  std::string Eps;
};

// Glyphs of the example font of every kind (the first eight are those the
// benchmarks' sheets began with): drawing all of them at every height would
// take the drawer minutes.
bool Drawn_Here(const std::string& name) {
  static const std::set<std::string> names = {
      "noteheadBlack", "noteheadHalf",   "restHalf",  "restQuarter",  "accidentalSharp",
      "accidentalFlat", "gClef",         "clefCurl",  "fClef",        "timeSig3",
      "timeSigCommon",  "flag16thUp",    "rest16th",  "fermataAbove", "segno"};
  return names.count(name) != 0;
}

// Example font glyphs at the staff heights of the benchmarks' sheets, traced
// as the font workflow traces them (centres from its table).
std::vector<Glyph_Files> Example_Glyphs(const std::vector<int>& heights) {
  std::vector<Glyph_Files> glyphs;
  const std::string draw = SOURCE_DIR + std::string("/examples/font/make_glyphs.py");
  for (const int height : heights) {
    const auto table = Run_Program("/usr/bin/env", {"python3", draw, "--table", std::to_string(height)}, "");
    EXPECT_EQ(table.Status, 0) << table.Err;
    std::istringstream lines(table.Out);
    std::string line;
    while (std::getline(lines, line)) {
      std::istringstream fields(line);
      std::string name, staff, cx, cy;
      if (!(fields >> name >> staff >> cx >> cy) || name == "name" || !Drawn_Here(name)) continue;
      const auto bitmap = Run_Program("/usr/bin/env", {"python3", draw, name, std::to_string(height)}, "");
      EXPECT_EQ(bitmap.Status, 0) << bitmap.Err;
      glyphs.push_back({name + " at " + staff, std::stod(staff), bitmap.Out,
                        Traced(bitmap.Out, {"-q", staff, cx, cy})});
    }
  }
  return glyphs;
}

// Labels: threaded long tools
TEST(Render_Bands, The_Bytes_Of_The_Whole_Picture_On_The_Example_Glyphs) {
  REQUIRE_TOOL("python3", "python3");
  const std::vector<int> heights =
      Sanitized ? std::vector<int>{100} : std::vector<int>{100, 200, 400, 800};
  for (const Glyph_Files& glyph : Example_Glyphs(heights)) {
    Expect_Same_Bytes(glyph.Name, glyph.Eps, glyph.Staff);
    Expect_Same_Bytes(glyph.Name, glyph.Eps, glyph.Staff * 3.5);
  }
}

// The benchmarks' pages and large glyphs, traced as bench/run traces them.
// Labels: threaded long
TEST(Render_Bands, The_Bytes_Of_The_Whole_Picture_On_The_Benchmark_Pages) {
  if (Sanitized) GTEST_SKIP() << "pictures of a hundred million pixels take minutes under the sanitizers";
  const auto generated = [](const std::vector<std::string>& args) {
    const auto run = Run_Program(MAKE_BITMAP_PATH, args, "");
    EXPECT_EQ(run.Status, 0) << run.Err;
    return run.Out;
  };
  struct Page {
    std::string Name;
    std::string Eps;
    Real Staff;
  };
  std::vector<Page> pages = {
      {"page of shapes", Traced(generated({"page", "10000", "14000"}), {"-q", "400", "0", "0"}), 400},
      {"single shape", Traced(generated({"shape", "2500", "7500"}), {"-q", "400", "0", "0"}), 400},
  };
  const std::string curl = Traced(generated({"shape", "500", "1500"}), {"-q", "500", "250", "750"});
  for (const Real staff : {4000.0, 8000.0}) pages.push_back({"large glyph", curl, staff});
  for (const Page& page : pages) {
    const std::string expected = Reference(page.Eps, page.Staff);
    for (const int jobs : {1, 2, 3, 16}) {
      Work_Split split;
      split.Jobs = jobs;
      EXPECT_TRUE(Pipeline(page.Eps, page.Staff, split) == expected)
          << page.Name << " at " << page.Staff << ", jobs " << jobs;
    }
  }
}

// A folder of its own in the temporary folder, removed with everything in it.
class Scratch_Folder {
public:
  Scratch_Folder() {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/bands-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("no scratch folder");
    path_ = pattern;
  }
  ~Scratch_Folder() { std::filesystem::remove_all(path_); }
  Scratch_Folder(const Scratch_Folder&) = delete;
  Scratch_Folder& operator=(const Scratch_Folder&) = delete;
  std::string File(const std::string& name) const { return (path_ / name).string(); }

private:
  std::filesystem::path path_;
};

// A sheet of the glyphs laid out as the benchmarks lay them out, traced as
// they trace it.
std::string Sheet_Eps(const std::vector<Glyph_Files>& glyphs, const std::string& width,
                      const std::string& height) {
  const Scratch_Folder folder;
  std::vector<std::string> args = {"-c", "m=$1 t=$2; shift 2; \"$m\" tile \"$@\" | \"$t\" -q 400 0 0",
                                   "sh", MAKE_BITMAP_PATH, INKTRACE_PATH, width, height};
  for (std::size_t i = 0; i < glyphs.size(); ++i) {
    const std::string file = folder.File(std::to_string(i) + ".pbm");
    run_program::Write_File(file, glyphs[i].Pbm);
    args.push_back(file);
  }
  const auto run = Run_Program("/bin/sh", args, "");
  EXPECT_EQ(run.Status, 0) << run.Err;
  return run.Out;
}

// Labels: threaded long tools
TEST(Render_Bands, The_Bytes_Of_The_Whole_Picture_On_The_Sheets_Of_Glyphs) {
  if (Sanitized) GTEST_SKIP() << "pictures of a hundred million pixels take minutes under the sanitizers";
  REQUIRE_TOOL("python3", "python3");
  const std::vector<Glyph_Files> glyphs = Example_Glyphs({100, 200, 400, 800});
  const std::string page = Sheet_Eps(glyphs, "10000", "14000");
  const std::string expected = Reference(page, 400);
  for (const int jobs : {1, 2, 3, 16}) {
    Work_Split split;
    split.Jobs = jobs;
    EXPECT_TRUE(Pipeline(page, 400, split) == expected) << "jobs " << jobs;
  }
  // The whole picture of the largest sheet does not fit the old renderer's
  // limit: the job counts agree among themselves.
  const std::string large = Sheet_Eps(glyphs, "40000", "40000");
  std::string first;
  for (const int jobs : {1, 2, 3, 16}) {
    Work_Split split;
    split.Jobs = jobs;
    Digest_Stream out;
    Through_Pipeline(large, 400, split, out);
    const std::string digest = out.Digest();
    if (first.empty()) first = digest;
    EXPECT_EQ(digest, first) << "jobs " << jobs;
  }
  // "P5 40001 40001 255" and a line feed, then the rows.
  EXPECT_EQ(first.substr(0, first.find(' ')), "1600080020");
}

}  // namespace
