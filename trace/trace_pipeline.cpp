#include "trace/trace_pipeline.hpp"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <exception>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "eps/eps_writer.hpp"
#include "front/errors.hpp"
#include "outline/cubics.hpp"
#include "outline/transforms.hpp"
#include "text/digits_strings.hpp"
#include "raster/pgm_rows.hpp"
#include "trace/gray_sweep.hpp"
#include "trace/read_pbm.hpp"
#include "trace/scan_paths.hpp"
#include "trace/strips.hpp"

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
  s.Jobs = p.Jobs;
  s.Scan = scan;
  return s;
}

// A grayscale scan's cleaning: the preset's for the staff height, with what
// the parameters ask instead.
scan_paths::Cleaning Scan_Cleaning(const Parameters& p) {
  scan_paths::Cleaning scan = scan_paths::Gray_Preset(p.Staff_Height);
  if (p.Gray_Specks) {
    // The specks asked for, and no more.
    scan.Specks = *p.Gray_Specks;
    scan.Dust = 0.0;
    scan.Hair_Area = 0.0;
  }
  if (p.Gray_Radius) scan.Smoothing.Radius = *p.Gray_Radius;
  scan.Smoothing.Corner_Degrees = p.Smoothing.Corner_Degrees;
  return scan;
}

// One thread's finishing of closed paths: the rework, the move and the
// scaling, the text. Until some path has been seen to span an area as
// written, each is tested (see Trace).
class Finisher final : public strips::Finisher {
public:
  Finisher(const Parameters& p, Vector offset, Real factor, std::atomic<bool>& area_seen,
           const scan_paths::Cleaning* scan = nullptr)
      : p_(p), reworker_(Rework_Settings(p, scan)), offset_(offset), factor_(factor),
        area_seen_(area_seen) {}

  // Takes the path: its text (none for a dropped speck) and its stages.
  strips::Finished Finish(Path path) override {
    const rework::Reworked r = reworker_.Rework(path);
    strips::Finished f;
    f.Done = r.Done;
    if (r.Outline == nullptr) return f;
    const Path outline = r.Outline;
    try {
      transforms::Translate_And_Scale(outline, offset_, factor_);
      eps_writer::Append_Path_Text(outline, f.Text, p_.Debug);
      if (!area_seen_.load(std::memory_order_relaxed) && Spans_Area(outline)) {
        area_seen_.store(true, std::memory_order_relaxed);
      }
    } catch (...) {
      glyphs::Release_Path(outline);
      throw;
    }
    glyphs::Release_Path(outline);
    return f;
  }

private:
  const Parameters& p_;
  rework::Reworker reworker_;
  Vector offset_;
  Real factor_;
  std::atomic<bool>& area_seen_;
};

// The output is cut short because it cannot be written.
struct Output_Failed {};

// Writes the finished paths in order, each with its own write, the header
// before the first and the closing lines after the last.
class Writer {
public:
  Writer(const Parameters& p, std::ostream& output, vectors::Box frame)
      : p_(p), output_(output), frame_(frame) {}

  void Write(std::string_view text, unsigned done) {
    if ((done & rework::Speck_Dropped) != 0) {
      specks_ += 1;
    } else {
      Write_Text(text);
    }
    done_ |= done;
  }

  // After the last path: the closing lines, when a path was written and
  // the outline has an area.
  void Finish(bool area_seen) {
    if (paths_written_ == 0) return;
    if (!area_seen) {
      throw errors::Range_Error(
          "staff height too large for the bitmap: no area is left at five decimals");
    }
    eps_writer::Write_Trailer(output_, p_.Debug);
    Check_Output();
  }

  Traced Result(bool output_failed) const {
    Traced t;
    t.Paths = paths_written_;
    t.Output_Failed = output_failed;
    t.Specks = specks_;
    t.Done = done_;
    return t;
  }

  // Bytes handed to the output so far.
  std::uint64_t Written() const { return written_; }

private:
  void Write_Text(std::string_view text) {
    if (!header_written_) {
      // Made whole first: a bounding box too large to write leaves nothing.
      std::ostringstream header;
      // The lack of memory is raised, not kept in the stream's state.
      header.exceptions(std::ios::badbit);
      eps_writer::Write_Header(frame_, header, p_.Debug);
      const std::string whole = header.str();
      output_.write(whole.data(), static_cast<std::streamsize>(whole.size()));
      written_ += whole.size();
      Check_Output();
      header_written_ = true;
    }
    output_.write(text.data(), static_cast<std::streamsize>(text.size()));
    written_ += text.size();
    Check_Output();
    paths_written_ += 1;
  }

  void Check_Output() {
    if (!output_) throw Output_Failed{};
  }

  const Parameters& p_;
  std::ostream& output_;
  vectors::Box frame_;
  bool header_written_ = false;
  std::int64_t paths_written_ = 0;
  std::uint64_t written_ = 0;
  std::int64_t specks_ = 0;
  rework::Stages done_ = 0;
};

// A positioned input read in order again from OFFSET, for a second sweep.
class Read_Again final : public pipes::Byte_Stream {
public:
  Read_Again(pipes::Byte_Stream& input, std::uint64_t offset) : input_(input), at_(offset) {}
  std::size_t Read(std::uint8_t* buffer, std::size_t size) override {
    const std::size_t got = input_.Read_At(at_, buffer, size);
    at_ += got;
    return got;
  }
  void Write(const std::uint8_t*, std::size_t) override {
    throw errors::Mode_Error("write to an input stream");
  }

private:
  pipes::Byte_Stream& input_;
  std::uint64_t at_;
};

// Passes on what is written to it after its first SKIP bytes, which the
// output already holds.
class Skipping_Output final : public std::streambuf {
public:
  Skipping_Output(std::ostream& output, std::uint64_t skip) : output_(output), skip_(skip) {}

protected:
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    std::streamsize from = 0;
    if (skip_ > 0) {
      from = static_cast<std::streamsize>(std::min<std::uint64_t>(skip_, static_cast<std::uint64_t>(n)));
      skip_ -= static_cast<std::uint64_t>(from);
    }
    if (from < n) output_.write(s + from, n - from);
    return output_ ? n : from;
  }
  int overflow(int c) override {
    if (c == traits_type::eof()) return traits_type::not_eof(c);
    const char ch = static_cast<char>(c);
    return xsputn(&ch, 1) == 1 ? c : traits_type::eof();
  }

private:
  std::ostream& output_;
  std::uint64_t skip_;
};

// Beyond this many pixels from the centre, the coordinates of neighbouring
// pixel corners moved to it are no longer told apart (Reals keep 53 bits).
constexpr Real Farthest_Center = 4503599627370496.0;  // 2^52

// A centre so far from the bitmap that its outline would be a heap of
// points on one spot is refused before anything is written.
void Check_Center(const Parameters& p, pbm::Size size) {
  const auto far = [](Real c, std::int32_t side) {
    return std::fmax(std::fabs(c), std::fabs(static_cast<Real>(side) - c)) >= Farthest_Center;
  };
  if (far(p.Center_X, size.Width) || far(p.Center_Y, size.Height)) {
    throw errors::Range_Error(
        "center too far from the bitmap: 2^52 pixels or more away, where neighbouring pixels "
        "can no longer be told apart");
  }
}

// Rows per strip: a strip's raster about Strip_Bytes, and at least a few
// strips for each job, so that the threads share the bitmap out evenly.
std::int32_t Strip_Rows(const Parameters& p, pbm::Size size) {
  if (p.Hand_Over.Strip_Rows > 0) return p.Hand_Over.Strip_Rows;
  const std::int64_t row_bytes = std::max<std::int64_t>(1, pbm::Row_Bytes(size.Width));
  const std::int64_t by_bytes = p.Hand_Over.Strip_Bytes / row_bytes;
  const std::int64_t by_jobs = (std::int64_t{size.Height} + 4 * p.Jobs - 1) / (4 * p.Jobs);
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(std::min(by_bytes, by_jobs), 1, size.Height));
}

}  // namespace

namespace {

// The sweep of the whole bitmap on the calling thread: each path finished
// and written as soon as it closes.
void Sweep_Here(pipes::Byte_Stream& input, pbm::Size size, Finisher& finisher, Writer& writer) {
  read_pbm::Trace_Rows(input, size, [&](Path path) {
    const strips::Finished f = finisher.Finish(path);
    writer.Write(f.Text, f.Done);
  });
}

}  // namespace

Traced Trace(pipes::Byte_Stream& input, std::ostream& output, const Parameters& parameters) {
  const Real factor = glyphs::Units_Per_Staff_Height / parameters.Staff_Height;
  const pnm::Magic_Number magic = pbm::Read_Magic(input);
  // A grayscale scan: its header, then traced as a scan.
  const bool gray = magic == pnm::Magic_Number{'P', '5'};
  const pgm_rows::Header scan_header = gray ? pgm_rows::Read_Header_After_Magic(input) : pgm_rows::Header{};
  const pbm::Size size = gray ? pbm::Size{scan_header.Width, scan_header.Height} : pnm::Read_Size(input);
  Check_Center(parameters, size);
  // The frame is the whole glyph's, moved the same way: a glyph without
  // paths carries it through the same transforms.
  const glyphs::Glyph frame = glyphs::New_Glyph();
  glyphs::Set_Frame(frame, 0, 0, size.Width, size.Height);
  const Vector offset{-parameters.Center_X, parameters.Center_Y - glyphs::Height(frame)};
  transforms::Translate(frame, offset);
  transforms::Scale(frame, factor);
  // A row too long for a strip's share of memory (a promise of billions of
  // pixels, most likely without them) is read row by row as one sweep.
  const bool in_strips = parameters.Jobs > 1 &&
                         std::int64_t{size.Width} * size.Height >= parameters.Hand_Over.Strip_Pixels &&
                         pbm::Row_Bytes(size.Width) <= parameters.Hand_Over.Strip_Bytes &&
                         size.Height >= 2;
  std::uint64_t raster_offset = 0;
  const bool positioned = in_strips && input.Positioned(raster_offset);
  std::atomic<bool> area_seen{false};
  Writer writer(parameters, output, glyphs::Frame(frame));
  try {
    if (gray) {
      const scan_paths::Cleaning scan = Scan_Cleaning(parameters);
      gray_sweep::Settings s;
      s.Jobs = parameters.Jobs;
      s.In_Flight_Per_Job = parameters.Hand_Over.Most_In_Flight;
      gray_sweep::Trace(
          input, scan_header, parameters.Staff_Height, s,
          [&] { return std::make_unique<Finisher>(parameters, offset, factor, area_seen, &scan); },
          [&](std::string_view text, unsigned done) { writer.Write(text, done); });
    } else if (!in_strips) {
      Finisher finisher(parameters, offset, factor, area_seen);
      Sweep_Here(input, size, finisher, writer);
    } else {
      strips::Settings s;
      s.Jobs = parameters.Jobs;
      s.Strip_Rows = Strip_Rows(parameters, size);
      s.In_Flight_Per_Job = parameters.Hand_Over.Most_In_Flight;
      try {
        strips::Trace(
            input, size, s,
            [&] { return std::make_unique<Finisher>(parameters, offset, factor, area_seen); },
            [&](std::string_view text, unsigned done) { writer.Write(text, done); });
      } catch (const std::bad_alloc&) {
        // Not even one thread could go on with the strips (their threads
        // and work in flight are gone now): a file is traced again in one
        // sweep, as one job would, its bytes written so far passed over.
        if (!positioned) throw;
        Skipping_Output skipping(output, writer.Written());
        std::ostream again_out(&skipping);
        Writer again(parameters, again_out, glyphs::Frame(frame));
        area_seen.store(false, std::memory_order_relaxed);
        Read_Again again_in(input, raster_offset);
        Finisher finisher(parameters, offset, factor, area_seen);
        try {
          Sweep_Here(again_in, size, finisher, again);
          again.Finish(area_seen.load(std::memory_order_relaxed));
        } catch (const Output_Failed&) {
          return again.Result(true);
        }
        return again.Result(false);
      }
    }
    writer.Finish(area_seen.load(std::memory_order_relaxed));
  } catch (const Output_Failed&) {
    return writer.Result(true);
  }
  return writer.Result(false);
}

Parameters Scan_Preset(Real staff_height) {
  Parameters p;
  const Real staff = std::fabs(staff_height);
  p.Specks = std::llround(std::min(2.0 + staff * staff / 16000.0, 1e15));
  p.Smoothing.Radius = std::min(staff / 60.0, Most_Smoothing);
  return p;
}

}  // namespace trace_pipeline
