#include "render/render_glyphs.hpp"

#include <algorithm>
#include <cstddef>
#include <limits>
#include <string>
#include <vector>

#include "front/errors.hpp"
#include "render/band_planner.hpp"
#include "render/band_scheduler.hpp"
#include "render/edges.hpp"
#include "render/heaps.hpp"
#include "render/sweeps.hpp"
#include "text/number_strings.hpp"

namespace render_glyphs {

namespace {

using edges::Edge_List;
using edges::Span;
using glyph_images::Glyph_Image_Record;
using packed_outlines::Packed_Outline;
using picture_layouts::Picture_Layout;

// Items in flight for WORKERS threads beside the calling one: enough that
// none waits for the next while the output waits for a slow one.
std::size_t Window(int workers) { return 3 * static_cast<std::size_t>(workers + 1); }

// Segments a thread takes at a time when the spans are found on several.
constexpr std::size_t Segments_Per_Piece = std::size_t{1} << 14;

// The spans of the outline's segments found piece by piece, each piece's
// appended in order. It relies on the outline and geometry outliving the run.
class Span_Work final : public band_scheduler::Work {
public:
  Span_Work(const Packed_Outline& o, const edges::Geometry& g, std::size_t window,
            std::vector<Span>& spans)
      : o_(o), g_(g), spans_(spans), pieces_(window), results_(window) {}

  bool Plan(std::size_t slot) override {
    const std::size_t first = next_ * Segments_Per_Piece;
    if (first >= o_.Segments.size()) return false;
    pieces_[slot] = next_++;
    return true;
  }
  void Make(std::size_t, std::size_t slot) override {
    const std::size_t first = pieces_[slot] * Segments_Per_Piece;
    results_[slot] =
        edges::Spans_Of(o_, g_, first, std::min(o_.Segments.size(), first + Segments_Per_Piece));
  }
  bool Hand_On(std::size_t slot) override {
    spans_.insert(spans_.end(), results_[slot].begin(), results_[slot].end());
    results_[slot].clear();
    return true;
  }

private:
  const Packed_Outline& o_;
  const edges::Geometry& g_;
  std::vector<Span>& spans_;
  std::size_t next_ = 0;
  std::vector<std::size_t> pieces_;
  std::vector<std::vector<Span>> results_;
};

// The spans of all segments, on up to JOBS threads for a long outline. The
// error raised is that of the first segment in outline order that has one,
// whatever the threads.
std::vector<Span> All_Spans(const Packed_Outline& o, const edges::Geometry& g, int jobs) {
  const std::size_t n = o.Segments.size();
  const std::size_t pieces = (n + Segments_Per_Piece - 1) / Segments_Per_Piece;
  if (jobs <= 1 || pieces < 4) return edges::Spans_Of(o, g, 0, n);
  const int workers = static_cast<int>(std::min(static_cast<std::size_t>(jobs - 1), pieces - 1));
  std::vector<Span> spans;
  Span_Work work(o, g, Window(workers), spans);
  band_scheduler::Run(work, workers, Window(workers));
  return spans;
}

// The bands planned, made by a Band_Maker of each thread, and handed to the
// sink in order. It relies on the drawing, the edge lists and the sink
// outliving the run; the planner changes an edge list only while no band in
// flight reads it.
class Band_Work final : public band_scheduler::Work {
public:
  Band_Work(const sweeps::Drawing& d, std::vector<Edge_List>& edges, const Work_Split& split,
            int workers, const Row_Sink& sink)
      : planner_(d, edges, split), sink_(sink), bands_(Window(workers)) {
    makers_.reserve(static_cast<std::size_t>(workers) + 1);
    for (int i = 0; i <= workers; ++i) makers_.emplace_back(d);
  }

  bool Plan(std::size_t slot) override { return planner_.Plan(bands_[slot]); }
  void Make(std::size_t worker, std::size_t slot) override { makers_[worker].Make(bands_[slot]); }
  bool Hand_On(std::size_t slot) override {
    const sweeps::Band& band = bands_[slot];
    if (band.Rows_Done > 0 && !sink_(band.Pixels.data(), band.Rows_Done)) return false;
    planner_.Handed_On(++handed_on_);
    return true;
  }
  void Worker_Ends(std::size_t worker) noexcept override { makers_[worker].Release(); }

private:
  band_planner::Band_Planner planner_;
  const Row_Sink& sink_;
  std::vector<sweeps::Band> bands_;
  std::vector<sweeps::Band_Maker> makers_;
  std::int64_t handed_on_ = 0;
};

}  // namespace

void Render_Rows(const Packed_Outline& o, const Picture_Layout& layout, std::int32_t oversampling,
                 const Work_Split& split, const Row_Sink& sink, std::int64_t crossing_limit) {
  picture_layouts::Check_Oversampling(oversampling);
  const edges::Geometry g = edges::Geometry_Of(layout, oversampling);
  const std::vector<Span> spans = All_Spans(o, g, split.Jobs);
  const std::int64_t budget =
      std::max<std::int64_t>(0, split.Working_Budget) /
      static_cast<std::int64_t>(sizeof(heaps::Crossing));
  if (o.Blocks.size() > std::size_t{0xffffffff}) {
    throw errors::Range_Error("more than 2^32 - 1 fill blocks");
  }
  std::vector<Edge_List> edges(spans.size());
  const bool alone = o.Blocks.size() <= 1 &&
                     (o.Blocks.empty() || o.Blocks[0].Rule != packed_outlines::Fill_Rule::Even_Odd);
  const sweeps::Drawing d{o, g, spans, budget, edges, alone};
  // Threads pay only for pictures with work enough for them.
  // At least this many crossings in all, held at the largest count.
  constexpr std::int64_t most = std::numeric_limits<std::int64_t>::max();
  std::int64_t crossings = 0;
  for (const Span& span : spans) {
    const std::int64_t n = span.Last - span.First + 1;
    crossings = crossings > most - n ? most : crossings + n;
  }
  if (crossings > crossing_limit) {
    throw errors::Range_Error("outline of " + number_strings::Integer_Image(crossings) +
                              " sub-row crossings or more (at most " +
                              number_strings::Integer_Image(crossing_limit) + ")");
  }
  const bool large = crossings >= split.Threaded_Crossings ||
                     g.W * std::int64_t{layout.Height} >= split.Threaded_Pixels;
  const int workers = large && layout.Height > 1 ? std::max(0, split.Jobs - 1) : 0;
  Band_Work work(d, edges, split, workers, sink);
  band_scheduler::Run(work, workers, Window(workers));
}

std::unique_ptr<Glyph_Image_Record> Render(glyphs::Glyph g, Real staff_height,
                                           Real horizontal_factor, std::int32_t oversampling,
                                           const Work_Split& split) {
  const Picture_Layout layout =
      picture_layouts::Layout(g, staff_height, horizontal_factor, oversampling);
  const Packed_Outline o = packed_outlines::From_Glyph(g);
  auto image = std::make_unique<Glyph_Image_Record>(layout.Width, layout.Height);
  image->Staff_Height = staff_height;
  image->Horizontal_Factor = horizontal_factor;
  image->Oversampling = oversampling;
  std::int32_t row = layout.Height;
  const auto width = static_cast<std::size_t>(layout.Width);
  Render_Rows(o, layout, oversampling, split, [&](const std::uint8_t* rows, std::int64_t count) {
    for (std::int64_t i = 0; i < count; ++i) {
      std::copy_n(rows + static_cast<std::size_t>(i) * width, width, image->Row(row--));
    }
    return true;
  });
  return image;
}

}  // namespace render_glyphs
