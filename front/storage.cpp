/*
 * Keeps one process-wide list of pools behind one mutex, so that an operation can reach every
 * registered pool without knowing its element type.
 */
#include "front/storage.hpp"

namespace storage {

namespace {
std::mutex& Registry_Mutex() {
  static std::mutex* const mutex = new std::mutex;
  return *mutex;
}

std::vector<Pool_Base*>& Registry() {
  static std::vector<Pool_Base*>* const pools = new std::vector<Pool_Base*>;
  return *pools;
}
}  // namespace

Pool_Base* Pool_Base::Register(Pool_Base* pool) {
  const std::lock_guard<std::mutex> lock(Registry_Mutex());
  Registry().push_back(pool);
  return pool;
}

void Release_All() {
  const std::lock_guard<std::mutex> lock(Registry_Mutex());
  for (Pool_Base* pool : Registry()) pool->Drop_All();
  // At its next use of a pool, each thread sees the changed count and forgets its pointers into
  // freed chunks.
  Era.fetch_add(1, std::memory_order_relaxed);
}

void Hand_Back_Thread_Caches() noexcept {
  const std::lock_guard<std::mutex> lock(Registry_Mutex());
  for (Pool_Base* pool : Registry()) pool->Hand_Back_Here();
}

}  // namespace storage
