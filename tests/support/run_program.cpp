#include "support/run_program.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace run_program {

namespace {

[[noreturn]] void Fail(const std::string& what) {
  throw std::runtime_error("run_program: " + what + ": " + std::strerror(errno));
}

// A private temporary directory, removed with its files on destruction.
class Temporary_Directory {
public:
  Temporary_Directory() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = (base != nullptr && *base != '\0') ? base : "/tmp";
    pattern += "/run_program.XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (mkdtemp(buffer.data()) == nullptr) Fail("mkdtemp " + pattern);
    path_ = buffer.data();
  }
  ~Temporary_Directory() {
    for (const std::string& file : files_) unlink(file.c_str());
    rmdir(path_.c_str());
  }
  Temporary_Directory(const Temporary_Directory&) = delete;
  Temporary_Directory& operator=(const Temporary_Directory&) = delete;

  std::string File(const std::string& name) {
    files_.push_back(path_ + "/" + name);
    return files_.back();
  }

private:
  std::string path_;
  std::vector<std::string> files_;
};

// Frees the spawn file actions on every path out.
class File_Actions {
public:
  File_Actions() {
    if (posix_spawn_file_actions_init(&actions_) != 0) Fail("posix_spawn_file_actions_init");
  }
  ~File_Actions() { posix_spawn_file_actions_destroy(&actions_); }
  File_Actions(const File_Actions&) = delete;
  File_Actions& operator=(const File_Actions&) = delete;

  void Open(int fd, const std::string& path, int flags) {
    const int rc = posix_spawn_file_actions_addopen(&actions_, fd, path.c_str(), flags, 0600);
    if (rc != 0) {
      errno = rc;
      Fail("posix_spawn_file_actions_addopen " + path);
    }
  }
  posix_spawn_file_actions_t* Get() { return &actions_; }

private:
  posix_spawn_file_actions_t actions_;
};

}  // namespace

std::string Read_File(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) Fail("cannot open " + path);
  std::ostringstream content;
  content << file.rdbuf();
  return content.str();
}

void Write_File(const std::string& path, const std::string& content) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  if (!file) Fail("cannot create " + path);
  file.write(content.data(), static_cast<std::streamsize>(content.size()));
  file.close();
  if (!file) Fail("cannot write " + path);
}

Run_Result Run_Program(const std::string& path, const std::vector<std::string>& args,
                       const std::string& input, const std::string& stdout_path) {
  Temporary_Directory directory;
  const std::string in_path = directory.File("stdin");
  const std::string out_path = stdout_path.empty() ? directory.File("stdout") : stdout_path;
  const std::string err_path = directory.File("stderr");
  Write_File(in_path, input);

  File_Actions actions;
  actions.Open(0, in_path, O_RDONLY);
  actions.Open(1, out_path, O_WRONLY | O_CREAT | O_TRUNC);
  actions.Open(2, err_path, O_WRONLY | O_CREAT | O_TRUNC);

  std::vector<std::string> words;
  words.push_back(path);
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);

  pid_t pid = 0;
  const int rc = posix_spawn(&pid, path.c_str(), actions.Get(), nullptr, argv.data(), environ);
  if (rc != 0) {
    errno = rc;
    Fail("cannot start " + path);
  }
  int wait_status = 0;
  struct rusage usage {};
  while (wait4(pid, &wait_status, 0, &usage) < 0) {
    if (errno != EINTR) Fail("wait4");
  }

  Run_Result result;
  result.Cpu_Seconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                       static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  if (WIFEXITED(wait_status)) {
    result.Status = WEXITSTATUS(wait_status);
  } else if (WIFSIGNALED(wait_status)) {
    result.Status = 128 + WTERMSIG(wait_status);
  }
  if (stdout_path.empty()) result.Out = Read_File(out_path);
  result.Err = Read_File(err_path);
  return result;
}

std::string Find_Program(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::istringstream folders(path != nullptr ? path : "");
  std::string folder;
  while (std::getline(folders, folder, ':')) {
    const std::string candidate = (folder.empty() ? "." : folder) + "/" + name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return "";
}

}  // namespace run_program
