#include "trace/sweep.hpp"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "front/storage.hpp"
#include "outline/straights.hpp"

namespace sweep {

using glyphs::Path;

namespace {

// The first node, or null for the empty list.
template <typename E>
lists::Node<E> Head(lists::List<E> list) {
  return list == nullptr ? nullptr : list->First;
}

}  // namespace
using real_numbers::Real;

void Row_Changes(const std::uint8_t* data, std::int32_t width, std::vector<std::int32_t>& changes) {
  bool black = false;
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

Sweep::~Sweep() {
  // Whatever is left open (after an error, maybe in the middle of a step)
  // goes, each path once: marked first, then gathered, without allocating.
  for (End_Node n = Head(ends_); n != nullptr; n = lists::Next_Node(n)) n->Element.Open->Gathered = false;
  for (Open_Path* open : hanging_) open->Gathered = false;
  Open_Path* gathered = nullptr;
  auto gather = [&](Open_Path* open) {
    if (open->Gathered) return;
    open->Gathered = true;
    open->Next_Gathered = gathered;
    gathered = open;
  };
  for (End_Node n = Head(ends_); n != nullptr; n = lists::Next_Node(n)) gather(n->Element.Open);
  for (Open_Path* open : hanging_) gather(open);
  Clear_Ends();
  while (gathered != nullptr) {
    Open_Path* next = gathered->Next_Gathered;
    Release(gathered);
    gathered = next;
  }
}

void Sweep::Clear_Ends() {
  while (!lists::Is_Empty(ends_)) {
    lists::Reset(ends_);
    lists::Next(ends_);
    ends_ = lists::Delete_Current(ends_);
  }
}

void Sweep::Prepend(Chain& chain, Corner c) {
  if (chain.Head == nullptr || chain.Head->First == 0) {
    Block* b = storage::New<Block>();
    b->Next = chain.Head;
    b->First = b->End = Block_Corners;
    chain.Head = b;
    if (chain.Tail == nullptr) chain.Tail = b;
  }
  chain.Head->Items[--chain.Head->First] = c;
  chain.Count += 1;
}

void Sweep::Append(Chain& chain, Corner c) {
  if (chain.Tail == nullptr || chain.Tail->End == Block_Corners) {
    Block* b = storage::New<Block>();
    b->Next = nullptr;
    b->First = b->End = 0;
    if (chain.Tail == nullptr) {
      chain.Head = b;
    } else {
      chain.Tail->Next = b;
    }
    chain.Tail = b;
  }
  chain.Tail->Items[chain.Tail->End++] = c;
  chain.Count += 1;
}

void Sweep::Release(Chain& chain) {
  for (Block* b = chain.Head; b != nullptr;) {
    Block* next = b->Next;
    storage::Delete(b);
    b = next;
  }
  chain = Chain{};
}

// The closed path of a chain's corners, as straight segments.
glyphs::Path Sweep::Path_Of(const Chain& chain) {
  Path path = nullptr;
  try {
    for (const Block* b = chain.Head; b != nullptr; b = b->Next) {
      for (std::int32_t i = b->First; i < b->End; ++i) {
        path = lists::Append(path, straights::New_Straight({static_cast<Real>(b->Items[i].X),
                                                            static_cast<Real>(b->Items[i].Y)}));
      }
    }
  } catch (...) {
    if (path != nullptr) glyphs::Release_Path(path);
    throw;
  }
  return path;
}

void Sweep::Put(Chain& chain, vectors::Vector p, bool prepend) {
  static_assert(sizeof(vectors::Vector) == 2 * sizeof(Corner));
  Corner halves[2];
  std::memcpy(halves, &p, sizeof halves);
  if (prepend) {
    Prepend(chain, halves[1]);
    Prepend(chain, halves[0]);
  } else {
    Append(chain, halves[0]);
    Append(chain, halves[1]);
  }
}

void Sweep::Run_Points(Chain& chain, std::int32_t x, std::int32_t to, bool prepend) const {
  for (; x != to; x += x < to ? 1 : -1) Put(chain, points_->Horizontal(x < to ? x : x - 1), prepend);
}

glyphs::Path Sweep::Path_Of_Points(const Chain& chain) {
  Path path = nullptr;
  try {
    Corner halves[2];
    int have = 0;
    for (const Block* b = chain.Head; b != nullptr; b = b->Next) {
      for (std::int32_t i = b->First; i < b->End; ++i) {
        halves[have++] = b->Items[i];
        if (have < 2) continue;
        have = 0;
        vectors::Vector p;
        std::memcpy(&p, halves, sizeof p);
        path = lists::Append(path, straights::New_Straight(p));
      }
    }
  } catch (...) {
    if (path != nullptr) glyphs::Release_Path(path);
    throw;
  }
  return path;
}

Sweep::Open_Path* Sweep::New_Open() {
  Open_Path* open = storage::New<Open_Path>();
  open->Outline = Chain{};
  open->Ends[0] = open->Ends[1] = nullptr;
  open->Top[0] = open->Top[1] = -1;
  open->Event = -1;
  open->After_Edge = 0;
  open->Gathered = false;
  open->Next_Gathered = nullptr;
  return open;
}

void Sweep::Release(Open_Path* open) {
  Release(open->Outline);
  storage::Delete(open);
}

void Sweep::Start(const std::vector<std::int32_t>& above) {
  lists::Reset(ends_);
  for (std::size_t i = 0; i < above.size(); ++i) {
    Open_Path* open = New_Open();
    open->Top[1] = static_cast<std::int32_t>(i);
    ends_ = lists::Append(ends_, Path_End{open, above[i]});
    open->Ends[0] = lists::Last_Node(ends_);
  }
}

void Sweep::Scan_Boundary(std::int32_t boundary) {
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

// A run below that touches nothing above: a new top edge.
void Sweep::Start_Run() {
  const std::int32_t a = Changes[next_change_];
  const std::int32_t b = Changes[next_change_ + 1];
  next_change_ += 2;
  Open_Path* open = New_Open();
  try {
    if (points_ != nullptr) {
      Run_Points(open->Outline, outside_ ? a : b, outside_ ? b : a, false);
    } else {
      Append(open->Outline, Corner_At(outside_ ? a : b));
      Append(open->Outline, Corner_At(outside_ ? b : a));
    }
  } catch (...) {
    Release(open);
    throw;
  }
  ends_ = lists::Insert_Before_Current(ends_, Path_End{open, a});
  open->Ends[0] = lists::Previous_Node(ends_);
  ends_ = lists::Insert_Before_Current(ends_, Path_End{open, b});
  open->Ends[1] = lists::Previous_Node(ends_);
}

// Two neighbouring ends with nothing below between them: a bottom edge.
void Sweep::Close_Ends() {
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
      Put(o1->Outline, Side_Point(e1.X), true);
      Put(o2->Outline, Side_Point(e2.X), false);
      Run_Points(o2->Outline, e2.X, e1.X, false);
    } else {
      Put(o1->Outline, Side_Point(e1.X), false);
      Run_Points(o1->Outline, e1.X, e2.X, false);
      Put(o2->Outline, Side_Point(e2.X), true);
    }
  } else if (outside_) {
    Prepend(o1->Outline, Corner_At(e1.X));
    Append(o2->Outline, Corner_At(e2.X));
  } else {
    Append(o1->Outline, Corner_At(e1.X));
    Prepend(o2->Outline, Corner_At(e2.X));
  }
  const std::int64_t event = events_++;
  if (o1 == o2) {
    // Its ends are gone from the sweep: released here whatever fails.
    Path outline = nullptr;
    try {
      outline = points_ != nullptr ? Path_Of_Points(o1->Outline) : Path_Of(o1->Outline);
    } catch (...) {
      Release(o1);
      throw;
    }
    Release(o1);
    closed_(outline, event);
    return;
  }
  Open_Path* joined = outside_ ? o2 : o1;
  Open_Path* absorbed = outside_ ? o1 : o2;
  // The joined path goes on at the first corner of the absorbed one.
  const std::int64_t after_edge = joined->Outline.Count;
  joined->Outline.Tail->Next = absorbed->Outline.Head;
  joined->Outline.Tail = absorbed->Outline.Tail;
  joined->Outline.Count += absorbed->Outline.Count;
  absorbed->Outline = Chain{};
  // Exactly one end of each path was just deleted; the other end of the
  // absorbed path now is the joined one's, an open end or one at the top.
  const int absorbed_gone = absorbed->Ends[0] == n1 || absorbed->Ends[0] == n2 ? 0 : 1;
  const int joined_gone = joined->Ends[0] == n1 || joined->Ends[0] == n2 ? 0 : 1;
  const End_Node remaining = absorbed->Ends[1 - absorbed_gone];
  if (remaining != nullptr) remaining->Element.Open = joined;
  joined->Ends[joined_gone] = remaining;
  joined->Top[joined_gone] = absorbed->Top[1 - absorbed_gone];
  storage::Delete(absorbed);
  if (joined->Ends[0] == nullptr && joined->Ends[1] == nullptr) {
    joined->Event = event;
    joined->After_Edge = after_edge;
    hanging_.push_back(joined);
  }
}

// An edge that goes on from the row above into the row below.
void Sweep::Continue_End() {
  const std::int32_t c = Changes[next_change_];
  next_change_ += 1;
  Path_End e = lists::Current_Element(ends_);
  if (points_ != nullptr) {
    // Every row an edge goes down adds its point, straight on or not.
    Chain& chain = e.Open->Outline;
    Put(chain, Side_Point(e.X), outside_);
    Run_Points(chain, e.X, c, outside_);
    e.X = c;
    lists::Replace_Current(ends_, e);
  } else if (c != e.X) {
    Open_Path* open = e.Open;
    if (outside_) {
      Prepend(open->Outline, Corner_At(e.X));
      Prepend(open->Outline, Corner_At(c));
    } else {
      Append(open->Outline, Corner_At(e.X));
      Append(open->Outline, Corner_At(c));
    }
    e.X = c;
    lists::Replace_Current(ends_, e);
  }
  outside_ = !outside_;
  lists::Next(ends_);
}

namespace {

// The end at a top position is a piece's front when the position is odd, at
// a bottom position when it is even.
bool Is_Front(const Attachment& a) { return (a.Position % 2 == 1) == a.Top; }

}  // namespace

std::vector<Piece> Sweep::Take_Pieces(std::int32_t& bottom_ends) {
  // Room for every path first: from here on the paths are the sweep's to
  // release whatever fails.
  std::vector<Open_Path*> opens;
  opens.reserve(static_cast<std::size_t>(lists::Length(ends_)) + hanging_.size());
  // Each open path's ends at the bottom, by their positions there; a path
  // is taken once its last open end is seen.
  std::int32_t position = 0;
  for (End_Node n = Head(ends_); n != nullptr; n = lists::Next_Node(n), ++position) {
    Open_Path* open = n->Element.Open;
    const int slot = open->Ends[0] == n ? 0 : 1;
    open->Ends[slot] = nullptr;
    open->Top[slot] = -2 - position;  // a bottom position, told from a top one
    if (open->Ends[1 - slot] == nullptr) opens.push_back(open);
  }
  bottom_ends = position;
  opens.insert(opens.end(), hanging_.begin(), hanging_.end());
  Clear_Ends();
  hanging_.swap(opens);
  std::vector<Piece> pieces;
  pieces.reserve(hanging_.size());
  for (Open_Path* open : hanging_) {
    Piece piece;
    const Attachment a[2] = {
        open->Top[0] >= 0 ? Attachment{true, open->Top[0]} : Attachment{false, -2 - open->Top[0]},
        open->Top[1] >= 0 ? Attachment{true, open->Top[1]} : Attachment{false, -2 - open->Top[1]}};
    if (Is_Front(a[0]) == Is_Front(a[1])) throw std::logic_error("sweep: a piece with two fronts");
    piece.Front = Is_Front(a[0]) ? a[0] : a[1];
    piece.Back = Is_Front(a[0]) ? a[1] : a[0];
    piece.Event = open->Event;
    piece.After_Edge = static_cast<std::size_t>(open->After_Edge);
    piece.Points.resize(static_cast<std::size_t>(open->Outline.Count));
    Corner* to = piece.Points.data();
    for (const Block* b = open->Outline.Head; b != nullptr; b = b->Next) {
      to = std::copy(b->Items + b->First, b->Items + b->End, to);
    }
    pieces.push_back(std::move(piece));
  }
  // All taken: now the paths go.
  for (Open_Path* open : hanging_) Release(open);
  hanging_.clear();
  return pieces;
}

}  // namespace sweep
