// with_input: runs PROGRAM with FILE on its standard input, without a shell,
// so that hyperfine can time a filter's start-up too and both sides of a
// comparison are started alike.
//
//   with_input FILE PROGRAM [ARGUMENT...]
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: with_input FILE PROGRAM [ARGUMENT...]\n");
    return 2;
  }
  const int input = open(argv[1], O_RDONLY);
  if (input < 0 || dup2(input, 0) < 0) {
    std::perror(argv[1]);
    return 2;
  }
  close(input);
  execvp(argv[2], argv + 2);
  std::perror(argv[2]);
  return 127;
}
