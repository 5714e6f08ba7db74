/*
 * Turns a broken list precondition into an errors::Index_Error prefixed "list: ".
 */
#include "outline/lists.hpp"

namespace lists::detail {

void Violated(const char* what) { throw errors::Index_Error(std::string("list: ") + what); }

}  // namespace lists::detail
