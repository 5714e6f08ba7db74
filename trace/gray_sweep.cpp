#include "trace/gray_sweep.hpp"

#include <algorithm>
#include <cstring>
#include <exception>
#include <deque>
#include <memory>
#include <vector>

#include "raster/pgm_rows.hpp"
#include "raster/scan_levels.hpp"
#include "front/ordered_work.hpp"
#include "trace/row_blocks.hpp"
#include "trace/sweep.hpp"

namespace gray_sweep {

namespace {

// Below this many pixels a reading thread costs more than it saves.
constexpr std::int64_t Read_Ahead_Pixels = std::int64_t{1} << 20;
// A scan's rows are long: fewer in a block than a bitmap's.
constexpr std::size_t Rows_Per_Block = 16;
// How far around a pixel its ink crowds are seen, and the most that raises
// its threshold: measured on the benchmark's scans (plain, bled, faded and
// dirty, at 300 and 600 dpi), a smaller or larger square, or a higher
// threshold, gave more error on some kind.
constexpr int Crowd_Reach = 2;
constexpr float Most_Threshold = 0.62f;

// The scan's rows, levelled, one after the other.
class Levelled_Rows {
public:
  Levelled_Rows(pipes::Byte_Stream& stream, const pgm_rows::Header& header, std::int32_t block)
      : stream_(stream), header_(header),
        leveller_(header.Width, header.Height, header.Maxval, block) {}

  // The next row's levels, and its colour changes added to CHANGES.
  const std::vector<float>& Next(std::vector<std::int32_t>& changes) {
    const std::vector<float>& row = Crowded();
    // Which pixels are ink first (on vectors), then the changes, eight
    // pixels at a time through runs of one colour.
    const std::size_t width = row.size() / 2;
    ink_.resize(width);
    for (std::size_t x = 0; x < width; ++x) ink_[x] = row[x] > row[width + x] ? 1 : 0;
    std::uint8_t colour = 0;
    for (std::size_t x = 0; x < width;) {
      const std::uint64_t same = colour != 0 ? 0x0101010101010101u : 0;
      for (std::uint64_t word; x + 8 <= width; x += 8) {
        std::memcpy(&word, ink_.data() + x, 8);
        if (word != same) break;
      }
      for (; x < width && ink_[x] == colour; ++x) {
      }
      if (x < width) {
        changes.push_back(static_cast<std::int32_t>(x));
        colour ^= 1;
      }
    }
    if (colour != 0) changes.push_back(header_.Width);
    return row;
  }

private:
  // The next row's levels alone, into ROW: from levelled_ where it is set,
  // else from the leveller here.
  void Level_Row(std::vector<float>& row) {
    if (levelled_ != nullptr) {
      levelled_->Next(unused_, &row, static_cast<std::size_t>(header_.Width));
    } else {
      Level_Here(row);
    }
  }

public:
  void Level_Here(std::vector<float>& row) {
    while (leveller_.Needs_Row()) {
      pgm_rows::Read_Row(stream_, header_, bytes_, raw_);
      leveller_.Take_Row(raw_);
    }
    row = leveller_.Next_Row();
  }

  // The next row's levels, then its thresholds: a half, or where ink
  // crowds around a pixel (the mean level of the square of Crowd_Reach
  // pixels each way around it, each level clamped to [0, 1]) that mean, up
  // to Most_Threshold. The halo that ink wicked into the paper around a
  // stroke is then paper, while a thin stroke on its own, or the paper side
  // of a plain edge, keeps a half.
  const std::vector<float>& Crowded() {
    const int f = Crowd_Reach;
    const auto width = static_cast<std::size_t>(header_.Width);
    // Rows next_ - f .. next_ + f in the window (those inside the picture),
    // each also clamped to [0, 1]. The arrays of a row are made once one
    // has come: a promised row with nothing behind it costs no memory.
    while (loaded_ < std::min<std::int64_t>(next_ + f + 1, header_.Height)) {
      window_.emplace_back();
      Level_Row(window_.back());
      const std::vector<float>& row = window_.back();
      clamped_.emplace_back(row.size());
      float* clamped = clamped_.back().data();
      for (std::size_t x = 0; x < row.size(); ++x) clamped[x] = std::min(std::max(row[x], 0.0f), 1.0f);
      loaded_ += 1;
    }
    while (first_ < next_ - f) {
      window_.pop_front();
      clamped_.pop_front();
      first_ += 1;
    }
    // The sums down the window's columns, with F zeros either side, then
    // across F columns either side: without a running sum, so that nothing
    // drifts from row to row.
    const auto fs = static_cast<std::size_t>(f);
    sums_.assign(width + 2 * fs, 0.0);
    for (const std::vector<float>& row : clamped_) {
      double* sum = sums_.data() + fs;
      for (std::size_t x = 0; x < width; ++x) sum[x] += row[x];
    }
    box_.assign(width, 0.0);
    for (std::size_t d = 0; d <= 2 * fs; ++d) {
      const double* sum = sums_.data() + d;
      for (std::size_t x = 0; x < width; ++x) box_[x] += sum[x];
    }
    const std::vector<float>& here = window_[static_cast<std::size_t>(next_ - first_)];
    out_.resize(2 * width);
    std::copy(here.begin(), here.end(), out_.begin());
    const double share = 1.0 / static_cast<double>((2 * f + 1) * (2 * f + 1));
    for (std::size_t x = 0; x < width; ++x) {
      const auto mean = static_cast<float>(box_[x] * share);
      out_[width + x] = std::min(std::max(mean, edge_points::Ink_From), Most_Threshold);
    }
    next_ += 1;
    return out_;
  }

  std::deque<std::vector<float>> window_, clamped_;
  std::vector<double> sums_, box_;
  std::vector<float> out_;
  std::int64_t next_ = 0, first_ = 0, loaded_ = 0;

  pipes::Byte_Stream& stream_;
  const pgm_rows::Header header_;
  scan_levels::Leveller leveller_;
  std::vector<std::uint8_t> bytes_;
  std::vector<std::uint16_t> raw_;
  std::vector<std::uint8_t> ink_;

public:
  // Where the levels come from a thread of their own, ahead of Next's.
  row_blocks::Reader* levelled_ = nullptr;

private:
  std::vector<std::int32_t> unused_;
};

class Gray_Rows {
public:
  Gray_Rows(pipes::Byte_Stream& stream, const pgm_rows::Header& header, std::int32_t block,
            Levels rows)
      : header_(header), here_(stream, header, block), y_(header.Height) {
    if (rows == Levels::Ahead &&
        static_cast<std::int64_t>(header.Width) * header.Height >= Read_Ahead_Pixels) {
      // Two threads, one after the other: the levels (the scan read, its
      // blocks measured), then the thresholds and changes.
      try {
        levelled_ = std::make_unique<row_blocks::Reader>(
            header.Height, Rows_Per_Block,
            [this](std::vector<std::int32_t>&, std::vector<float>& levels) {
              here_.Level_Here(row_);
              levels.insert(levels.end(), row_.begin(), row_.end());
            });
        here_.levelled_ = levelled_.get();
        ahead_ = std::make_unique<row_blocks::Reader>(
            header.Height, Rows_Per_Block,
            [this](std::vector<std::int32_t>& changes, std::vector<float>& levels) {
              const std::vector<float>& row = here_.Next(changes);
              levels.insert(levels.end(), row.begin(), row.end());
            });
      } catch (const std::exception&) {
        // No thread (or no memory for one) to be had: the rows are made here.
        ahead_.reset();
        here_.levelled_ = nullptr;
        levelled_.reset();
      }
    }
  }

  // The changes of the next row into CHANGES, and the points of the
  // boundary above it.
  void Next_Row(std::vector<std::int32_t>& changes) {
    above_.swap(below_);
    if (ahead_) {
      ahead_->Next(changes, &below_, 2 * static_cast<std::size_t>(header_.Width));
    } else {
      below_ = here_.Next(changes);
    }
    points_.Set(y_ == header_.Height ? nullptr : above_.data(), below_.data(), header_.Width, y_);
    y_ -= 1;
  }

  // After the last row: the points of the bottom boundary.
  void After_Last_Row() { points_.Set(below_.data(), nullptr, header_.Width, 0); }

  const edge_points::Boundary& Points() const { return points_; }

private:
  const pgm_rows::Header header_;
  // The rows are made by here_, on this thread or, where readers are
  // ahead, on their threads alone: levelled_'s levels (its own leveller,
  // then no more), ahead_'s thresholds and changes. ahead_'s thread takes
  // from levelled_'s: it goes first.
  Levelled_Rows here_;
  std::vector<float> row_;
  std::unique_ptr<row_blocks::Reader> levelled_;
  std::unique_ptr<row_blocks::Reader> ahead_;
  std::vector<float> above_, below_;
  edge_points::Boundary points_;
  std::int32_t y_;
};

// Closed paths handed over together: one hand-over costs more than the
// work of a small path. A batch owns the paths it still holds.
struct Batch {
  std::vector<glyphs::Path> Outlines;
  Batch() = default;
  Batch(Batch&&) noexcept = default;
  Batch& operator=(Batch&& other) noexcept {
    Release();
    Outlines = std::move(other.Outlines);
    return *this;
  }
  ~Batch() { Release(); }
  void Release() noexcept {
    for (const glyphs::Path path : Outlines) {
      if (path != nullptr) glyphs::Release_Path(path);
    }
    Outlines.clear();
  }
};

// A batch's paths finished up to the first that failed, and its error.
struct Batch_Result {
  std::vector<strips::Finished> Paths;
  std::exception_ptr Error;
};

Batch_Result Finish_Batch(strips::Finisher& finisher, Batch& batch) noexcept {
  Batch_Result result;
  try {
    result.Paths.reserve(batch.Outlines.size());
    for (glyphs::Path& path : batch.Outlines) {
      const glyphs::Path taken = path;
      path = nullptr;
      result.Paths.push_back(finisher.Finish(taken));
    }
  } catch (...) {
    result.Error = std::current_exception();
  }
  batch.Release();
  return result;
}

// A batch goes to the engine at about this many vertices, or paths.
constexpr std::int64_t Batch_Vertices = 2048;
constexpr std::size_t Batch_Paths = 256;

}  // namespace

std::int64_t Trace_Paths(pipes::Byte_Stream& stream, const pgm_rows::Header& header,
                         real_numbers::Real staff_height, Levels levels,
                         const std::function<void(glyphs::Path)>& closed) {
  Gray_Rows source(stream, header, scan_levels::Block_Size(staff_height), levels);
  std::int64_t paths = 0;
  const sweep::Sweep::Closed each = [&](glyphs::Path path, std::int64_t) {
    paths += 1;
    closed(path);
  };
  sweep::Sweep sweep(each, &source.Points());
  sweep.Start({});
  for (std::int32_t y = header.Height; y >= 1; --y) {
    source.Next_Row(sweep.Changes);
    sweep.Scan_Boundary(y);
  }
  source.After_Last_Row();
  sweep.Scan_Boundary(0);
  return paths;
}

void Trace(pipes::Byte_Stream& stream, const pgm_rows::Header& header, real_numbers::Real staff_height,
           const Settings& settings, const strips::Make_Finisher& make,
           const strips::Deliver& deliver) {
  ordered_work::Settings w;
  w.Jobs = settings.Jobs;
  w.In_Flight_Per_Job = settings.In_Flight_Per_Job;
  w.Start_Items = 2;
  w.Start_Weight = 4096;
  // A batch's paths are finished in place: a batch cannot be done twice.
  w.Retry_Short_Of_Memory = false;
  ordered_work::Engine<Batch, Batch_Result, strips::Finisher> engine(
      w, make, [](strips::Finisher& f, Batch& b) { return Finish_Batch(f, b); });
  Batch batch;
  std::int64_t vertices = 0;
  // The texts of a batch in order, then its error.
  const auto hand_on = [&](Batch_Result result) {
    for (const strips::Finished& f : result.Paths) deliver(f.Text, f.Done);
    if (result.Error) std::rethrow_exception(result.Error);
  };
  const auto submit = [&] {
    while (!engine.Has_Room()) hand_on(engine.Take());
    engine.Submit(std::move(batch), vertices);
    batch = Batch{};
    vertices = 0;
    // One job: each path is finished and handed on as soon as it closes.
    if (settings.Jobs <= 1) hand_on(engine.Take());
    while (engine.Ready()) hand_on(engine.Take());
  };
  const auto drain = [&] {
    if (!batch.Outlines.empty()) submit();
    while (!engine.Empty()) hand_on(engine.Take());
  };
  try {
    Trace_Paths(stream, header, staff_height, settings.Jobs > 1 ? Levels::Ahead : Levels::Here,
                [&](glyphs::Path path) {
                  batch.Outlines.push_back(path);
                  vertices += lists::Length(path);
                  if (settings.Jobs > 1 && vertices < Batch_Vertices &&
                      batch.Outlines.size() < Batch_Paths) {
                    return;
                  }
                  submit();
                });
  } catch (...) {
    // What closed before the error is handed on; the error then stands,
    // unless an earlier path's error comes first.
    drain();
    throw;
  }
  drain();
}

}  // namespace gray_sweep
