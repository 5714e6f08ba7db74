#include "trace/trace_pipeline.hpp"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <exception>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "eps/eps.hpp"
#include "front/errors.hpp"
#include "front/ordered_work.hpp"
#include "outline/cubics.hpp"
#include "outline/transforms.hpp"
#include "text/digits_strings.hpp"
#include "trace/gray_sweep.hpp"
#include "trace/scan_paths.hpp"

namespace trace_pipeline {

namespace {

using glyphs::Path;
using vectors::Vector;

// The direction from A to B, its larger component of size 1: products of
// such never overflow, as those of numbers near 1e308 would.
Vector Direction(Vector a, Vector b) {
  const Vector d{b.X - a.X, b.Y - a.Y};
  const Real size = std::fmax(std::fabs(d.X), std::fabs(d.Y));
  return {d.X / size, d.Y / size};
}

// Whether points fed one by one span an area: not all on one point or one
// line. Points the rounding of the test puts off a line count as spanning
// one.
class Area_Test {
public:
  void Add(Vector q) {
    if (!have_first_) {
      first_ = q;
      have_first_ = true;
    } else if (q.X == first_.X && q.Y == first_.Y) {
    } else if (!have_second_) {
      line_direction_ = Direction(first_, q);
      have_second_ = true;
    } else {
      const Vector d = Direction(first_, q);
      if (line_direction_.X * d.Y != line_direction_.Y * d.X) spans_ = true;
    }
  }
  bool Spans() const { return spans_; }

private:
  bool have_first_ = false;
  bool have_second_ = false;
  bool spans_ = false;
  Vector first_{};
  Vector line_direction_{};
};

// A point as the EPS text gives it back: its numbers written with five
// decimals and read again.
Vector Written(Vector p) {
  return {digits_strings::Real_Value(digits_strings::Real_Image(p.X)),
          digits_strings::Real_Value(digits_strings::Real_Image(p.Y))};
}

// Whether the points of PATH, as its EPS block writes them (the moveto,
// every lineto and curveto point), span an area.
bool Spans_Area(Path path) {
  Area_Test test;
  test.Add(Written(lists::Last_Element(path)->End_Point));
  for (lists::Node<lines::Segment> n = lists::First_Node(path); n != nullptr;
       n = lists::Next_Node(n)) {
    const lines::Segment s = lists::Element_Of(n);
    if (s->Is_Cubic()) {
      const auto* c = static_cast<const cubics::Cubic_Record*>(s);
      test.Add(Written(c->Control_1));
      test.Add(Written(c->Control_2));
    }
    test.Add(Written(s->End_Point));
    if (test.Spans()) return true;
  }
  return false;
}

// SCAN: a grayscale scan's cleaning, or null for a bitmap.
rework::Settings Rework_Settings(const Parameters& p, const scan_paths::Cleaning* scan) {
  rework::Settings s;
  s.Pixels = p.Pixels;
  s.Straight = p.Straight;
  s.Specks = p.Specks;
  s.Smoothing = p.Smoothing;
  s.Scan = scan;
  return s;
}

// Closed paths handed over together: one hand-over costs more than the
// work of a small path. A batch owns the paths it still holds.
struct Batch {
  std::vector<Path> Outlines;
  Batch() = default;
  Batch(Batch&&) noexcept = default;
  Batch& operator=(Batch&& other) noexcept {
    Release();
    Outlines = std::move(other.Outlines);
    return *this;
  }
  ~Batch() { Release(); }
  void Release() noexcept {
    for (const Path path : Outlines) {
      if (path != nullptr) glyphs::Release_Path(path);
    }
    Outlines.clear();
  }
};

// A batch's paths up to the first that failed: their texts one after the
// other, for each path where its text ends and what was done to it (a
// dropped speck has no text), and the failing path's error.
struct Batch_Result {
  struct Entry {
    std::size_t End;
    rework::Stages Done;
  };
  std::string Text;
  std::vector<Entry> Paths;
  std::exception_ptr Error;
};

// One thread's bench: the rework of a closed path, its move and scaling,
// and its text. Until some path has been seen to span an area as written,
// each is tested (see Trace).
class Finisher {
public:
  Finisher(const Parameters& p, const scan_paths::Cleaning* scan, Vector offset, Real factor,
           std::atomic<bool>& area_seen)
      : p_(p), reworker_(Rework_Settings(p, scan)), offset_(offset), factor_(factor),
        area_seen_(area_seen) {}

  // Finishes the batch's paths in order, up to the first that fails; every
  // path is released, whatever fails.
  Batch_Result Finish(Batch& batch) noexcept {
    Batch_Result result;
    try {
      result.Paths.reserve(batch.Outlines.size());
      for (Path& path : batch.Outlines) {
        const Path taken = path;
        path = nullptr;
        const rework::Reworked r = reworker_.Rework(taken);
        if (r.Outline != nullptr) Append(r.Outline, result.Text);
        result.Paths.push_back({result.Text.size(), r.Done});
      }
    } catch (...) {
      result.Error = std::current_exception();
      // Not a piece of the failing path's text.
      result.Text.resize(result.Paths.empty() ? 0 : result.Paths.back().End);
    }
    batch.Release();
    return result;
  }

private:
  void Append(Path path, std::string& text) {
    transforms::Translate_And_Scale(path, offset_, factor_);
    try {
      eps::Append_Path_Text(path, text, p_.Debug);
      if (!area_seen_.load(std::memory_order_relaxed) && Spans_Area(path)) {
        area_seen_.store(true, std::memory_order_relaxed);
      }
    } catch (...) {
      glyphs::Release_Path(path);
      throw;
    }
    glyphs::Release_Path(path);
  }

  const Parameters& p_;
  rework::Reworker reworker_;
  Vector offset_;
  Real factor_;
  std::atomic<bool>& area_seen_;
};

// The output is cut short because it cannot be written.
struct Output_Failed {};

ordered_work::Settings Work_Settings(const Parameters& p) {
  ordered_work::Settings s;
  s.Jobs = p.Jobs;
  s.In_Flight_Per_Job = p.Hand_Over.Most_In_Flight;
  s.Start_Items = 2;
  s.Start_Weight = p.Hand_Over.Start_Vertices;
  // A batch's paths are reworked in place: a batch cannot be done twice.
  s.Retry_Short_Of_Memory = false;
  return s;
}

// Takes the closed paths in order, has them finished (here or by workers)
// and writes their texts in the same order, one write per path.
class Workshop {
public:
  Workshop(const Parameters& p, const scan_paths::Cleaning* scan, std::ostream& output,
           vectors::Box frame, Vector offset, Real factor)
      : p_(p), output_(output), frame_(frame),
        engine_(
            Work_Settings(p),
            [this, &p, scan, offset, factor] {
              return std::make_unique<Finisher>(p, scan, offset, factor, area_seen_);
            },
            [](Finisher& finisher, Batch& batch) { return finisher.Finish(batch); }) {}

  Workshop(const Workshop&) = delete;
  Workshop& operator=(const Workshop&) = delete;

  void Closed(Path path) {
    batch_.Outlines.push_back(path);
    batch_vertices_ += lists::Length(path);
    if (p_.Jobs > 1 && batch_vertices_ < p_.Hand_Over.Batch_Vertices &&
        batch_.Outlines.size() < Batch_Paths) {
      return;
    }
    Submit();
  }

  // After the last path: finishes and writes everything, then the closing
  // lines (when a path was written and the outline has an area).
  void Finish() {
    Drain();
    if (paths_written_ == 0) return;
    // Every result is in: each path's test is seen here.
    if (!area_seen_.load(std::memory_order_relaxed)) {
      throw errors::Range_Error(
          "staff height too large for the bitmap: no area is left at five decimals");
    }
    eps::Write_Trailer(output_, p_.Debug);
    Check_Output();
  }

  // After an error in the reading: writes what was closed before it.
  void Drain() {
    if (failed_) return;
    if (!batch_.Outlines.empty()) Submit();
    while (!engine_.Empty()) Write(engine_.Take());
  }

  std::int64_t Paths_Written() const { return paths_written_; }
  std::int64_t Specks_Dropped() const { return specks_; }
  rework::Stages Done() const { return done_; }

private:
  static constexpr std::size_t Batch_Paths = 256;

  void Submit() {
    while (!engine_.Has_Room()) Write(engine_.Take());
    const std::int64_t weight = batch_vertices_;
    batch_vertices_ = 0;
    engine_.Submit(std::move(batch_), weight);
    // One job: each path is finished and written as soon as it closes.
    if (p_.Jobs <= 1) Write(engine_.Take());
    while (engine_.Ready()) Write(engine_.Take());
  }

  // A batch's texts, each with its own write, then its error: the first
  // error raised here, the output's failure included, is the last thing
  // the writing does.
  void Write(Batch_Result result) {
    failed_ = true;
    std::size_t from = 0;
    for (const Batch_Result::Entry& path : result.Paths) {
      if ((path.Done & rework::Speck_Dropped) != 0) {
        specks_ += 1;
      } else {
        Write(result.Text.data() + from, path.End - from);
      }
      from = path.End;
      done_ |= path.Done;
    }
    if (result.Error) std::rethrow_exception(result.Error);
    failed_ = false;
  }

  // One path's text, after the header for the first.
  void Write(const char* text, std::size_t size) {
    if (!header_written_) {
      // Made whole first: a bounding box too large to write leaves nothing.
      std::ostringstream header;
      // The lack of memory is raised, not kept in the stream's state.
      header.exceptions(std::ios::badbit);
      eps::Write_Header(frame_, header, p_.Debug);
      output_ << header.str();
      Check_Output();
      header_written_ = true;
    }
    output_.write(text, static_cast<std::streamsize>(size));
    Check_Output();
    paths_written_ += 1;
  }

  void Check_Output() {
    if (!output_) throw Output_Failed{};
  }

  const Parameters& p_;
  std::ostream& output_;
  vectors::Box frame_;
  // Before the engine, whose benches refer to it.
  std::atomic<bool> area_seen_{false};
  bool header_written_ = false;
  std::int64_t paths_written_ = 0;
  std::int64_t specks_ = 0;
  rework::Stages done_ = 0;
  // An error has been raised in the writing: nothing after it is written.
  bool failed_ = false;
  Batch batch_;
  std::int64_t batch_vertices_ = 0;
  // Last: its destructor stops the workers before anything they use goes.
  ordered_work::Engine<Batch, Batch_Result, Finisher> engine_;
};

}  // namespace

Traced Trace(pipes::Byte_Stream& input, std::ostream& output, const Parameters& parameters) {
  const Real factor = glyphs::Units_Per_Staff_Height / parameters.Staff_Height;
  Traced traced;
  // A grayscale scan's cleaning, for its paths (none for a bitmap's); it
  // outlives the workshop.
  scan_paths::Cleaning scan = scan_paths::Gray_Preset(parameters.Staff_Height);
  if (parameters.Gray_Specks) {
    // The specks asked for, and no more.
    scan.Specks = *parameters.Gray_Specks;
    scan.Dust = 0.0;
    scan.Hair_Area = 0.0;
  }
  if (parameters.Gray_Radius) scan.Smoothing.Radius = *parameters.Gray_Radius;
  scan.Smoothing.Corner_Degrees = parameters.Smoothing.Corner_Degrees;
  std::unique_ptr<Workshop> workshop;
  try {
    try {
      gray_sweep::Trace_Picture(
          input, parameters.Staff_Height,
          [&](gray_sweep::Picture picture) {
            const pbm::Size size = picture.Size;
            // The frame is the whole glyph's, moved the same way: a glyph
            // without paths carries it through the same transforms.
            const glyphs::Glyph frame = glyphs::New_Glyph();
            glyphs::Set_Frame(frame, 0, 0, size.Width, size.Height);
            const Vector offset{-parameters.Center_X, parameters.Center_Y - glyphs::Height(frame)};
            transforms::Translate(frame, offset);
            transforms::Scale(frame, factor);
            workshop = std::make_unique<Workshop>(parameters, picture.Gray ? &scan : nullptr,
                                                  output, glyphs::Frame(frame), offset, factor);
          },
          [&](Path path) { workshop->Closed(path); },
          parameters.Jobs > 1 ? read_pbm::Rows::Read_Ahead : read_pbm::Rows::Read_Here);
    } catch (const Output_Failed&) {
      throw;
    } catch (...) {
      // What closed before the error is written; the error then stands,
      // unless an earlier path's error or the output's failure comes first.
      if (workshop) workshop->Drain();
      throw;
    }
    workshop->Finish();
  } catch (const Output_Failed&) {
    traced.Output_Failed = true;
  }
  if (workshop) {
    traced.Paths = workshop->Paths_Written();
    traced.Specks = workshop->Specks_Dropped();
    traced.Done = workshop->Done();
  }
  return traced;
}

Parameters Scan_Preset(Real staff_height) {
  Parameters p;
  const Real staff = std::fabs(staff_height);
  p.Specks = std::llround(std::min(2.0 + staff * staff / 16000.0, 1e15));
  p.Smoothing.Radius = std::min(staff / 60.0, Most_Smoothing);
  return p;
}

}  // namespace trace_pipeline
