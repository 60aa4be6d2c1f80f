// Runs a command and reports how it ended and its peak resident memory.
//
//   peak_memory REPORT COMMAND [ARG]...
//
// writes "STATUS KB" to REPORT: the exit status (minus the signal's number when a signal ended
// it) and the command's peak resident set in KiB. The tests cannot take that figure from a
// child of their own: Linux carries the high-water mark of the process that execs into the
// new program, so a command started by the test's interpreter would report the interpreter's
// memory (hundreds of MB once it holds a large input and its expected output). Started from
// this small program, the figure is the command's own.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: peak_memory REPORT COMMAND [ARG]...\n");
    return 2;
  }
  const pid_t child = fork();
  if (child < 0) {
    std::perror("peak_memory: fork");
    return 2;
  }
  if (child == 0) {
    execv(argv[2], argv + 2);
    std::perror("peak_memory: exec");
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  while (wait4(child, &status, 0, &usage) < 0) {
    if (errno != EINTR) {
      std::perror("peak_memory: wait4");
      return 2;
    }
  }
  const int ended = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
  std::FILE* report = std::fopen(argv[1], "w");
  if (report == nullptr || std::fprintf(report, "%d %ld\n", ended, usage.ru_maxrss) < 0 ||
      std::fclose(report) != 0) {
    std::perror("peak_memory: report");
    return 2;
  }
  return 0;
}
