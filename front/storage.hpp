// storage: allocation of the objects that live until the process ends.
//
// Segments, list nodes, list records, glyphs and streams are made in great
// numbers and released rarely or never. A Pool hands them out from large
// chunks, so that one object costs no heap call; a released object goes on a
// free list for reuse. Pools hold only trivially destructible types, and
// their chunks stay reachable until the process ends. Release_All drops every
// object of every pool at once: only for harnesses that run a whole pipeline
// many times in one process (the fuzzers); every handle is invalid after it.
#pragma once

#include <cstddef>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define INK_POOL_POISON 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define INK_POOL_POISON 1
#endif
#endif
#ifdef INK_POOL_POISON
#include <sanitizer/asan_interface.h>
#define INK_POISON(p, n) ASAN_POISON_MEMORY_REGION((p), (n))
#define INK_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION((p), (n))
#else
#define INK_POISON(p, n) ((void)(p), (void)(n))
#define INK_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace storage {

class Pool_Base {
public:
  virtual void Drop_All() = 0;

protected:
  Pool_Base();
  ~Pool_Base() = default;
};

// Drops every object of every pool (see above).
void Release_All();

template <typename T>
class Pool final : public Pool_Base {
  static_assert(std::is_trivially_destructible_v<T>, "pooled objects are never destroyed");

public:
  static Pool& Instance() {
    // Never destroyed, so that the chunks stay reachable to the very end.
    static Pool* const instance = new Pool;
    return *instance;
  }

  template <typename... Args>
  T* New(Args&&... args) {
    return new (Allocate()) T(std::forward<Args>(args)...);
  }

  void Delete(T* object) {
    Slot* slot = reinterpret_cast<Slot*>(object);
    INK_POISON(slot, sizeof(Slot));
    INK_UNPOISON(&slot->next, sizeof(slot->next));
    slot->next = free_;
    INK_POISON(&slot->next, sizeof(slot->next));
    free_ = slot;
  }

  void Drop_All() override {
    for (Slot* chunk : chunks_) ::operator delete(chunk, std::align_val_t(alignof(Slot)));
    chunks_.clear();
    free_ = nullptr;
    next_ = end_ = nullptr;
  }

private:
  union Slot {
    Slot* next;
    alignas(T) unsigned char object[sizeof(T)];
  };
  static constexpr std::size_t Chunk_Slots = 4096;

  Pool() = default;

  void* Allocate() {
    if (free_ != nullptr) {
      Slot* slot = free_;
      INK_UNPOISON(&slot->next, sizeof(slot->next));
      free_ = slot->next;
      INK_UNPOISON(slot, sizeof(Slot));
      return slot;
    }
    if (next_ == end_) {
      Slot* chunk = static_cast<Slot*>(
          ::operator new(Chunk_Slots * sizeof(Slot), std::align_val_t(alignof(Slot))));
      chunks_.push_back(chunk);
      next_ = chunk;
      end_ = chunk + Chunk_Slots;
    }
    return next_++;
  }

  std::vector<Slot*> chunks_;
  Slot* free_ = nullptr;
  Slot* next_ = nullptr;
  Slot* end_ = nullptr;
};

template <typename T, typename... Args>
T* New(Args&&... args) {
  return Pool<T>::Instance().New(std::forward<Args>(args)...);
}

template <typename T>
void Delete(T* object) {
  Pool<T>::Instance().Delete(object);
}

}  // namespace storage
