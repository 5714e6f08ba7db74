#include "trace/strips.hpp"

#include <algorithm>
#include <deque>
#include <exception>
#include <limits>
#include <new>
#include <utility>
#include <variant>
#include <vector>

#include "front/errors.hpp"
#include "front/ordered_work.hpp"
#include "outline/straights.hpp"
#include "trace/seams.hpp"
#include "trace/sweep.hpp"

namespace strips {

namespace {

using glyphs::Path;

constexpr std::int64_t No_Event = std::numeric_limits<std::int64_t>::max();

// Rows of the raster as read in order, for a strip: those it got, and the
// error that stopped the reading after them.
struct Rows_Read {
  std::unique_ptr<std::uint8_t[]> Bytes;
  std::int32_t Count = 0;
  std::exception_ptr Error;
};

struct Strip_Job {
  // The strip's top row, counted from the top of the raster from 0, and its
  // number of rows; the bottom strip also sweeps the boundary under them.
  std::int32_t First_Row = 0;
  std::int32_t Rows = 0;
  bool Last = false;
  // For an input read in order: the row above (where there is one), and the
  // strip's rows. Empty: they are read at their offsets.
  std::unique_ptr<std::uint8_t[]> Above;
  Rows_Read Read;
  bool In_Order = false;
};

// An outline made whole at a seam, finished in its place by a batch of
// them: its result is written there, and its corners go once it is.
struct Whole {
  std::int64_t Event;
  seams::Whole_Outline Outline;
  bool Finished = false;
  strips::Finished Path;
  std::exception_ptr Error;
};

// Whole outlines side by side, handed over together: one hand-over costs
// more than the finishing of a small outline.
struct Outline_Batch {
  Whole* First;
  std::size_t Count;
};
struct Batch_Done {};

using Job = std::variant<Strip_Job, Outline_Batch>;

struct Entry {
  std::int64_t Event;
  std::size_t End;  // where its text ends in the strip's text
  unsigned Done;
};

struct Strip_Result {
  // The paths that closed within the strip, in order, up to the first error.
  std::string Text;
  std::vector<Entry> Paths;
  // The first error and the event it stands at: a path's own, or for the
  // reading the event the next path would have had.
  std::exception_ptr Error;
  std::int64_t Error_Event = No_Event;
  std::vector<sweep::Piece> Pieces;
  std::int32_t Bottom_Ends = 0;
};

using Outcome = std::variant<Strip_Result, Batch_Done>;

// What every thread reads and none changes.
struct Raster {
  pipes::Byte_Stream& Stream;
  pbm::Size Size;
  std::size_t Row_Bytes;
  // Where the raster begins, for an input read at offsets.
  std::uint64_t Offset;
};

// Rows read at their offsets at once, at most this many bytes of them.
constexpr std::size_t Read_Bytes = std::size_t{1} << 16;

struct Bench {
  std::unique_ptr<Finisher> Finish;
  // Rows First .. First + Count - 1 of the raster, as read.
  std::unique_ptr<std::uint8_t[]> Rows;
  std::int32_t First = 0;
  std::int32_t Count = 0;
  std::vector<std::int32_t> Above;
};

// Row ROW of the raster (from the top), read at its offset with the rows
// after it up to LAST, as many as a read holds.
const std::uint8_t* Row_At(const Raster& raster, Bench& bench, std::int32_t row, std::int32_t last) {
  if (row < bench.First || row >= bench.First + bench.Count) {
    const auto most = static_cast<std::int32_t>(std::max<std::size_t>(1, Read_Bytes / raster.Row_Bytes));
    if (!bench.Rows) bench.Rows.reset(new std::uint8_t[static_cast<std::size_t>(most) * raster.Row_Bytes]);
    const std::int32_t count = std::min(most, last - row + 1);
    const std::uint64_t at = raster.Offset + static_cast<std::uint64_t>(row) * raster.Row_Bytes;
    const std::size_t got =
        raster.Stream.Read_At(at, bench.Rows.get(), static_cast<std::size_t>(count) * raster.Row_Bytes);
    bench.First = row;
    bench.Count = static_cast<std::int32_t>(got / raster.Row_Bytes);
    if (bench.Count == 0) throw errors::End_Error("raster ends inside a row");
  }
  return bench.Rows.get() + static_cast<std::size_t>(row - bench.First) * raster.Row_Bytes;
}

Strip_Result Sweep_Strip(const Raster& raster, Bench& bench, const Strip_Job& job) {
  Strip_Result r;
  const sweep::Sweep::Closed closed = [&](Path path, std::int64_t event) {
    // After the first error nothing more is finished: it would not be
    // handed on.
    if (r.Error) {
      glyphs::Release_Path(path);
      return;
    }
    try {
      Finished f = bench.Finish->Finish(path);
      r.Text += f.Text;
      r.Paths.push_back({event, r.Text.size(), f.Done});
    } catch (const std::bad_alloc&) {
      throw;
    } catch (...) {
      r.Error = std::current_exception();
      r.Error_Event = event;
    }
  };
  sweep::Sweep s(closed);
  const std::int32_t width = raster.Size.Width;
  const auto failed_reading = [&] {
    if (!r.Error) {
      r.Error = std::current_exception();
      r.Error_Event = s.Events();
    }
  };
  bool read_all = true;
  try {
    bench.Above.clear();
    if (job.First_Row > 0) {
      const std::uint8_t* above =
          job.In_Order ? job.Above.get() : Row_At(raster, bench, job.First_Row - 1, job.First_Row - 1);
      sweep::Row_Changes(above, width, bench.Above);
    }
    s.Start(bench.Above);
  } catch (const std::bad_alloc&) {
    throw;
  } catch (...) {
    failed_reading();
    read_all = false;
  }
  for (std::int32_t i = 0; read_all && i < job.Rows; ++i) {
    const std::int32_t row = job.First_Row + i;
    try {
      const std::uint8_t* bytes = nullptr;
      if (job.In_Order) {
        if (i >= job.Read.Count) std::rethrow_exception(job.Read.Error);
        bytes = job.Read.Bytes.get() + static_cast<std::size_t>(i) * raster.Row_Bytes;
      } else {
        bytes = Row_At(raster, bench, row, job.First_Row + job.Rows - 1);
      }
      sweep::Row_Changes(bytes, width, s.Changes);
    } catch (const std::bad_alloc&) {
      throw;
    } catch (...) {
      failed_reading();
      read_all = false;
      break;
    }
    s.Scan_Boundary(raster.Size.Height - row);
  }
  if (read_all && job.Last) s.Scan_Boundary(0);
  r.Pieces = s.Take_Pieces(r.Bottom_Ends);
  return r;
}

// Finishes the batch's outlines in order; one finished before the lack of
// memory stopped a batch stays finished when it is done again.
Batch_Done Finish_Outlines(Bench& bench, const Outline_Batch& batch) {
  for (std::size_t i = 0; i < batch.Count; ++i) {
    Whole& w = batch.First[i];
    if (w.Finished) continue;
    Path path = nullptr;
    try {
      w.Outline.Each_Corner([&](sweep::Corner c) {
        path = lists::Append(path, straights::New_Straight({static_cast<real_numbers::Real>(c.X),
                                                           static_cast<real_numbers::Real>(c.Y)}));
      });
    } catch (...) {
      if (path != nullptr) glyphs::Release_Path(path);
      throw;
    }
    try {
      w.Path = bench.Finish->Finish(path);
    } catch (const std::bad_alloc&) {
      throw;
    } catch (...) {
      w.Error = std::current_exception();
    }
    w.Outline = seams::Whole_Outline();
    w.Finished = true;
  }
  return {};
}

// Reads the strips' rows in order from an input that cannot be read at
// offsets; one thread does it (or the calling one, where it gets none).
// Its buffer is made by the calling thread, so that the reading itself
// needs no memory.
struct Read_Job {
  std::int32_t Rows = 0;
  std::unique_ptr<std::uint8_t[]> Bytes;
};

Rows_Read Read_Rows(const Raster& raster, Read_Job& job) {
  Rows_Read r;
  r.Bytes = std::move(job.Bytes);
  constexpr std::size_t piece = std::size_t{1} << 16;
  try {
    for (; r.Count < job.Rows; ++r.Count) {
      std::uint8_t* row = r.Bytes.get() + static_cast<std::size_t>(r.Count) * raster.Row_Bytes;
      for (std::size_t done = 0; done < raster.Row_Bytes;) {
        const std::size_t want = std::min(raster.Row_Bytes - done, piece);
        if (raster.Stream.Read(row + done, want) != want) {
          throw errors::End_Error("raster ends inside a row");
        }
        done += want;
      }
    }
  } catch (...) {
    r.Error = std::current_exception();
  }
  return r;
}

struct No_Bench {};

// A strip taken back and not yet handed on: its own paths, and the outlines
// it made whole, finished in batches elsewhere.
struct Pending {
  Strip_Result Strip;
  std::vector<Whole> Outlines;
  std::size_t Submitted = 0;
  std::size_t Outstanding = 0;
};

// Where a submitted job's outcome goes: a strip, or a batch of outlines of
// a pending strip.
struct Target {
  Pending* Owner;
  std::size_t Count;
};

// A batch ends where its corners reach this many, or its outlines this.
constexpr std::size_t Batch_Corners = 4096;
constexpr std::size_t Batch_Outlines = 256;

// The calling thread's side: strips and outlines submitted in order, the
// strips joined at their seams as they come back, the paths handed on in
// order. Every step here that can run short of memory either takes effect
// or leaves everything as it was, so that it can be tried again once a
// worker has given its memory back (ordered_work::Engine::Here).
class Assembler {
public:
  Assembler(const Raster& raster, const Settings& settings, bool in_order, const Make_Finisher& make,
            const Deliver& deliver)
      : raster_(raster), settings_(settings), in_order_(in_order), deliver_(deliver),
        count_((std::int64_t{raster.Size.Height} + settings.Strip_Rows - 1) / settings.Strip_Rows),
        engine_(Work_Settings(settings),
                [&make] {
                  auto bench = std::make_unique<Bench>();
                  bench->Finish = make();
                  return bench;
                },
                [this](Bench& bench, Job& job) -> Outcome {
                  if (const auto* strip = std::get_if<Strip_Job>(&job)) {
                    return Sweep_Strip(raster_, bench, *strip);
                  }
                  return Finish_Outlines(bench, std::get<Outline_Batch>(job));
                }),
        targets_(engine_.Window()) {
    if (in_order_) {
      ordered_work::Settings s;
      s.Jobs = 2;
      s.In_Flight_Per_Job = 2;
      s.One_At_A_Time = true;
      s.Retry_Short_Of_Memory = false;
      reader_ = std::make_unique<ordered_work::Engine<Read_Job, Rows_Read, No_Bench>>(
          s, [] { return std::make_unique<No_Bench>(); },
          [this](No_Bench&, Read_Job& job) { return Read_Rows(raster_, job); });
    }
  }

  void Run() {
    for (;;) {
      // Alone, what is in flight is finished and handed on first: it holds
      // memory that may be short.
      if (engine_.Workers() > 0 || engine_.Empty()) {
        Keep_Reading();
        if (Room() && Submit_Outline()) continue;
        if (Room() && next_strip_ < count_ && !stopped_ && !Outlines_Waiting()) {
          Submit_Strip();
          continue;
        }
      }
      if (engine_.Empty()) break;
      Take();
      Hand_On();
    }
    Hand_On();
  }

private:
  static ordered_work::Settings Work_Settings(const Settings& settings) {
    ordered_work::Settings s;
    s.Jobs = settings.Jobs;
    s.In_Flight_Per_Job = settings.In_Flight_Per_Job;
    return s;
  }

  // F on the calling thread, tried again while there is a worker (of the
  // strips, then the reading) to give its memory back.
  template <typename F>
  decltype(auto) Here(F&& f) {
    for (;;) {
      try {
        return f();
      } catch (const std::bad_alloc&) {
        if (engine_.Relieve()) continue;
        if (reader_ && reader_->Relieve()) continue;
        throw;
      }
    }
  }

  // Without workers (none given, or all stopped for the lack of memory) the
  // calling thread does one job after the other: more in flight would only
  // hold more memory, where it may be short.
  bool Room() const { return engine_.Workers() > 0 ? engine_.Has_Room() : engine_.Empty(); }

  std::int32_t Rows_Of(std::int64_t strip) const {
    const std::int64_t first = strip * settings_.Strip_Rows;
    return static_cast<std::int32_t>(std::min<std::int64_t>(settings_.Strip_Rows, raster_.Size.Height - first));
  }

  void Keep_Reading() {
    if (!reader_) return;
    // Alone for the lack of memory: the reading thread goes too, and the
    // calling thread reads.
    if (engine_.Workers() == 0 && !reader_relieved_ && engine_.Memory_Was_Short()) {
      reader_relieved_ = true;
      reader_->Relieve();
    }
    while (next_read_ < count_ && !read_failed_ &&
           (engine_.Workers() > 0 ? reader_->Has_Room() : reader_->Empty())) {
      Read_Job job;
      job.Rows = Rows_Of(next_read_);
      // Not cleared: a promised row with nothing behind it costs no memory.
      job.Bytes = Here([&] {
        return std::unique_ptr<std::uint8_t[]>(
            new std::uint8_t[static_cast<std::size_t>(job.Rows) * raster_.Row_Bytes]);
      });
      reader_->Submit(std::move(job));
      next_read_ += 1;
    }
  }

  bool Outlines_Waiting() const {
    for (const Pending& p : pending_) {
      if (p.Submitted < p.Outlines.size()) return true;
    }
    return false;
  }

  // A batch of the oldest outlines not yet submitted, if there are any.
  bool Submit_Outline() {
    for (Pending& p : pending_) {
      if (p.Submitted == p.Outlines.size()) continue;
      std::size_t count = 0;
      std::size_t corners = 0;
      while (p.Submitted + count < p.Outlines.size() && count < Batch_Outlines &&
             (count == 0 || corners + p.Outlines[p.Submitted + count].Outline.Size() <= Batch_Corners)) {
        corners += p.Outlines[p.Submitted + count].Outline.Size();
        count += 1;
      }
      Push_Target({&p, count});
      engine_.Submit(Outline_Batch{&p.Outlines[p.Submitted], count}, static_cast<std::int64_t>(corners));
      p.Submitted += count;
      return true;
    }
    return false;
  }

  void Submit_Strip() {
    Strip_Job job;
    job.First_Row = static_cast<std::int32_t>(next_strip_ * settings_.Strip_Rows);
    job.Rows = Rows_Of(next_strip_);
    job.Last = next_strip_ + 1 == count_;
    job.In_Order = in_order_;
    if (in_order_) {
      // The next strip's row above, made before anything is taken.
      std::unique_ptr<std::uint8_t[]> kept = Here([&] {
        return std::unique_ptr<std::uint8_t[]>(new std::uint8_t[raster_.Row_Bytes]);
      });
      job.Read = reader_->Take();
      job.Above = std::move(last_row_);
      if (job.Read.Error) {
        // Nothing after the rows the reading gave.
        read_failed_ = true;
        stopped_ = true;
      } else {
        std::copy_n(job.Read.Bytes.get() + static_cast<std::size_t>(job.Rows - 1) * raster_.Row_Bytes,
                    raster_.Row_Bytes, kept.get());
        last_row_ = std::move(kept);
      }
    }
    Push_Target({nullptr, 0});
    const std::int64_t weight = static_cast<std::int64_t>(job.Rows) * static_cast<std::int64_t>(raster_.Row_Bytes);
    engine_.Submit(std::move(job), weight);
    next_strip_ += 1;
  }

  // The targets of the jobs in flight, in order: a ring as large as the
  // engine's window.
  void Push_Target(Target t) {
    targets_[(first_target_ + target_count_) % targets_.size()] = t;
    target_count_ += 1;
  }
  Target Pop_Target() {
    const Target t = targets_[first_target_];
    first_target_ = (first_target_ + 1) % targets_.size();
    target_count_ -= 1;
    return t;
  }

  void Take() {
    Outcome outcome = engine_.Take();
    const Target target = Pop_Target();
    if (target.Owner != nullptr) {
      target.Owner->Outstanding -= target.Count;
      return;
    }
    // Strips after one that failed are not needed.
    if (joined_all_) return;
    Strip_Result& strip = std::get<Strip_Result>(outcome);
    // Each step apart, so that one tried again does not repeat another.
    Pending& p = Here([&]() -> Pending& { return pending_.emplace_back(); });
    std::vector<seams::Whole_Outline> whole;
    try {
      Here([&] {
        whole.clear();
        joiner_.Join(strip.Pieces, strip.Bottom_Ends, whole);
      });
    } catch (...) {
      pending_.pop_back();
      throw;
    }
    p.Strip = std::move(strip);
    p.Strip.Pieces.clear();
    p.Strip.Pieces.shrink_to_fit();
    // Only the outlines before the strip's first error are handed on.
    std::erase_if(whole, [&](const seams::Whole_Outline& w) { return w.Event > p.Strip.Error_Event; });
    Here([&] { p.Outlines.reserve(whole.size()); });
    for (seams::Whole_Outline& w : whole) {
      const std::int64_t event = w.Event;
      p.Outlines.push_back(Whole{event, std::move(w), false, {}, nullptr});
    }
    p.Outstanding = p.Outlines.size();
    if (p.Strip.Error) {
      joined_all_ = true;
      stopped_ = true;
    }
  }

  // Hands on the strips whose outlines are all finished, in order; raises
  // the first error.
  void Hand_On() {
    while (!pending_.empty() && pending_.front().Outstanding == 0 &&
           pending_.front().Submitted == pending_.front().Outlines.size()) {
      Pending& p = pending_.front();
      std::sort(p.Outlines.begin(), p.Outlines.end(),
                [](const Whole& a, const Whole& b) { return a.Event < b.Event; });
      std::size_t from = 0;
      std::size_t next = 0;
      const std::string_view text = p.Strip.Text;
      for (const Entry& e : p.Strip.Paths) {
        Hand_On_Outlines_Before(p, next, e.Event);
        Hand_On(text.substr(from, e.End - from), e.Done);
        from = e.End;
      }
      Hand_On_Outlines_Before(p, next, No_Event);
      if (p.Strip.Error) std::rethrow_exception(p.Strip.Error);
      pending_.pop_front();
    }
  }

  void Hand_On_Outlines_Before(Pending& p, std::size_t& next, std::int64_t event) {
    for (; next < p.Outlines.size() && p.Outlines[next].Event < event; ++next) {
      const Whole& w = p.Outlines[next];
      if (w.Error) std::rethrow_exception(w.Error);
      Hand_On(w.Path.Text, w.Path.Done);
    }
  }

  void Hand_On(std::string_view text, unsigned done) {
    Here([&] { deliver_(text, done); });
  }

  const Raster& raster_;
  const Settings settings_;
  const bool in_order_;
  const Deliver& deliver_;
  const std::int64_t count_;
  std::int64_t next_strip_ = 0;
  std::int64_t next_read_ = 0;
  bool read_failed_ = false;
  bool reader_relieved_ = false;
  // No more strips are submitted, and none more joined.
  bool stopped_ = false;
  bool joined_all_ = false;
  std::unique_ptr<std::uint8_t[]> last_row_;
  seams::Joiner joiner_;
  // Stable places: a whole outline's result goes to its strip's entry.
  std::deque<Pending> pending_;
  // Last but the targets: their destructors stop the threads before
  // anything they use goes.
  ordered_work::Engine<Job, Outcome, Bench> engine_;
  std::unique_ptr<ordered_work::Engine<Read_Job, Rows_Read, No_Bench>> reader_;
  std::vector<Target> targets_;
  std::size_t first_target_ = 0;
  std::size_t target_count_ = 0;
};

}  // namespace

void Trace(pipes::Byte_Stream& stream, pbm::Size size, const Settings& settings,
           const Make_Finisher& make, const Deliver& deliver) {
  Raster raster{stream, size, static_cast<std::size_t>(pbm::Row_Bytes(size.Width)), 0};
  const bool positioned = stream.Positioned(raster.Offset);
  Settings s = settings;
  s.Strip_Rows = std::max<std::int32_t>(1, s.Strip_Rows);
  Assembler assembler(raster, s, !positioned, make, deliver);
  assembler.Run();
}

}  // namespace strips
