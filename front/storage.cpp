#include "front/storage.hpp"

namespace storage {

namespace {
std::vector<Pool_Base*>& Registry() {
  static std::vector<Pool_Base*>* const pools = new std::vector<Pool_Base*>;
  return *pools;
}
}  // namespace

Pool_Base::Pool_Base() { Registry().push_back(this); }

void Release_All() {
  for (Pool_Base* pool : Registry()) pool->Drop_All();
}

}  // namespace storage
