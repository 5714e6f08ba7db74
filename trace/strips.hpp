// strips: a large bitmap traced in strips of rows side by side, with the
// paths handed on in the order, and with the vertices, of the sweep of the
// whole bitmap.
//
// The raster is cut into strips of Strip_Rows rows; each strip is swept on
// some thread, starting from the colour changes of the row above its top
// (sweep::Sweep). A path that closes within a strip is finished at once on
// the thread that swept it, while it is still in that thread's cache; the
// pieces the strip leaves at its seams go to the calling thread, which
// joins them with those of the strips above (seams::Joiner) and has each
// outline that becomes whole finished on some thread, from its corners. The
// calling thread hands every finished path on in the order the whole sweep
// closes them, and raises the first error in that order (the reading's, at
// the row where it failed; a path's finishing, at that path) once the paths
// before it are handed on: the same as the whole sweep gives, whatever the
// jobs and the strip size.
//
// The rows are read at their offsets by the threads that sweep them where
// the input allows (a regular file), else in order by one thread that does
// nothing else, a few strips ahead. Work in flight is bounded: strips and
// outlines, In_Flight_Per_Job per job. Memory: the strips in flight, the
// corners of the outlines still open at the seams, the finished texts not
// yet handed on; nothing grows with the height of the bitmap but what is
// open. A thread short of memory hands its strip or outline back to be done
// again (ordered_work), so the lack of memory fails the tracing only where
// one thread alone lacks it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "outline/glyphs.hpp"
#include "raster/pbm.hpp"
#include "text/pipes.hpp"

namespace strips {

// What a path became: its text and a word of what was done to it, both
// the caller's own.
struct Finished {
  std::string Text;
  unsigned Done = 0;
};

// Finishes the paths one thread has; made on that thread, used only there.
class Finisher {
public:
  virtual ~Finisher() = default;
  // Takes the path; raises its error (std::bad_alloc: see above).
  virtual Finished Finish(glyphs::Path path) = 0;
};

struct Settings {
  // Threads, the calling one included.
  int Jobs = 2;
  // Rows per strip, at least 1.
  std::int32_t Strip_Rows = 64;
  std::size_t In_Flight_Per_Job = 4;
};

using Make_Finisher = std::function<std::unique_ptr<Finisher>()>;
// A finished path's text and word, on the calling thread.
using Deliver = std::function<void(std::string_view text, unsigned done)>;

// Traces the raster of a bitmap of SIZE from STREAM, whose header has been
// read. An error DELIVER raises ends the tracing there and passes through;
// where it runs short of memory, it is called again with the same path
// once a worker has given its memory back (it must not have written
// anything then). MAKE and DELIVER, and what they refer to, are used only
// until Trace returns.
void Trace(pipes::Byte_Stream& stream, pbm::Size size, const Settings& settings,
           const Make_Finisher& make, const Deliver& deliver);

}  // namespace strips
