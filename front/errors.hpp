// errors: the exceptions of both programs.
//
// Every failure is an Error that carries its full name (upper case, dotted:
// MODULE.ERROR) and a message, which may be empty. Module errors derive from
// Error in their own modules; the standard kinds shared by all modules are
// declared here. An error is reported only by the single handler of each
// main (messages::Report_Uncaught_Error); where work runs on other threads
// (the tracer's workers and its reading thread), an error is caught there,
// kept with the piece of work it stopped and raised again, unchanged, on the
// calling thread at the point where one thread would have raised it.
#pragma once

#include <exception>
#include <string>

namespace errors {

class Error : public std::exception {
public:
  Error(std::string full_name, std::string message);
  const std::string& Full_Name() const noexcept { return name_; }
  const std::string& Message() const noexcept { return message_; }
  const char* what() const noexcept override;

private:
  std::string name_;
  std::string message_;
  std::string what_;
};

// Input ended where a byte or character was needed: "IO.END_ERROR".
class End_Error : public Error {
public:
  explicit End_Error(std::string message = "unexpected end of input");
};

// A stream used against its direction: "IO.MODE_ERROR".
class Mode_Error : public Error {
public:
  explicit Mode_Error(std::string message);
};

// A named file that cannot be opened: "IO.NAME_ERROR".
class Name_Error : public Error {
public:
  explicit Name_Error(std::string message);
};

// A read or write that the system refused (a directory or closed descriptor
// as input, a full disk, a closed output): "IO.DEVICE_ERROR".
class Device_Error : public Error {
public:
  explicit Device_Error(std::string message);
};

// The error of a refused read of SOURCE: "cannot read SOURCE: " and the
// system's reason for ERROR (an errno value; 0 when it gave none).
Device_Error Read_Refused(const std::string& source, int error);

// A value outside the range its operation allows: "CHECKS.RANGE_ERROR".
class Range_Error : public Error {
public:
  explicit Range_Error(std::string message);
};

// An index or cursor position outside what exists: "CHECKS.INDEX_ERROR".
class Index_Error : public Error {
public:
  explicit Index_Error(std::string message);
};

}  // namespace errors
