/*
 * Layers thin functions over one top-down sweep: the glyph readers go through Trace_Paths, which
 * takes the header and leaves the raster to Trace_Rows. Paths leave through callbacks, so the
 * caller decides whether they are collected in a glyph or passed straight on.
 */
#include "trace/read_pbm.hpp"

#include <cstdint>
#include <memory>
#include <vector>

#include "raster/pbm.hpp"
#include "trace/sweep.hpp"

namespace read_pbm {

using glyphs::Path;

std::int64_t Trace_Paths(pipes::Byte_Stream& stream, const std::function<void(pbm::Size)>& sized,
                         const std::function<void(Path)>& closed) {
  const pbm::Size size = pbm::Read_Header(stream);
  sized(size);
  return Trace_Rows(stream, size, closed);
}

std::int64_t Trace_Rows(pipes::Byte_Stream& stream, pbm::Size size,
                        const std::function<void(Path)>& closed) {
  std::int64_t paths = 0;
  const sweep::Sweep::Closed each = [&](Path path, std::int64_t) {
    paths += 1;
    closed(path);
  };
  sweep::Sweep tracer(each);
  const std::unique_ptr<pbm::Bit_Row> row(pbm::New_Bit_Row(pbm::Row_Bytes(size.Width)));
  for (std::int32_t y = size.Height; y >= 1; --y) {
    pbm::Read_Row(stream, *row);
    sweep::Row_Changes(row->Data.get(), size.Width, tracer.Changes);
    tracer.Scan_Boundary(y);
  }
  // A raster of 3 rows has 4 boundaries: the loop scans 3, 2 and 1, each after reading the row
  // below it. Boundary 0 has no row below, and paths reaching the bottom edge close here.
  tracer.Scan_Boundary(0);
  return paths;
}

glyphs::Glyph Read_PBM(pipes::Byte_Stream& stream, const std::function<Path(Path)>& finish) {
  const glyphs::Glyph glyph = glyphs::New_Glyph();
  Trace_Paths(
      stream,
      [&](pbm::Size size) { glyphs::Set_Frame(glyph, 0, 0, size.Width, size.Height); },
      [&](Path path) { glyphs::Add_Path(glyph, finish ? finish(path) : path); });
  return glyph;
}

glyphs::Glyph Read_PBM(pipes::Byte_Stream& stream) { return Read_PBM(stream, nullptr); }

glyphs::Glyph Read_PBM() { return Read_PBM(*pipes::Standard_Input_Stream()); }

}  // namespace read_pbm
