// storage: allocation of the objects the outline is made of.
//
// Segments, list nodes, list records, glyphs and streams are made in great
// numbers. A Pool hands them out from large chunks, so that one object costs
// no heap call; a released object goes on a free list for reuse. Pools hold
// only trivially destructible types, and their chunks stay reachable until
// the process ends (memory goes back to the pool, not to the system).
//
// Pools may be used from many threads at once, and an object may be released
// by another thread than the one that made it. Each thread keeps its own free
// list and carves its own chunk, so the common case takes no lock; a thread
// that gathers many released objects hands them to the pool in one batch,
// where any thread that runs dry takes them (the tracer's reading thread
// makes the pixel outlines that its workers release). A thread that ends
// calls Hand_Back_Thread_Caches first, or what it released stays unused.
// The per-thread state has no destructor: the C library would have to
// register one on the thread's first use, and where that allocation fails
// it aborts the process.
//
// Release_All drops every object of every pool at once: only for harnesses
// that run a whole pipeline many times in one process (the fuzzers), while no
// other thread uses a pool; every handle is invalid after it.
#pragma once

#include <algorithm>
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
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
  virtual void Hand_Back_Here() = 0;

protected:
  Pool_Base() = default;
  ~Pool_Base() = default;
  // Registers a pool that is whole: another thread may call it at once.
  static Pool_Base* Register(Pool_Base* pool);
};

// Drops every object of every pool (see above).
void Release_All();

// Hands the calling thread's free lists of every pool to the pools, and the
// rest of its chunks (see above). Like every release, it never fails, and it
// needs no memory.
void Hand_Back_Thread_Caches() noexcept;

// Counts the calls of Release_All, so that each thread can tell that its own
// free list and chunk are gone.
inline std::atomic<std::uint64_t> Era{0};

template <typename T>
class Pool final : public Pool_Base {
  static_assert(std::is_trivially_destructible_v<T>, "pooled objects are never destroyed");

public:
  static Pool& Instance() {
    // Never destroyed, so that the chunks stay reachable to the very end.
    static Pool* const instance = static_cast<Pool*>(Register(new Pool));
    return *instance;
  }

  template <typename... Args>
  T* New(Args&&... args) {
    return new (Allocate()) T(std::forward<Args>(args)...);
  }

  void Delete(T* object) noexcept {
    Local& local = Here();
    Slot* slot = reinterpret_cast<Slot*>(object);
    INK_POISON(slot, sizeof(Slot));
    Push_Free(local, slot);
    if (local.count >= Batch_Slots) Give_Back(local);
  }

  void Hand_Back_Here() override {
    Local& local = Here();
    // The rest of the thread's chunk too: a thread that stops early (short
    // of memory, say) must not keep what it never used.
    for (; local.next != local.end; ++local.next) Push_Free(local, local.next);
    local.next = local.end = nullptr;
    if (local.count != 0) Give_Back(local);
  }

  void Drop_All() override {
    const std::lock_guard<std::mutex> lock(mutex_);
    while (chunks_ != nullptr) {
      Slot* next = chunks_->next;
      ::operator delete(chunks_, std::align_val_t(alignof(Slot)));
      chunks_ = next;
    }
    batch_count_ = 0;
  }

private:
  union Slot {
    Slot* next;
    alignas(T) unsigned char object[sizeof(T)];
  };
  static constexpr std::size_t Chunk_Slots = 1024;
  // A thread keeps what it releases, up to about this many bytes a pool,
  // for its own next objects: memory it touched last, in its own cache.
  // Beyond that it gives a batch to the pool (a thread that releases more
  // than it makes would hold memory that others need).
  static constexpr std::size_t Kept_Bytes = std::size_t{1} << 18;
  static constexpr std::size_t Batch_Slots = std::max<std::size_t>(512, Kept_Bytes / sizeof(T));
  // The batches the pool holds at most; a batch given back beyond them is
  // spliced onto one of them, so that giving back never needs memory.
  static constexpr std::size_t Most_Batches = 64;

  // A free list: its first and last slot and its length.
  struct Batch {
    Slot* Head;
    Slot* Tail;
    std::size_t Count;
  };

  // One thread's free list and the rest of the chunk it carves from.
  struct Local {
    Slot* free = nullptr;
    Slot* tail = nullptr;
    std::size_t count = 0;
    Slot* next = nullptr;
    Slot* end = nullptr;
    std::uint64_t era = 0;
  };
  static_assert(std::is_trivially_destructible_v<Local>, "see the per-thread state above");

  Pool() = default;

  // SLOT onto the thread's free list (its link the only part not poisoned).
  static void Push_Free(Local& local, Slot* slot) noexcept {
    INK_UNPOISON(&slot->next, sizeof(slot->next));
    slot->next = local.free;
    INK_POISON(&slot->next, sizeof(slot->next));
    if (local.free == nullptr) local.tail = slot;
    local.free = slot;
    local.count += 1;
  }

  static Local& Here() {
    thread_local Local local;
    const std::uint64_t era = Era.load(std::memory_order_relaxed);
    if (local.era != era) local = Local_Of(era);
    return local;
  }

  static Local Local_Of(std::uint64_t era) {
    Local fresh;
    fresh.era = era;
    return fresh;
  }

  void Give_Back(Local& local) noexcept {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      if (batch_count_ < Most_Batches) {
        batches_[batch_count_++] = Batch{local.free, local.tail, local.count};
      } else {
        Batch& b = batches_[batch_count_ - 1];
        INK_UNPOISON(&local.tail->next, sizeof(local.tail->next));
        local.tail->next = b.Head;
        INK_POISON(&local.tail->next, sizeof(local.tail->next));
        b.Head = local.free;
        b.Count += local.count;
      }
    }
    local.free = local.tail = nullptr;
    local.count = 0;
  }

  void* Allocate() {
    Local& local = Here();
    // Carving needs no lock; the pool's batches are looked at only once the
    // thread's chunk is used up.
    if (local.free == nullptr && local.next == local.end) Refill(local);
    if (local.free != nullptr) {
      Slot* slot = local.free;
      INK_UNPOISON(&slot->next, sizeof(slot->next));
      local.free = slot->next;
      local.count -= 1;
      if (local.free == nullptr) local.tail = nullptr;
      INK_UNPOISON(slot, sizeof(Slot));
      return slot;
    }
    if (local.next == local.end) {
      // The first slot of a chunk links the chunks, for Drop_All.
      Slot* chunk = static_cast<Slot*>(
          ::operator new((Chunk_Slots + 1) * sizeof(Slot), std::align_val_t(alignof(Slot))));
      {
        const std::lock_guard<std::mutex> lock(mutex_);
        chunk->next = chunks_;
        chunks_ = chunk;
      }
      local.next = chunk + 1;
      local.end = chunk + 1 + Chunk_Slots;
    }
    return local.next++;
  }

  // Takes a batch that other threads gave back, if there is one.
  void Refill(Local& local) {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (batch_count_ == 0) return;
    const Batch b = batches_[--batch_count_];
    local.free = b.Head;
    local.tail = b.Tail;
    local.count = b.Count;
  }

  std::mutex mutex_;
  Slot* chunks_ = nullptr;
  std::array<Batch, Most_Batches> batches_{};
  std::size_t batch_count_ = 0;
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
