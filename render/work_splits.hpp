// work_splits: how a rendering is cut up and shared out; the picture never
// depends on it.
//
// The sizes are measured ones: on sheets of glyphs of 10000 x 14000 and
// 40000 x 40000 pixels, a column of five million and a glyph of 8001 x
// 24001, on 15 cores, bands of half these bytes cost more time on the large
// sheet, bands of twice them more memory for no time; passes of a quarter
// or eight times the budget change no time; bands of at most 64 rows make
// the column six times slower, of 1024 no faster. Each band is sized anew
// from the crossings at its top, so a band after a dense one is as large
// as its own crossings allow.
#pragma once

#include <cstdint>
#include <limits>

namespace work_splits {

struct Work_Split {
  // Threads that make bands, the calling one included.
  int Jobs = 1;
  // Bytes of crossings a band is swept with at once; 0 sweeps every
  // sub-row on its own.
  std::int64_t Working_Budget = std::int64_t{1} << 19;
  // Picture bytes of a band, about; a band is at least one row.
  std::int64_t Band_Bytes = std::int64_t{1} << 17;
  std::int64_t Most_Band_Rows = 256;
  // Bands to a picture at most: a band has at least Height / Most_Bands
  // rows (rounded up), whatever the sizes above say, so that a harness that
  // asks for bands of a row does not make a million of them for a tall
  // picture, each with its hand-over between threads.
  std::int64_t Most_Bands = std::numeric_limits<std::int64_t>::max();
  // Threads start only for pictures with at least this many crossings or
  // pixels.
  std::int64_t Threaded_Crossings = std::int64_t{1} << 16;
  std::int64_t Threaded_Pixels = std::int64_t{1} << 22;
};

}  // namespace work_splits
