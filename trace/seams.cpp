#include "trace/seams.hpp"

#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

namespace seams {

namespace {

[[noreturn]] void Mismatch(const char* what) {
  throw std::logic_error(std::string("seams: ") + what);
}

}  // namespace

void Whole_Outline::Free(Link* head) noexcept {
  // One at a time: a chain may run through thousands of strips.
  while (head != nullptr) {
    Link* next = head->Next;
    delete head;
    head = next;
  }
}

Whole_Outline& Whole_Outline::operator=(Whole_Outline&& other) noexcept {
  if (this != &other) {
    Free(head_);
    head_ = other.head_;
    cut_ = other.cut_;
    Event = other.Event;
    other.head_ = nullptr;
  }
  return *this;
}

Whole_Outline::~Whole_Outline() { Free(head_); }

std::size_t Whole_Outline::Size() const {
  std::size_t n = 0;
  for (const Link* l = head_; l != nullptr; l = l->Next) n += l->Points.size();
  return n;
}

Joiner::~Joiner() {
  for (Chain* chain : bottom_) {
    if (chain == nullptr) continue;
    Whole_Outline::Free(chain->Head);
    delete chain;
  }
}

void Joiner::Append(Link*& head, Link*& tail, Link* link) {
  if (tail == nullptr) {
    head = link;
  } else {
    tail->Next = link;
  }
  tail = link;
}

void Joiner::Join(std::vector<sweep::Piece>& pieces, std::int32_t bottom_ends,
                  std::vector<Whole_Outline>& whole) {
  const auto above = static_cast<std::int32_t>(bottom_.size());
  // All that can run short of memory comes first, while nothing is changed.
  // The piece at each end: at the top by position (entered there when the
  // position is odd), at the bottom (entered when even).
  std::vector<std::int32_t> at_top(static_cast<std::size_t>(above), -1);
  std::vector<std::int32_t> at_bottom(static_cast<std::size_t>(bottom_ends), -1);
  for (std::size_t k = 0; k < pieces.size(); ++k) {
    for (const sweep::Attachment& a : {pieces[k].Front, pieces[k].Back}) {
      std::vector<std::int32_t>& side = a.Top ? at_top : at_bottom;
      if (a.Position < 0 || a.Position >= static_cast<std::int32_t>(side.size()) ||
          side[static_cast<std::size_t>(a.Position)] != -1) {
        Mismatch("an end where there is none, or two");
      }
      side[static_cast<std::size_t>(a.Position)] = static_cast<std::int32_t>(k);
    }
  }
  for (const std::int32_t k : at_top) {
    if (k < 0) Mismatch("a chain without a piece below");
  }
  for (std::int32_t m = 0; m < bottom_ends; ++m) {
    if (at_bottom[static_cast<std::size_t>(m)] < 0) Mismatch("a bottom end without a piece");
  }
  std::vector<std::unique_ptr<Link>> links(pieces.size());
  for (std::unique_ptr<Link>& link : links) link = std::make_unique<Link>();
  std::vector<std::unique_ptr<Chain>> made(static_cast<std::size_t>(bottom_ends) / 2);
  for (std::unique_ptr<Chain>& chain : made) chain = std::make_unique<Chain>();
  std::vector<Chain*> below(static_cast<std::size_t>(bottom_ends), nullptr);
  std::vector<bool> taken(pieces.size(), false);
  whole.reserve(whole.size() + pieces.size());

  // From here on nothing allocates. Follows the outline from the front of
  // piece K through the chains above into the pieces below, appending to
  // HEAD and TAIL, until it leaves at the bottom (returns that back
  // position) or comes back to piece K (returns -1). LAST is the link of
  // the strip's piece with the latest event on the way.
  auto follow = [&](std::int32_t k, Link*& head, Link*& tail, Link*& last) -> std::int32_t {
    const std::int32_t first = k;
    for (;;) {
      const auto i = static_cast<std::size_t>(k);
      taken[i] = true;
      Link* link = links[i].release();
      link->Points = std::move(pieces[i].Points);
      link->Event = pieces[i].Event;
      link->After_Edge = pieces[i].After_Edge;
      Append(head, tail, link);
      if (last == nullptr || link->Event > last->Event) last = link;
      const sweep::Attachment back = pieces[i].Back;
      if (!back.Top) return back.Position;
      Chain* up = bottom_[static_cast<std::size_t>(back.Position)];
      if (up == nullptr) Mismatch("a back end above a back end");
      bottom_[static_cast<std::size_t>(back.Position)] = nullptr;
      const std::int32_t next_top = up->Back;
      if (up->Head != nullptr) {
        tail->Next = up->Head;
        tail = up->Tail;
      }
      delete up;
      k = at_top[static_cast<std::size_t>(next_top)];
      if (k == first) return -1;
      if (taken[static_cast<std::size_t>(k)]) Mismatch("a piece met twice");
    }
  };
  // The new chains, from their fronts at the bottom.
  for (std::int32_t m = 0; m < bottom_ends; m += 2) {
    Chain* chain = made[static_cast<std::size_t>(m / 2)].release();
    Link* last = nullptr;
    const std::int32_t back = follow(at_bottom[static_cast<std::size_t>(m)], chain->Head, chain->Tail, last);
    if (back < 0 || back % 2 != 1) Mismatch("a chain that does not leave at a back end");
    chain->Back = back;
    below[static_cast<std::size_t>(m)] = chain;
  }
  // What is left closes into rings: whole outlines, each starting after the
  // edge of its latest event.
  for (std::size_t k = 0; k < pieces.size(); ++k) {
    if (taken[k]) continue;
    Link* head = nullptr;
    Link* tail = nullptr;
    Link* last = nullptr;
    if (follow(static_cast<std::int32_t>(k), head, tail, last) >= 0) Mismatch("a ring with an end");
    // The ring turned to begin at the closing piece.
    if (last != head) {
      Link* before = head;
      while (before->Next != last) before = before->Next;
      tail->Next = head;
      before->Next = nullptr;
      head = last;
    }
    Whole_Outline outline;
    outline.Event = last->Event;
    outline.head_ = head;
    outline.cut_ = last->After_Edge;
    whole.push_back(std::move(outline));
  }
  for (const Chain* chain : bottom_) {
    if (chain != nullptr) Mismatch("a chain above that no piece met");
  }
  bottom_.swap(below);
}

}  // namespace seams
