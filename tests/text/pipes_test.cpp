/*
 * Checks byte streams laid over C stdio files, comparing the bytes moved, the counts returned and
 * the errors raised. The input or output is a temporary file, a command's output or a FILE that
 * cannot be read. A test may move or inspect the file through its own handle between stream calls,
 * and each temporary file is declared before its streams so that it outlives them.
 */
#include "text/pipes.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include <unistd.h>

#include "front/errors.hpp"

namespace {

using pipes::Pipe_Mode;
using pipes::Pipe_Stream;

// An anonymous temporary file holding TEXT, positioned at its start.
class Temporary_File {
public:
  explicit Temporary_File(const std::string& text = "") : file_(std::tmpfile()) {
    if (file_ == nullptr) throw std::runtime_error("no temporary file");
    std::fwrite(text.data(), 1, text.size(), file_);
    // C requires a reposition between writing and reading the same update stream; this one also
    // puts the first read at byte 0.
    std::rewind(file_);
  }
  ~Temporary_File() { std::fclose(file_); }
  std::FILE* File() const { return file_; }
  std::string Contents() const {
    std::fflush(file_);
    std::rewind(file_);
    std::string text;
    // An int keeps EOF apart from the byte 255, which one of the tests writes.
    for (int c; (c = std::fgetc(file_)) != EOF;) text += static_cast<char>(c);
    return text;
  }

private:
  std::FILE* file_;
};

TEST(Pipe_Stream, ReadsWhatThereIsThenEnds) {
  Temporary_File input("abc");
  Pipe_Stream stream(Pipe_Mode::Read_Only, input.File());
  // The nines mark untouched places: a read of three bytes into five must leave the last two at 9.
  std::uint8_t buffer[5] = {9, 9, 9, 9, 9};
  EXPECT_EQ(stream.Read(buffer, 0), 0u);  // consumes nothing
  ASSERT_EQ(stream.Read(buffer, 5), 3u);
  EXPECT_EQ(std::string(buffer, buffer + 3), "abc");
  EXPECT_EQ(buffer[3], 9);
  EXPECT_EQ(buffer[4], 9);
  EXPECT_THROW(stream.Read_Byte(), errors::End_Error);
  EXPECT_EQ(stream.Read(buffer, 5), 0u);
}

TEST(Pipe_Stream, KeepsNoEndOfInputOfItsOwn) {
  Temporary_File input("a");
  Pipe_Stream stream(Pipe_Mode::Read_Only, input.File());
  EXPECT_EQ(stream.Read_Character(), 'a');
  EXPECT_THROW(stream.Read_Byte(), errors::End_Error);
  // Seeking clears the end-of-file mark left by the failed read. The 'b' lands at offset 1, and
  // the second seek both permits reading after the write and returns to that offset.
  std::fseek(input.File(), 0, SEEK_END);
  std::fputc('b', input.File());
  std::fseek(input.File(), 1, SEEK_SET);
  EXPECT_EQ(stream.Read_Character(), 'b');
}

TEST(Pipe_Stream, WritesBytesUnchanged) {
  Temporary_File output;
  Pipe_Stream stream(Pipe_Mode::Write_Only, output.File());
  const std::uint8_t bytes[] = {0, 10, 13, 255};
  stream.Write(bytes, 4);
  stream.Write_Byte(1);
  stream.Write_Character('P');
  stream.Write_String("4\n");
  stream.Write(bytes, 0);
  // The length is given because the text starts with a zero byte, where a plain C string would
  // end: 4 + 1 + 1 + 2 = 8.
  EXPECT_EQ(output.Contents(), std::string("\0\n\r\xff\x01P4\n", 8));
}

TEST(Pipe_Stream, RefusesTheWrongDirection) {
  // tmpfile opens for both reading and writing, so a refusal here has to come from the stream's
  // mode.
  Temporary_File file("xyz");
  Pipe_Stream input(Pipe_Mode::Read_Only, file.File());
  const std::uint8_t byte = 'q';
  EXPECT_THROW(input.Write(&byte, 1), errors::Mode_Error);
  EXPECT_THROW(input.Write_String("q"), errors::Mode_Error);

  Pipe_Stream output(Pipe_Mode::Write_Only, file.File());
  std::uint8_t buffer[3] = {0, 0, 0};
  EXPECT_THROW(output.Read(buffer, 3), errors::Mode_Error);
  EXPECT_THROW(output.Read_Byte(), errors::Mode_Error);
  EXPECT_EQ(buffer[0], 0);
  EXPECT_EQ(file.Contents(), "xyz");  // nothing written, nothing read
}

TEST(Pipe_Stream, ReadsFromACommand) {
  Pipe_Stream* stream = pipes::Open_Command("printf 'ab'", Pipe_Mode::Read_Only);
  std::uint8_t buffer[4] = {};
  EXPECT_EQ(stream->Read(buffer, 4), 2u);
  EXPECT_EQ(std::string(buffer, buffer + 2), "ab");
  pipes::Close_Command(stream);
}

// A read that the system refuses is reported with its reason, not taken for
// the end of the input: a directory, and a descriptor closed under the
// stream.
TEST(Pipe_Stream, AFailedReadIsADeviceError) {
  std::FILE* folder = std::fopen(::testing::TempDir().c_str(), "r");
  ASSERT_NE(folder, nullptr);
  Temporary_File file("abc");
  // Closing a duplicate leaves the temporary file's own descriptor valid for its destructor, while
  // reads through the second FILE fail with EBADF.
  const int descriptor = ::dup(::fileno(file.File()));
  ASSERT_GE(descriptor, 0);
  std::FILE* closed = ::fdopen(descriptor, "r");
  ASSERT_NE(closed, nullptr);
  ::close(descriptor);
  const struct {
    std::FILE* file;
    int error;
  } cases[] = {{folder, EISDIR}, {closed, EBADF}};
  for (const auto& c : cases) {
    Pipe_Stream stream(Pipe_Mode::Read_Only, c.file);
    std::uint8_t buffer[4] = {};
    for (const std::size_t size : {std::size_t{1}, std::size_t{4}}) {
      try {
        stream.Read(buffer, size);
        ADD_FAILURE() << "no error for " << std::strerror(c.error);
      } catch (const errors::Device_Error& e) {
        EXPECT_EQ(e.Message(), std::string("cannot read the input: ") + std::strerror(c.error));
      }
    }
    EXPECT_THROW(stream.Read_Byte(), errors::Device_Error);
  }
  std::fclose(folder);
  std::fclose(closed);
}

}  // namespace
