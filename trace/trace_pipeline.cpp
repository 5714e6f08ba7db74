#include "trace/trace_pipeline.hpp"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "eps/eps.hpp"
#include "front/errors.hpp"
#include "front/storage.hpp"
#include "outline/transforms.hpp"
#include "text/digits_strings.hpp"
#include "trace/curves.hpp"
#include "trace/dust.hpp"
#include "trace/gray_sweep.hpp"
#include "trace/scan_paths.hpp"
#include "trace/stairs.hpp"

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

// Whether the points of one path's EPS block, as written (its moveto,
// lineto and curveto numbers, not the debug markers), span an area: not all
// on one point or one line. Points the rounding of the test puts off a line
// count as spanning one.
bool Spans_Area(std::string_view block) {
  bool have_first = false;
  bool have_second = false;
  Vector first{};
  Vector line_direction{};
  while (!block.empty()) {
    const std::size_t end = block.find('\n');
    std::string_view line = block.substr(0, end);
    block.remove_prefix(end == std::string_view::npos ? block.size() : end + 1);
    const std::size_t last_blank = line.rfind(' ');
    if (last_blank == std::string_view::npos || line.substr(last_blank + 1) == "rectfill") continue;
    line = line.substr(0, last_blank);
    while (!line.empty()) {
      const std::size_t x_end = line.find(' ');
      const std::size_t y_end = line.find(' ', x_end + 1);
      const Vector q{digits_strings::Real_Value(line.substr(0, x_end)),
                     digits_strings::Real_Value(line.substr(x_end + 1, y_end - x_end - 1))};
      line.remove_prefix(y_end == std::string_view::npos ? line.size() : y_end + 1);
      if (!have_first) {
        first = q;
        have_first = true;
      } else if (!have_second) {
        if (q.X != first.X || q.Y != first.Y) {
          line_direction = Direction(first, q);
          have_second = true;
        }
      } else if (q.X != first.X || q.Y != first.Y) {
        const Vector d = Direction(first, q);
        if (line_direction.X * d.Y != line_direction.Y * d.X) return true;
      }
    }
  }
  return false;
}

// Everything a closed path goes through, with the curve fitter that one
// thread keeps from path to path. Until some path has been seen to span an
// area as written, each is tested (see Trace).
class Finisher {
public:
  Finisher(const Parameters& p, const scan_paths::Cleaning* gray, Vector offset, Real factor,
           std::atomic<bool>& area_seen)
      : p_(p), gray_(gray), offset_(offset), factor_(factor), area_seen_(area_seen) {}

  // Appends the path's EPS block to TEXT and releases the path.
  void Finish(Path path, std::string& text) {
    if (gray_ != nullptr) {
      pixels_ = p_.Pixels;
      if (!pixels_) path = scan_rework_.Rework(path, *gray_);
    } else {
      Rework_Pixels(path);
    }
    if (!pixels_ && !p_.Straight) {
      fitter_.Clear();
      for (const Real tolerance : Curve_Tolerances) {
        // A pass that could merge nothing is not walked.
        // A scan's outline lies on its edge to a fraction of a pixel: its
        // curves keep closer to it.
        const Real t = gray_ != nullptr ? tolerance * scan_paths::Curve_Tolerance_Share : tolerance;
        if (t < fitter_.Least_Error()) continue;
        path = fitter_.Make_Path_Curves(path, t);
      }
    }
    transforms::Translate_And_Scale(path, offset_, factor_);
    const std::size_t start = text.size();
    eps::Append_Path_Text(path, text, p_.Debug);
    glyphs::Release_Path(path);
    if (!area_seen_.load(std::memory_order_relaxed) &&
        Spans_Area(std::string_view(text).substr(start))) {
      area_seen_.store(true, std::memory_order_relaxed);
    }
  }

private:
  // A bitmap's path: its stairs removed or smoothed.
  void Rework_Pixels(Path& path) {
    // A path that stair removal would flatten to nothing or halve (a thin
    // stroke on its own, a dot, a pinhole) keeps its pixel outline, so that
    // its ink stays in the glyph.
    const bool pixels = p_.Pixels || stairs::Is_Dot(path, Stair_Tolerance) ||
                        stairs::Collapses(path, Stair_Tolerance);
    pixels_ = pixels;
    // A scan's ragged outline is smoothed instead, unless too small for it.
    bool smoothed = false;
    if (!pixels && p_.Smoothing.Radius > 0.0) {
      const Path before = path;
      path = smoother_.Smooth_Path(path, p_.Smoothing);
      smoothed = path != before;
    }
    if (!pixels && !smoothed) path = stairs::Remove_Path_Stairs(path, Stair_Tolerance);
  }

  const Parameters& p_;
  const scan_paths::Cleaning* gray_;
  bool pixels_ = false;
  scan_paths::Reworker scan_rework_;
  Vector offset_;
  Real factor_;
  std::atomic<bool>& area_seen_;
  smoothing::Smoother smoother_;
  curves::Curve_Fitter fitter_;
};

// The output is cut short because it cannot be written.
struct Output_Failed {};

// Takes the closed paths in order, has them finished (here or by workers)
// and writes their texts in the same order, one write per path.
class Workshop {
public:
  Workshop(const Parameters& p, const scan_paths::Cleaning* gray, std::ostream& output,
           vectors::Box frame, Vector offset, Real factor)
      : p_(p), gray_(gray), output_(output), frame_(frame), offset_(offset), factor_(factor),
        own_(p, gray, offset, factor, area_seen_), workers_wanted_(p.Jobs > 1 ? p.Jobs - 1 : 0) {
    workers_.reserve(static_cast<std::size_t>(workers_wanted_));
  }

  Workshop(const Workshop&) = delete;
  Workshop& operator=(const Workshop&) = delete;

  ~Workshop() { Stop(); }

  void Closed(Path path) {
    if (workers_wanted_ == 0) {
      std::string text;
      own_.Finish(path, text);
      Write(text.data(), text.size());
      return;
    }
    // Small paths go in batches: one hand-over costs more than their work.
    batch_.Outlines.push_back(path);
    batch_.Vertices += lists::Length(path);
    if (batch_.Vertices < p_.Hand_Over.Batch_Vertices && batch_.Outlines.size() < Batch_Paths) {
      return;
    }
    Submit();
  }

  // After the last path: finishes and writes everything, then the closing
  // lines (when there was a path and the outline has an area).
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
    if (workers_wanted_ == 0 || failed_) return;
    if (!batch_.Outlines.empty()) Submit();
    while (Help()) Write_Ready(false);
    while (Write_Ready(true)) {
    }
  }

  std::int64_t Paths_Written() const { return paths_written_; }

private:
  static constexpr std::size_t Batch_Paths = 256;
  static constexpr std::size_t Start_Batches = 2;

  // Another worker starts only when the work waiting outgrows the ones
  // there are: each thread costs memory, and a page that a few threads keep
  // up with gains nothing from more.
  bool Backlog_Outgrows_Workers() const {
    const std::size_t workers = workers_.size();
    return queued_vertices_ >= p_.Hand_Over.Start_Vertices * static_cast<std::int64_t>(workers + 1) ||
           queue_.size() >= Start_Batches + workers;
  }

  struct Task {
    std::vector<Path> Outlines;
    std::int64_t Vertices = 0;
    std::int64_t Index = 0;
  };
  // A batch's paths up to the first that failed: their texts one after the
  // other, where each ends, and the failing path's error.
  struct Result {
    bool Ready = false;
    std::string Text;
    std::vector<std::size_t> Ends;
    std::exception_ptr Error;
  };

  void Submit() {
    {
      std::unique_lock<std::mutex> lock(mutex_);
      // The result's place first: a task without one would be lost.
      results_.emplace_back();
      batch_.Index = next_index_;
      try {
        queue_.push_back(std::move(batch_));
      } catch (...) {
        results_.pop_back();
        throw;
      }
      next_index_ += 1;
      queued_vertices_ += queue_.back().Vertices;
      batch_ = Task{};
      if (idle_ > 0) {
        work_.notify_one();
      } else if (static_cast<int>(workers_.size()) < workers_wanted_ && !workers_refused_ &&
                 Backlog_Outgrows_Workers()) {
        try {
          workers_.emplace_back([this] { Work(); });
        } catch (const std::exception&) {
          // The system gives no more threads: the ones there are, and the
          // reading thread, do the work.
          workers_refused_ = true;
        }
      }
    }
    Write_Ready(false);
    // Bounded work in flight: the reading waits (or helps) when it runs ahead.
    while (In_Flight() > p_.Hand_Over.Most_In_Flight * static_cast<std::size_t>(p_.Jobs)) {
      if (!Help()) Write_Ready(true);
      Write_Ready(false);
    }
  }

  std::size_t In_Flight() {
    const std::lock_guard<std::mutex> lock(mutex_);
    return results_.size();
  }

  // Every task taken ends here with its result, whatever fails on the way.
  void Run(Finisher& finisher, Task& task) noexcept {
    Result result;
    std::size_t next = 0;
    try {
      result.Ends.reserve(task.Outlines.size());
      while (next < task.Outlines.size()) {
        finisher.Finish(task.Outlines[next], result.Text);
        next += 1;
        result.Ends.push_back(result.Text.size());
      }
    } catch (...) {
      result.Error = std::current_exception();
      // Not a piece of the failing path's text, nor any path after it.
      result.Text.resize(result.Ends.empty() ? 0 : result.Ends.back());
      for (next += 1; next < task.Outlines.size(); ++next) {
        glyphs::Release_Path(task.Outlines[next]);
      }
    }
    result.Ready = true;
    const std::lock_guard<std::mutex> lock(mutex_);
    results_[static_cast<std::size_t>(task.Index - written_)] = std::move(result);
    done_.notify_all();
  }

  // The oldest waiting batch; the lock must be held and a batch wait.
  Task Take() {
    Task task = std::move(queue_.front());
    queue_.pop_front();
    queued_vertices_ -= task.Vertices;
    return task;
  }

  // Finishes one waiting batch on the calling thread; false when none waits.
  bool Help() {
    Task task;
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      if (queue_.empty()) return false;
      task = Take();
    }
    Run(own_, task);
    return true;
  }

  void Work() noexcept {
    // A worker that cannot set itself up takes no task: the others and the
    // reading thread do the work.
    try {
      Finisher finisher(p_, gray_, offset_, factor_, area_seen_);
      std::unique_lock<std::mutex> lock(mutex_);
      for (;;) {
        idle_ += 1;
        work_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
        idle_ -= 1;
        if (stopping_) break;
        Task task = Take();
        lock.unlock();
        Run(finisher, task);
        lock.lock();
      }
    } catch (...) {
    }
    storage::Hand_Back_Thread_Caches();
  }

  // Writes the results that are ready in order, and raises the first error
  // among them; with WAIT, first waits for the next one if any is
  // outstanding. Returns whether anything was left.
  bool Write_Ready(bool wait) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (results_.empty()) return false;
    if (wait) done_.wait(lock, [this] { return results_.front().Ready; });
    while (!results_.empty() && results_.front().Ready) {
      Result result = std::move(results_.front());
      results_.pop_front();
      written_ += 1;
      lock.unlock();
      // The first error raised here, the output's failure included, is the
      // last thing the writing does.
      failed_ = true;
      std::size_t from = 0;
      for (const std::size_t to : result.Ends) {
        Write(result.Text.data() + from, to - from);
        from = to;
      }
      if (result.Error) std::rethrow_exception(result.Error);
      failed_ = false;
      lock.lock();
    }
    return true;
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

  // Ends the workers and releases the paths that were never finished (there
  // are some only after an error).
  void Stop() {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      stopping_ = true;
    }
    work_.notify_all();
    for (std::thread& t : workers_) t.join();
    workers_.clear();
    for (const Task& task : queue_) {
      for (const Path path : task.Outlines) glyphs::Release_Path(path);
    }
    queue_.clear();
    for (const Path path : batch_.Outlines) glyphs::Release_Path(path);
    batch_ = Task{};
  }

  const Parameters& p_;
  const scan_paths::Cleaning* gray_;
  std::ostream& output_;
  vectors::Box frame_;
  Vector offset_;
  Real factor_;
  // Before own_, which refers to it.
  std::atomic<bool> area_seen_{false};
  Finisher own_;
  const int workers_wanted_;
  bool workers_refused_ = false;
  bool header_written_ = false;
  std::int64_t paths_written_ = 0;
  // An error has been raised in the writing: nothing after it is written.
  bool failed_ = false;

  std::mutex mutex_;
  std::condition_variable work_;
  std::condition_variable done_;
  Task batch_;
  std::deque<Task> queue_;
  std::int64_t queued_vertices_ = 0;
  // Results of the batches not yet written, the oldest first.
  std::deque<Result> results_;
  std::int64_t next_index_ = 0;
  std::int64_t written_ = 0;
  std::vector<std::thread> workers_;
  int idle_ = 0;
  bool stopping_ = false;
};

}  // namespace

Traced Trace(pipes::Byte_Stream& input, std::ostream& output, const Parameters& parameters) {
  const Real factor = glyphs::Units_Per_Staff_Height / parameters.Staff_Height;
  Traced traced;
  std::unique_ptr<Workshop> workshop;
  // A grayscale scan's cleaning, for its paths (none for a bitmap's).
  scan_paths::Cleaning gray = scan_paths::Gray_Preset(parameters.Staff_Height);
  if (parameters.Gray_Specks) {
    // The specks asked for, and no more.
    gray.Specks = *parameters.Gray_Specks;
    gray.Dust = 0.0;
    gray.Hair_Area = 0.0;
  }
  if (parameters.Gray_Radius) gray.Smoothing.Radius = *parameters.Gray_Radius;
  gray.Smoothing.Corner_Degrees = parameters.Smoothing.Corner_Degrees;
  bool is_gray = false;
  try {
    try {
      gray_sweep::Trace_Picture(
          input, parameters.Staff_Height,
          [&](gray_sweep::Picture picture) {
            const pbm::Size size = picture.Size;
            is_gray = picture.Gray;
            // The frame is the whole glyph's, moved the same way: a glyph
            // without paths carries it through the same transforms.
            const glyphs::Glyph frame = glyphs::New_Glyph();
            glyphs::Set_Frame(frame, 0, 0, size.Width, size.Height);
            const Vector offset{-parameters.Center_X, parameters.Center_Y - glyphs::Height(frame)};
            transforms::Translate(frame, offset);
            transforms::Scale(frame, factor);
            workshop = std::make_unique<Workshop>(parameters, is_gray ? &gray : nullptr, output,
                                                  glyphs::Frame(frame), offset, factor);
          },
          [&](Path path) {
            // Specks and holes too small for the drawing go as they close.
            if (is_gray ? scan_paths::Is_Speck(path, gray) : dust::Is_Dust(path, parameters.Specks)) {
              glyphs::Release_Path(path);
              return;
            }
            workshop->Closed(path);
          },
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
  if (workshop) traced.Paths = workshop->Paths_Written();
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
