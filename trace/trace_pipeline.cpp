#include "trace/trace_pipeline.hpp"

#include <condition_variable>
#include <deque>
#include <memory>
#include <exception>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "eps/eps.hpp"
#include "outline/transforms.hpp"
#include "trace/curves.hpp"
#include "trace/read_pbm.hpp"
#include "trace/stairs.hpp"

namespace trace_pipeline {

namespace {

using glyphs::Path;
using vectors::Vector;

// Everything a closed path goes through, with the curve fitter that one
// thread keeps from path to path.
class Finisher {
public:
  Finisher(const Parameters& p, Vector offset, Real factor)
      : p_(p), offset_(offset), factor_(factor) {}

  // Appends the path's EPS block to TEXT and releases the path.
  void Finish(Path path, std::string& text) {
    // A path that stair removal would flatten to nothing (a thin stroke on
    // its own) keeps its pixel outline, so that its ink stays in the glyph.
    bool collapsed = false;
    if (!p_.Pixels) path = stairs_.Remove(path, Stair_Tolerance, collapsed);
    if (!p_.Pixels && !collapsed && !p_.Straight) {
      fitter_.Clear();
      for (const Real tolerance : Curve_Tolerances) {
        // A pass that could merge nothing is not walked.
        if (tolerance < fitter_.Least_Error()) continue;
        path = fitter_.Make_Path_Curves(path, tolerance);
      }
    }
    transforms::Translate_And_Scale(path, offset_, factor_);
    eps::Append_Path_Text(path, text, p_.Debug);
    glyphs::Release_Path(path);
  }

private:
  const Parameters& p_;
  Vector offset_;
  Real factor_;
  stairs::Stair_Remover stairs_;
  curves::Curve_Fitter fitter_;
};

// The output is cut short because it cannot be written.
struct Output_Failed {};

// Takes the closed paths in order, has them finished (here or by workers)
// and writes their texts in the same order.
class Workshop {
public:
  Workshop(const Parameters& p, std::ostream& output, vectors::Box frame, Vector offset,
           Real factor)
      : p_(p), output_(output), frame_(frame), offset_(offset), factor_(factor),
        own_(p, offset, factor), workers_wanted_(p.Jobs > 1 ? p.Jobs - 1 : 0) {}

  Workshop(const Workshop&) = delete;
  Workshop& operator=(const Workshop&) = delete;

  ~Workshop() { Stop(); }

  void Closed(Path path) {
    if (workers_wanted_ == 0) {
      std::string text;
      own_.Finish(path, text);
      Write(text);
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
  // lines (when there was a path).
  void Finish(std::int64_t paths) {
    Drain();
    if (paths > 0) {
      eps::Write_Trailer(output_, p_.Debug);
      Check_Output();
    }
  }

  // After an error in the reading: writes what was closed before it.
  void Drain() {
    if (workers_wanted_ == 0 || failed_) return;
    if (!batch_.Outlines.empty()) Submit();
    while (Help()) Write_Ready(false);
    while (Write_Ready(true)) {
    }
  }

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
  struct Result {
    bool Ready = false;
    std::string Text;
    std::exception_ptr Error;
  };

  void Submit() {
    {
      std::unique_lock<std::mutex> lock(mutex_);
      batch_.Index = next_index_++;
      queued_vertices_ += batch_.Vertices;
      queue_.push_back(std::move(batch_));
      batch_ = Task{};
      results_.emplace_back();
      if (idle_ > 0) {
        work_.notify_one();
      } else if (static_cast<int>(workers_.size()) < workers_wanted_ && !workers_refused_ &&
                 Backlog_Outgrows_Workers()) {
        try {
          workers_.emplace_back([this] { Work(); });
        } catch (const std::system_error&) {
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

  void Run(Finisher& finisher, Task& task) {
    Result result;
    try {
      for (const Path path : task.Outlines) finisher.Finish(path, result.Text);
    } catch (...) {
      result.Error = std::current_exception();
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

  void Work() {
    Finisher finisher(p_, offset_, factor_);
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      idle_ += 1;
      work_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
      idle_ -= 1;
      if (stopping_) return;
      Task task = Take();
      lock.unlock();
      Run(finisher, task);
      lock.lock();
    }
  }

  // Writes the results that are ready in order; with WAIT, first waits for
  // the next one if any is outstanding. Returns whether anything was left.
  bool Write_Ready(bool wait) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (results_.empty()) return false;
    if (wait) done_.wait(lock, [this] { return results_.front().Ready; });
    while (!results_.empty() && results_.front().Ready) {
      Result result = std::move(results_.front());
      results_.pop_front();
      written_ += 1;
      lock.unlock();
      if (result.Error) {
        failed_ = true;
        std::rethrow_exception(result.Error);
      }
      Write(result.Text);
      lock.lock();
    }
    return true;
  }

  void Write(const std::string& text) {
    if (!header_written_) {
      eps::Write_Header(frame_, output_, p_.Debug);
      header_written_ = true;
    }
    output_.write(text.data(), static_cast<std::streamsize>(text.size()));
    Check_Output();
  }

  void Check_Output() {
    if (!output_) throw Output_Failed{};
  }

  void Stop() {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      stopping_ = true;
    }
    work_.notify_all();
    for (std::thread& t : workers_) t.join();
    workers_.clear();
  }

  const Parameters& p_;
  std::ostream& output_;
  vectors::Box frame_;
  Vector offset_;
  Real factor_;
  Finisher own_;
  const int workers_wanted_;
  bool workers_refused_ = false;
  bool header_written_ = false;
  // A path's error has been raised: nothing after it is written.
  bool failed_ = false;

  std::mutex mutex_;
  std::condition_variable work_;
  std::condition_variable done_;
  Task batch_;
  std::deque<Task> queue_;
  std::int64_t queued_vertices_ = 0;
  // Results of the paths not yet written, the oldest first.
  std::deque<Result> results_;
  std::int64_t next_index_ = 0;
  std::int64_t written_ = 0;
  std::vector<std::thread> workers_;
  int idle_ = 0;
  bool stopping_ = false;
};

}  // namespace

std::int64_t Trace(pipes::Byte_Stream& input, std::ostream& output, const Parameters& parameters) {
  const Real factor = glyphs::Units_Per_Staff_Height / parameters.Staff_Height;
  std::int64_t paths = 0;
  try {
    std::unique_ptr<Workshop> workshop;
    try {
      paths = read_pbm::Trace_Paths(
          input,
          [&](pbm::Size size) {
            // The frame is the whole glyph's, moved the same way: a glyph
            // without paths carries it through the same transforms.
            const glyphs::Glyph frame = glyphs::New_Glyph();
            glyphs::Set_Frame(frame, 0, 0, size.Width, size.Height);
            const Vector offset{-parameters.Center_X, parameters.Center_Y - glyphs::Height(frame)};
            transforms::Translate(frame, offset);
            transforms::Scale(frame, factor);
            workshop = std::make_unique<Workshop>(parameters, output, glyphs::Frame(frame),
                                                  offset, factor);
          },
          [&](Path path) { workshop->Closed(path); }, parameters.Jobs > 1);
    } catch (const Output_Failed&) {
      throw;
    } catch (...) {
      // What closed before the error is written; the error then stands.
      if (workshop) workshop->Drain();
      throw;
    }
    workshop->Finish(paths);
  } catch (const Output_Failed&) {
    // The caller reports the failed stream.
  }
  return paths;
}

}  // namespace trace_pipeline
