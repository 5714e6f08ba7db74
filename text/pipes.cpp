#include "text/pipes.hpp"

#include <poll.h>

#include <cerrno>

#include <sys/stat.h>
#include <unistd.h>

#include "front/errors.hpp"
#include "front/storage.hpp"

namespace pipes {

std::uint8_t Byte_Stream::Read_Byte() {
  std::uint8_t byte = 0;
  if (Read(&byte, 1) != 1) throw errors::End_Error();
  return byte;
}

void Byte_Stream::Write_String(const std::string& text) {
  Write(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

namespace {

const char* Source(std::FILE* file) { return file == stdin ? "standard input" : "the input"; }

// Until FILE's descriptor has bytes to read, or its writer has gone.
void Wait_For_Input(std::FILE* file) {
  pollfd ready = {fileno(file), POLLIN, 0};
  while (poll(&ready, 1, -1) < 0) {
    if (errno != EINTR) throw errors::Read_Refused(Source(file), errno);
  }
}

// After a read that came short: true when the input has ended, false when
// the read is to be tried again. A descriptor that another program left
// non-blocking refuses to wait for an empty pipe (EAGAIN): the data is waited
// for here. Any other refusal (a directory, a closed descriptor) is no end of
// the input.
bool Ended(std::FILE* file) {
  const int error = errno;
  if (std::ferror(file) == 0) return true;
  if (error != EAGAIN && error != EWOULDBLOCK && error != EINTR) {
    throw errors::Read_Refused(Source(file), error);
  }
  Wait_For_Input(file);
  std::clearerr(file);
  return false;
}

}  // namespace

std::size_t Pipe_Stream::Read(std::uint8_t* buffer, std::size_t size) {
  if (Mode == Pipe_Mode::Write_Only) throw errors::Mode_Error("read from an output stream");
  if (size == 0) return 0;
  // The stream keeps no end-of-input state: a later read tries again.
  std::clearerr(File);
  if (size == 1) {
    for (;;) {
      const int c = std::getc(File);
      if (c != EOF) {
        buffer[0] = static_cast<std::uint8_t>(c);
        return 1;
      }
      if (Ended(File)) return 0;
    }
  }
  std::size_t count = std::fread(buffer, 1, size, File);
  while (count < size && !Ended(File)) count += std::fread(buffer + count, 1, size - count, File);
  return count;
}

void Pipe_Stream::Write(const std::uint8_t* buffer, std::size_t size) {
  if (Mode == Pipe_Mode::Read_Only) throw errors::Mode_Error("write to an input stream");
  if (size == 0) return;
  // Failures show in the stream's error flag, which the driver checks at the end.
  (void)std::fwrite(buffer, 1, size, File);
}

std::size_t Byte_Stream::Read_At(std::uint64_t, std::uint8_t*, std::size_t) {
  throw errors::Mode_Error("read at an offset of a stream that has none");
}

bool Pipe_Stream::Positioned(std::uint64_t& offset) {
  if (Mode == Pipe_Mode::Write_Only) return false;
  struct stat status;
  if (::fstat(::fileno(File), &status) != 0 || !S_ISREG(status.st_mode)) return false;
  // Where the reading stands, the bytes the C library holds ahead counted.
  const off_t at = ::ftello(File);
  if (at < 0) return false;
  offset = static_cast<std::uint64_t>(at);
  return true;
}

std::size_t Pipe_Stream::Read_At(std::uint64_t offset, std::uint8_t* buffer, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = ::pread(::fileno(File), buffer + done, size - done,
                              static_cast<off_t>(offset + done));
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      throw errors::Read_Refused(File == stdin ? "standard input" : "the input", errno);
    }
    done += static_cast<std::size_t>(n);
  }
  return done;
}

bool Pipe_Stream::Write_Failed() const { return Mode == Pipe_Mode::Write_Only && std::ferror(File) != 0; }

Pipe_Stream* Standard_Input_Stream() {
  return storage::New<Pipe_Stream>(Pipe_Mode::Read_Only, stdin);
}

Pipe_Stream* Standard_Output_Stream() {
  return storage::New<Pipe_Stream>(Pipe_Mode::Write_Only, stdout);
}

Pipe_Stream* Open_Command(const std::string& command, Pipe_Mode mode) {
  std::FILE* file = ::popen(command.c_str(), mode == Pipe_Mode::Read_Only ? "r" : "w");
  if (file == nullptr) throw errors::Name_Error("cannot start command: " + command);
  return storage::New<Pipe_Stream>(mode, file);
}

void Close_Command(Pipe_Stream* stream) { (void)::pclose(stream->File); }

}  // namespace pipes
