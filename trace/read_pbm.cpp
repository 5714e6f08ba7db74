#include "trace/read_pbm.hpp"

#include <cstdint>
#include <cstring>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

#include "front/storage.hpp"
#include "outline/straights.hpp"
#include "raster/pbm.hpp"
#include "trace/edge_points.hpp"
#include "trace/row_blocks.hpp"

namespace read_pbm {

namespace {

using glyphs::Path;
using real_numbers::Real;

// Below this many pixels a reading thread costs more than it saves.
constexpr std::int64_t Read_Ahead_Pixels = std::int64_t{1} << 22;
constexpr std::size_t Rows_Per_Block = 32;

struct Open_Path;

// Where an open path reaches the current boundary.
struct Path_End {
  Open_Path* Open;
  std::int32_t X;
};

using End_List = lists::List<Path_End>;
using End_Node = lists::Node<Path_End>;

// An open path and the two nodes of Ends that name it, so that joining two
// paths renames the absorbed path's remaining end without a search.
struct Open_Path {
  Path Outline;
  End_Node Ends[2];
};

class Tracer {
public:
  // With POINTS, a vertex at every unit edge's point instead of every corner.
  Tracer(const std::function<void(Path)>& closed, const edge_points::Boundary* points = nullptr)
      : closed_(closed), points_(points) {}

  std::vector<std::int32_t> Changes;

  void Scan_Boundary(std::int32_t boundary) {
    y_ = boundary;
    outside_ = true;
    next_change_ = 0;
    lists::Reset(ends_);
    lists::Next(ends_);
    while (Has_Change() && !lists::No_Current(ends_)) {
      const std::int32_t c = Changes[next_change_];
      const Path_End& e = lists::Current_Element(ends_);
      if (next_change_ + 1 < Changes.size() && Changes[next_change_ + 1] < e.X) {
        Start_Run();
      } else if (lists::Has_Following(ends_) && lists::Following_Element(ends_).X < c) {
        Close_Ends();
      } else {
        Continue_End();
      }
    }
    while (Has_Change()) Start_Run();
    while (!lists::No_Current(ends_)) Close_Ends();
    Changes.clear();
  }

private:
  bool Has_Change() const { return next_change_ < Changes.size(); }

  lines::Segment Corner(std::int32_t x) const {
    return straights::New_Straight({static_cast<Real>(x), static_cast<Real>(y_)});
  }

  // The points of the horizontal unit edges from X towards TO, the one at X
  // first, added to PATH at its start (PREPEND) or at its end.
  Path Run_Points(Path path, std::int32_t x, std::int32_t to, bool prepend) const {
    for (; x != to; x += x < to ? 1 : -1) {
      const lines::Segment s = straights::New_Straight(points_->Horizontal(x < to ? x : x - 1));
      path = prepend ? lists::Prepend(path, s) : lists::Append(path, s);
    }
    return path;
  }

  // The point of the vertical unit edge at X in the row above the boundary.
  lines::Segment Side_Point(std::int32_t x) const {
    return straights::New_Straight(points_->Vertical(x));
  }

  // A run below that touches nothing above: a new top edge.
  void Start_Run() {
    const std::int32_t a = Changes[next_change_];
    const std::int32_t b = Changes[next_change_ + 1];
    next_change_ += 2;
    Path path = nullptr;
    if (points_ != nullptr) {
      path = outside_ ? Run_Points(path, a, b, false) : Run_Points(path, b, a, false);
    } else if (outside_) {
      path = lists::Append(lists::Append(path, Corner(a)), Corner(b));
    } else {
      path = lists::Append(lists::Append(path, Corner(b)), Corner(a));
    }
    Open_Path* open = storage::New<Open_Path>();
    open->Outline = path;
    ends_ = lists::Insert_Before_Current(ends_, Path_End{open, a});
    open->Ends[0] = lists::Previous_Node(ends_);
    ends_ = lists::Insert_Before_Current(ends_, Path_End{open, b});
    open->Ends[1] = lists::Previous_Node(ends_);
  }

  // Two neighbouring ends with nothing below between them: a bottom edge.
  void Close_Ends() {
    const End_Node n1 = ends_->Current;
    const Path_End e1 = lists::Current_Element(ends_);
    ends_ = lists::Delete_Current(ends_);
    const End_Node n2 = ends_ == nullptr ? nullptr : ends_->Current;
    const Path_End e2 = lists::Current_Element(ends_);
    ends_ = lists::Delete_Current(ends_);
    Open_Path* o1 = e1.Open;
    Open_Path* o2 = e2.Open;
    if (points_ != nullptr) {
      if (outside_) {
        o1->Outline = lists::Prepend(o1->Outline, Side_Point(e1.X));
        o2->Outline = Run_Points(lists::Append(o2->Outline, Side_Point(e2.X)), e2.X, e1.X, false);
      } else {
        o1->Outline = Run_Points(lists::Append(o1->Outline, Side_Point(e1.X)), e1.X, e2.X, false);
        o2->Outline = lists::Prepend(o2->Outline, Side_Point(e2.X));
      }
    } else if (outside_) {
      o1->Outline = lists::Prepend(o1->Outline, Corner(e1.X));
      o2->Outline = lists::Append(o2->Outline, Corner(e2.X));
    } else {
      o1->Outline = lists::Append(o1->Outline, Corner(e1.X));
      o2->Outline = lists::Prepend(o2->Outline, Corner(e2.X));
    }
    if (o1 == o2) {
      Finish(o1->Outline);
      storage::Delete(o1);
      return;
    }
    Open_Path* joined = outside_ ? o2 : o1;
    Open_Path* absorbed = outside_ ? o1 : o2;
    if (outside_) {
      joined->Outline = lists::Concatenate(o2->Outline, o1->Outline);
    } else {
      joined->Outline = lists::Concatenate(o1->Outline, o2->Outline);
    }
    // Exactly one end of each path was just deleted; the other end of the
    // absorbed path now names the joined one.
    const bool first_gone = absorbed->Ends[0] == n1 || absorbed->Ends[0] == n2;
    const End_Node remaining = first_gone ? absorbed->Ends[1] : absorbed->Ends[0];
    remaining->Element.Open = joined;
    const bool joined_first_gone = joined->Ends[0] == n1 || joined->Ends[0] == n2;
    joined->Ends[joined_first_gone ? 0 : 1] = remaining;
    // The absorbed list record now only shares the joined path's nodes.
    storage::Delete(absorbed->Outline);
    storage::Delete(absorbed);
  }

  // An edge that goes on from the row above into the row below.
  void Continue_End() {
    const std::int32_t c = Changes[next_change_];
    next_change_ += 1;
    Path_End e = lists::Current_Element(ends_);
    if (points_ != nullptr) {
      // Every row an edge goes down adds its point, straight on or not.
      Open_Path* open = e.Open;
      if (outside_) {
        open->Outline = Run_Points(lists::Prepend(open->Outline, Side_Point(e.X)), e.X, c, true);
      } else {
        open->Outline = Run_Points(lists::Append(open->Outline, Side_Point(e.X)), e.X, c, false);
      }
      e.X = c;
      lists::Replace_Current(ends_, e);
    } else if (c != e.X) {
      Open_Path* open = e.Open;
      if (outside_) {
        open->Outline = lists::Prepend(open->Outline, Corner(e.X));
        open->Outline = lists::Prepend(open->Outline, Corner(c));
      } else {
        open->Outline = lists::Append(open->Outline, Corner(e.X));
        open->Outline = lists::Append(open->Outline, Corner(c));
      }
      e.X = c;
      lists::Replace_Current(ends_, e);
    }
    outside_ = !outside_;
    lists::Next(ends_);
  }

  void Finish(Path path) {
    paths_ += 1;
    closed_(path);
  }

public:
  std::int64_t Paths() const { return paths_; }

private:
  const std::function<void(Path)>& closed_;
  const edge_points::Boundary* points_;
  std::int64_t paths_ = 0;
  End_List ends_ = nullptr;
  std::size_t next_change_ = 0;
  std::int32_t y_ = 0;
  bool outside_ = true;
};

// The x positions where the colour changes along the row, from white at the
// left; whole bytes that continue the current colour are passed over at once.
void Row_Changes(const pbm::Bit_Row& row, std::int32_t width, std::vector<std::int32_t>& changes) {
  bool black = false;
  const std::uint8_t* data = row.Data.get();
  const std::int64_t full_bytes = width / 8;
  std::int64_t k = 0;
  auto bits = [&](std::int64_t index, int count) {
    const std::uint8_t byte = data[index];
    for (int j = 0; j < count; ++j) {
      const bool bit = ((byte >> (7 - j)) & 1) != 0;
      if (bit != black) {
        changes.push_back(static_cast<std::int32_t>(index * 8 + j));
        black = bit;
      }
    }
  };
  while (k < full_bytes) {
    const std::uint8_t same = black ? 0xFF : 0x00;
    // Eight bytes at a time through long runs of one colour.
    const std::uint64_t same8 = black ? ~std::uint64_t{0} : 0;
    for (std::uint64_t word; k + 8 <= full_bytes; k += 8) {
      std::memcpy(&word, data + k, 8);
      if (word != same8) break;
    }
    while (k < full_bytes && data[k] == same) ++k;
    if (k == full_bytes) break;
    bits(k, 8);
    ++k;
  }
  if (width % 8 != 0) bits(full_bytes, static_cast<int>(width % 8));
  if (black) changes.push_back(width);
}

}  // namespace

std::int64_t Trace_Paths(pipes::Byte_Stream& stream, const std::function<void(pbm::Size)>& sized,
                         const std::function<void(Path)>& closed, Rows rows) {
  return Trace_Paths(stream, pnm::Read_Magic(stream), sized, closed, rows);
}

std::int64_t Trace_Rows(pbm::Size size, Row_Source& source,
                        const std::function<void(glyphs::Path)>& closed) {
  Tracer tracer(closed, &source.Points());
  for (std::int32_t y = size.Height; y >= 1; --y) {
    source.Next_Row(tracer.Changes);
    tracer.Scan_Boundary(y);
  }
  source.After_Last_Row();
  tracer.Scan_Boundary(0);
  return tracer.Paths();
}

std::int64_t Trace_Paths(pipes::Byte_Stream& stream, pnm::Magic_Number magic,
                         const std::function<void(pbm::Size)>& sized,
                         const std::function<void(Path)>& closed, Rows rows) {
  const pbm::Size size = pbm::Read_Header(stream, magic);
  sized(size);
  Tracer tracer(closed);
  std::unique_ptr<row_blocks::Reader> reader;
  if (rows == Rows::Read_Ahead && static_cast<std::int64_t>(size.Width) * size.Height >= Read_Ahead_Pixels) {
    try {
      // The raster row is made on the reading thread, its lack of memory an
      // error of the first block.
      auto row = std::make_shared<std::unique_ptr<pbm::Bit_Row>>();
      reader = std::make_unique<row_blocks::Reader>(
          size.Height, Rows_Per_Block,
          [&stream, size, row](std::vector<std::int32_t>& changes, std::vector<float>&) {
            if (!*row) row->reset(pbm::New_Bit_Row(pbm::Row_Bytes(size.Width)));
            pbm::Read_Row(stream, **row);
            Row_Changes(**row, size.Width, changes);
          });
    } catch (const std::exception&) {
      // No thread (or no memory for one) to be had: the rows are read here.
    }
  }
  if (reader) {
    for (std::int32_t y = size.Height; y >= 1; --y) {
      reader->Next(tracer.Changes);
      tracer.Scan_Boundary(y);
    }
  } else {
    const std::unique_ptr<pbm::Bit_Row> row(pbm::New_Bit_Row(pbm::Row_Bytes(size.Width)));
    for (std::int32_t y = size.Height; y >= 1; --y) {
      pbm::Read_Row(stream, *row);
      Row_Changes(*row, size.Width, tracer.Changes);
      tracer.Scan_Boundary(y);
    }
  }
  tracer.Scan_Boundary(0);
  return tracer.Paths();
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
