#include "render/render_glyphs.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include "front/errors.hpp"
#include "outline/cubics.hpp"
#include "render/heaps.hpp"
#include "text/digits_strings.hpp"
#include "text/number_strings.hpp"

namespace render_glyphs {

namespace {

using glyph_images::Glyph_Image_Record;
using vectors::Vector;

[[noreturn]] void Fail(const std::string& message) { throw errors::Range_Error(message); }

// A whole-numbered Real for a message; beyond 64 bits only its order is told.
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

  void Draw(glyphs::Glyph g, Glyph_Image_Record& image);

private:
  void Collect_Crossings(glyphs::Glyph g);
  void Accumulate_Rows(Glyph_Image_Record& image);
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

void Renderer::Draw(glyphs::Glyph g, Glyph_Image_Record& image) {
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

void Renderer::Accumulate_Rows(Glyph_Image_Record& image) {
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

}  // namespace

Picture_Layout Layout(glyphs::Glyph g, Real staff_height, Real horizontal_factor,
                      std::int32_t oversampling) {
  if (g == nullptr) throw errors::Index_Error("render the null glyph");
  if (oversampling < 1 || oversampling > Maximum_Oversampling) {
    Fail("oversampling " + number_strings::Integer_Image(oversampling) + " is outside 1 .. " +
         number_strings::Integer_Image(Maximum_Oversampling));
  }
  const Real sy = staff_height / 4.0;
  const Real sx = sy * horizontal_factor;
  const vectors::Box frame = glyphs::Frame(g);
  // Whole numbers computed as Reals, so that no value can overflow on the way.
  const Real x0 = std::ceil(-0.5 - sx * frame.Low.X) + 1.0;
  const Real y0 = std::ceil(-0.5 - sy * frame.Low.Y) + 1.0;
  const Real w = std::ceil(sx * frame.High.X - 0.5) + x0;
  const Real h = std::ceil(sy * frame.High.Y - 0.5) + y0;
  if (std::isnan(w) || std::isnan(h) || std::isinf(x0) || std::isinf(y0)) {
    Fail("frame or scale is not a finite number");
  }
  if (w < 1.0 || h < 1.0) {
    Fail("picture would be " + Count_Text(w) + " x " + Count_Text(h) +
         " pixels; width and height must be at least 1");
  }
  if (w > static_cast<Real>(Maximum_Pixels) || h > static_cast<Real>(Maximum_Pixels) ||
      static_cast<std::int64_t>(w) * static_cast<std::int64_t>(h) > Maximum_Pixels) {
    Fail("picture too large: " + Count_Text(w) + " x " + Count_Text(h) + " pixels (at most " +
         number_strings::Integer_Image(Maximum_Pixels) + ")");
  }
  const std::int32_t width = real_numbers::To_Integer(w);
  const std::int32_t height = real_numbers::To_Integer(h);
  return {width, height, x0, y0, sx, sy};
}

std::unique_ptr<Glyph_Image_Record> Render(glyphs::Glyph g, Real staff_height,
                                           Real horizontal_factor, std::int32_t oversampling,
                                           std::int64_t working_budget) {
  const Picture_Layout layout = Layout(g, staff_height, horizontal_factor, oversampling);
  auto image = std::make_unique<Glyph_Image_Record>(layout.Width, layout.Height);
  image->Staff_Height = staff_height;
  image->Horizontal_Factor = horizontal_factor;
  image->Oversampling = oversampling;
  Renderer renderer(layout, oversampling, working_budget);
  renderer.Draw(g, *image);
  return image;
}

Glyph_Image_Record* Cached_Render(glyphs::Glyph g, Real staff_height, Real horizontal_factor,
                                  std::int32_t oversampling) {
  if (g == nullptr) throw errors::Index_Error("render the null glyph");
  Glyph_Image_Record* cached = g->Cached_Image;
  if (cached != nullptr && cached->Staff_Height == staff_height &&
      cached->Horizontal_Factor == horizontal_factor && cached->Oversampling == oversampling) {
    return cached;
  }
  std::unique_ptr<Glyph_Image_Record> image =
      Render(g, staff_height, horizontal_factor, oversampling);
  if (cached != nullptr) {
    // Never destroyed, so that replaced images stay reachable to the end.
    static auto* const replaced = new std::vector<std::unique_ptr<Glyph_Image_Record>>;
    replaced->emplace_back(cached);
  }
  g->Cached_Image = image.release();
  return g->Cached_Image;
}

}  // namespace render_glyphs
