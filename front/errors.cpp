/*
 * Each kind hands its fixed full name to Error, which builds the what() text once, so what()
 * itself has nothing to allocate.
 */
#include "front/errors.hpp"

#include <cstring>
#include <utility>

namespace errors {

Error::Error(std::string full_name, std::string message)
    : name_(std::move(full_name)), message_(std::move(message)) {
  // Reads the members because the parameters have been moved from. "IO.NAME_ERROR" with "cannot
  // create x" gives "IO.NAME_ERROR : cannot create x"; an empty message leaves the name alone.
  what_ = message_.empty() ? name_ : name_ + " : " + message_;
}

const char* Error::what() const noexcept { return what_.c_str(); }

End_Error::End_Error(std::string message) : Error("IO.END_ERROR", std::move(message)) {}
Mode_Error::Mode_Error(std::string message) : Error("IO.MODE_ERROR", std::move(message)) {}
Name_Error::Name_Error(std::string message) : Error("IO.NAME_ERROR", std::move(message)) {}
Device_Error::Device_Error(std::string message)
    : Error("IO.DEVICE_ERROR", std::move(message)) {}
Range_Error::Range_Error(std::string message)
    : Error("CHECKS.RANGE_ERROR", std::move(message)) {}
Index_Error::Index_Error(std::string message)
    : Error("CHECKS.INDEX_ERROR", std::move(message)) {}

Device_Error Read_Refused(const std::string& source, int error) {
  // Zero is kept from strerror, which would describe it as success.
  return Device_Error("cannot read " + source + ": " +
                      (error != 0 ? std::strerror(error) : "read error"));
}

}  // namespace errors
