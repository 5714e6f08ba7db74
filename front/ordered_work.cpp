/*
 * Runs a function on a joinable pthread whose stack is normally mapped here, not by the C library.
 * Start_Thread fills the Thread record only once the thread exists; Join_Thread uses that record
 * to wait for the thread and then unmap its stack. A started thread that is never joined keeps its
 * stack mapped.
 */
#include "front/ordered_work.hpp"

#include <pthread.h>
#include <sys/mman.h>
#include <unistd.h>

namespace ordered_work {

static_assert(sizeof(pthread_t) == sizeof(unsigned long), "a thread's handle is kept in a word");

namespace {

// The sanitizers' own frames need the system's stacks.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr std::size_t Stack_Bytes = 0;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr std::size_t Stack_Bytes = 0;
#else
constexpr std::size_t Stack_Bytes = std::size_t{512} << 10;
#endif
#else
constexpr std::size_t Stack_Bytes = std::size_t{512} << 10;
#endif

}  // namespace

bool Start_Thread(Thread& thread, void* (*run)(void*), void* context) noexcept {
  pthread_attr_t attributes;
  if (pthread_attr_init(&attributes) != 0) return false;
  void* stack = nullptr;
  const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  // With 4096-byte pages this is 524288 + 4096 = 528384 bytes, and the usable stack begins 4096
  // bytes into the mapping.
  const std::size_t size = Stack_Bytes + page;
  if (Stack_Bytes != 0) {
    stack = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK,
                   -1, 0);
    if (stack == MAP_FAILED) {
      pthread_attr_destroy(&attributes);
      return false;
    }
    // A guard page below: a stack that overflows faults, it does not corrupt.
    (void)::mprotect(stack, page, PROT_NONE);
    if (pthread_attr_setstack(&attributes, static_cast<char*>(stack) + page, Stack_Bytes) != 0) {
      ::munmap(stack, size);
      pthread_attr_destroy(&attributes);
      return false;
    }
  }
  pthread_t handle;
  const bool started = pthread_create(&handle, &attributes, run, context) == 0;
  pthread_attr_destroy(&attributes);
  if (!started) {
    // Nothing runs on the mapping yet, so it can go at once; THREAD is left as it was.
    if (stack != nullptr) ::munmap(stack, size);
    return false;
  }
  thread.Handle = handle;
  thread.Stack = stack;
  thread.Stack_Size = size;
  thread.Started = true;
  return true;
}

void Join_Thread(Thread& thread) noexcept {
  if (!thread.Started) return;
  pthread_join(static_cast<pthread_t>(thread.Handle), nullptr);
  // Only after the join, since until then the thread still runs on this memory. Stack is null
  // where Stack_Bytes is 0.
  if (thread.Stack != nullptr) ::munmap(thread.Stack, thread.Stack_Size);
  thread.Stack = nullptr;
  thread.Started = false;
}

}  // namespace ordered_work
