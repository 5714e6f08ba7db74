// pipes: the byte stream over standard input, standard output and commands.
//
// Byte_Stream is the abstract base through which bytes are read and written;
// Pipe_Stream moves them through a C-library stream (FILE*) unchanged, with
// no translation and no buffering beyond the C library's (the other
// implementation, memory_streams::Memory_Stream, reads and collects a
// string). Read fills a buffer until the input ends and reports how many
// bytes came; a one-byte read at the end of the input raises
// errors::End_Error. A read that the system refuses (standard input is a
// directory or closed) raises errors::Device_Error with the system's reason;
// an input left non-blocking, which refuses to wait for an empty pipe, is
// waited for, so that a reader sees the same bytes either way.
// Using a stream against its Mode raises errors::Mode_Error.
// Streams are never closed on standard input or output, and live until the
// process ends.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace pipes {

enum class Pipe_Mode { Read_Only, Write_Only };

class Byte_Stream {
public:
  // Fills buffer[0 .. size) from its start; returns the number of bytes read
  // (fewer than size only when the input has ended).
  virtual std::size_t Read(std::uint8_t* buffer, std::size_t size) = 0;
  virtual void Write(const std::uint8_t* buffer, std::size_t size) = 0;
  // Whether a write has failed (a full disk, a closed output), so that a
  // long writer can stop early; the failure itself is reported at the end.
  virtual bool Write_Failed() const { return false; }

  // Whether the input from here on can also be read at its offsets, from
  // any thread at once (a regular file): then OFFSET is where it stands.
  virtual bool Positioned(std::uint64_t& offset) {
    (void)offset;
    return false;
  }
  // Reads up to SIZE bytes at OFFSET without moving; fewer only where the
  // input ends. Only where Positioned says so.
  virtual std::size_t Read_At(std::uint64_t offset, std::uint8_t* buffer, std::size_t size);

  // One byte; raises errors::End_Error when the input has ended.
  std::uint8_t Read_Byte();
  char Read_Character() { return static_cast<char>(Read_Byte()); }
  void Write_Byte(std::uint8_t byte) { Write(&byte, 1); }
  void Write_Character(char c) { Write_Byte(static_cast<std::uint8_t>(c)); }
  void Write_String(const std::string& text);

protected:
  ~Byte_Stream() = default;
};

class Pipe_Stream final : public Byte_Stream {
public:
  Pipe_Stream(Pipe_Mode mode, std::FILE* file) : Mode(mode), File(file) {}
  std::size_t Read(std::uint8_t* buffer, std::size_t size) override;
  void Write(const std::uint8_t* buffer, std::size_t size) override;
  bool Write_Failed() const override;
  bool Positioned(std::uint64_t& offset) override;
  std::size_t Read_At(std::uint64_t offset, std::uint8_t* buffer, std::size_t size) override;

  Pipe_Mode Mode;
  std::FILE* File;
};

Pipe_Stream* Standard_Input_Stream();
Pipe_Stream* Standard_Output_Stream();
// Raises errors::Name_Error when the command cannot be started.
Pipe_Stream* Open_Command(const std::string& command, Pipe_Mode mode);
void Close_Command(Pipe_Stream* stream);

}  // namespace pipes
