/*
 * Programs are started with posix_spawn, and their output is collected through files rather than
 * read while they run. Both run functions make a temporary directory, register redirections in a
 * File_Actions, hand these to Start, and let Finish wait and read the captured files. They differ
 * in standard input: one opens a file written beforehand, the other feeds a pipe while the program
 * is running. Failures end in Fail, which reads errno, so the error must be in errno by then.
 */
#include "support/run_program.hpp"

#include <fcntl.h>
#include <signal.h>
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

// The posix_spawn family returns its error code instead of setting errno, so callers of those
// functions copy the code into errno first.
[[noreturn]] void Fail(const std::string& what) {
  throw std::runtime_error("run_program: " + what + ": " + std::strerror(errno));
}

// A private temporary directory, removed with its files on destruction.
class Temporary_Directory {
public:
  Temporary_Directory() {
    const char* base = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset, as it would otherwise put the directory at the file system
    // root.
    std::string pattern = (base != nullptr && *base != '\0') ? base : "/tmp";
    pattern += "/run_program.XXXXXX";
    // mkdtemp overwrites the six X's in place, so it needs a writable, null-terminated copy.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (mkdtemp(buffer.data()) == nullptr) Fail("mkdtemp " + pattern);
    path_ = buffer.data();
  }
  ~Temporary_Directory() {
    // rmdir removes only an empty directory, so the files go first. Unlinking a name that was
    // never created fails harmlessly.
    for (const std::string& file : files_) unlink(file.c_str());
    rmdir(path_.c_str());
  }
  Temporary_Directory(const Temporary_Directory&) = delete;
  Temporary_Directory& operator=(const Temporary_Directory&) = delete;

  // Only reserves a name and registers it for removal; the file is created later by whoever opens
  // it.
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
    // The mode 0600 matters only when the flags contain O_CREAT.
    Check(posix_spawn_file_actions_addopen(&actions_, fd, path.c_str(), flags, 0600),
          "posix_spawn_file_actions_addopen " + path);
  }
  // FD becomes FROM in the program, and FROM and ALSO are closed there.
  void Move(int from, int fd, int also) {
    // The descriptor made by dup2 does not inherit close-on-exec, so it survives into the program
    // even when FROM was opened with that flag.
    Check(posix_spawn_file_actions_adddup2(&actions_, from, fd),
          "posix_spawn_file_actions_adddup2");
    Check(posix_spawn_file_actions_addclose(&actions_, from), "posix_spawn_file_actions_addclose");
    Check(posix_spawn_file_actions_addclose(&actions_, also), "posix_spawn_file_actions_addclose");
  }
  posix_spawn_file_actions_t* Get() { return &actions_; }

private:
  static void Check(int rc, const std::string& what) {
    if (rc == 0) return;
    errno = rc;
    Fail(what);
  }

  posix_spawn_file_actions_t actions_;
};

// Starts PATH with ARGS and the file actions; standard output and standard
// error go to OUT_PATH and ERR_PATH.
pid_t Start(const std::string& path, const std::vector<std::string>& args, File_Actions& actions,
            const std::string& out_path, const std::string& err_path) {
  actions.Open(1, out_path, O_WRONLY | O_CREAT | O_TRUNC);
  actions.Open(2, err_path, O_WRONLY | O_CREAT | O_TRUNC);
  // argv needs writable char pointers, so the words are copied. All are in place before a pointer
  // is taken, because growing the vector would invalidate them.
  std::vector<std::string> words;
  words.push_back(path);
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);

  pid_t pid = 0;
  // Unlike posix_spawnp, this does not search PATH for the program.
  const int rc = posix_spawn(&pid, path.c_str(), actions.Get(), nullptr, argv.data(), environ);
  if (rc != 0) {
    errno = rc;
    Fail("cannot start " + path);
  }
  return pid;
}

// Waits for the program PID and collects what it left.
Run_Result Finish(pid_t pid, const std::string& out_path, bool read_out,
                  const std::string& err_path) {
  int wait_status = 0;
  struct rusage usage {};
  // wait4 also reports the resources of this one child. A signal may interrupt the wait, which is
  // then repeated.
  while (wait4(pid, &wait_status, 0, &usage) < 0) {
    if (errno != EINTR) Fail("wait4");
  }

  Run_Result result;
  // Microseconds may add up to more than a second: 1.7 s user and 0.6 s system give 1 + 1300000 /
  // 1e6 = 2.3.
  result.Cpu_Seconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                       static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  if (WIFEXITED(wait_status)) {
    result.Status = WEXITSTATUS(wait_status);
  } else if (WIFSIGNALED(wait_status)) {
    // A program killed by SIGKILL, signal 9, yields 137.
    result.Status = 128 + WTERMSIG(wait_status);
  }
  if (read_out) result.Out = Read_File(out_path);
  result.Err = Read_File(err_path);
  return result;
}

}  // namespace

std::string Read_File(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) Fail("cannot open " + path);
  std::ostringstream content;
  // Inserting an empty file sets the failbit of content, but str() still returns the empty string.
  content << file.rdbuf();
  return content.str();
}

void Write_File(const std::string& path, const std::string& content) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  if (!file) Fail("cannot create " + path);
  file.write(content.data(), static_cast<std::streamsize>(content.size()));
  // Closing flushes the buffer, so a write error that appears only then is caught by the test
  // below.
  file.close();
  if (!file) Fail("cannot write " + path);
}

Run_Result Run_Program(const std::string& path, const std::vector<std::string>& args,
                       const std::string& input, const std::string& stdout_path) {
  Temporary_Directory directory;
  const std::string in_path = directory.File("stdin");
  // A path given by the caller is not registered with the directory, so its file outlives the
  // call.
  const std::string out_path = stdout_path.empty() ? directory.File("stdout") : stdout_path;
  const std::string err_path = directory.File("stderr");
  Write_File(in_path, input);

  File_Actions actions;
  actions.Open(0, in_path, O_RDONLY);
  const pid_t pid = Start(path, args, actions, out_path, err_path);
  return Finish(pid, out_path, stdout_path.empty(), err_path);
}

Run_Result Run_Program_On_Pipe(const std::string& path, const std::vector<std::string>& args,
                               const std::vector<std::string>& pieces) {
  Temporary_Directory directory;
  const std::string out_path = directory.File("stdout");
  const std::string err_path = directory.File("stderr");
  int ends[2];
  // Each pipe end has its own status flags, so O_NONBLOCK can be cleared on the write end alone.
  if (pipe2(ends, O_NONBLOCK | O_CLOEXEC) != 0) Fail("pipe2");
  // Only the program's end stays non-blocking; this one waits for room.
  if (fcntl(ends[1], F_SETFL, fcntl(ends[1], F_GETFL) & ~O_NONBLOCK) != 0) Fail("fcntl");
  // A program that stops reading must not end the test with SIGPIPE.
  struct sigaction ignore {}, saved {};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGPIPE, &ignore, &saved);

  File_Actions actions;
  actions.Move(ends[0], 0, ends[1]);
  const pid_t pid = Start(path, args, actions, out_path, err_path);
  // With the program as sole reader, its exit makes write fail with EPIPE instead of blocking on a
  // full pipe.
  close(ends[0]);
  for (const std::string& piece : pieces) {
    usleep(50'000);
    for (std::size_t done = 0; done < piece.size();) {
      const ssize_t n = write(ends[1], piece.data() + done, piece.size() - done);
      // This leaves only the current piece; the following ones are still tried, each after its
      // pause.
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
    }
  }
  // Must come before Finish: the program sees the end of its input only once the write end is
  // closed, and the wait could otherwise last forever.
  close(ends[1]);
  Run_Result result = Finish(pid, out_path, true, err_path);
  sigaction(SIGPIPE, &saved, nullptr);
  return result;
}

std::string Find_Program(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::istringstream folders(path != nullptr ? path : "");
  std::string folder;
  while (std::getline(folders, folder, ':')) {
    // An empty element means the current directory: with "/bin::/usr/bin", sh is tried as /bin/sh,
    // ./sh and /usr/bin/sh.
    const std::string candidate = (folder.empty() ? "." : folder) + "/" + name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return "";
}

}  // namespace run_program
