/*
 * Spawns a built program with pipes on its standard streams. It feeds input on one thread, drains
 * standard error on another and standard output on the calling thread, then reaps the child for
 * its status and peak memory.
 */
#include "run.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <thread>

extern char** environ;

namespace testkit {

namespace {

std::string drain(int fd) {
  std::string s;
  char buf[65536];
  ssize_t r;
  while ((r = read(fd, buf, sizeof buf)) > 0) s.append(buf, std::size_t(r));
  close(fd);
  return s;
}

}  // namespace

std::string bin_dir() {
  const char* dir = std::getenv("TESTKIT_BIN_DIR");
  // An empty variable counts as unset.
  return dir && *dir ? dir : BIN_DIR;
}

bool sanitized() {
  const char* s = std::getenv("TESTKIT_SANITIZED");
  return s && *s;
}

Result run(const std::string& program, const std::vector<std::string>& args, const std::string& input,
           const char* out_path) {
  // An absolute path runs as given, which is how sh runs /bin/sh. argv[0] is always the name as
  // passed, not the resolved path.
  std::string exe = program[0] == '/' ? program : bin_dir() + "/" + program;
  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  int in[2], out[2], err[2];
  if (pipe(in) || pipe(out) || pipe(err)) std::abort();
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_adddup2(&fa, in[0], 0);
  if (out_path)
    posix_spawn_file_actions_addopen(&fa, 1, out_path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  else
    posix_spawn_file_actions_adddup2(&fa, out[1], 1);
  posix_spawn_file_actions_adddup2(&fa, err[1], 2);
  // The file actions run in order, so these closes come after the dup2s. They leave the child only
  // descriptors 0 to 2; a leftover copy of in[1] would keep its standard input from ever reaching
  // end of file.
  for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) posix_spawn_file_actions_addclose(&fa, fd);
  pid_t pid;
  if (posix_spawn(&pid, exe.c_str(), &fa, nullptr, argv.data(), environ) != 0) std::abort();
  posix_spawn_file_actions_destroy(&fa);
  // The parent drops the child's ends so that each drain sees end of file once the child exits.
  close(in[0]);
  close(out[1]);
  close(err[1]);

  // Feed and drain at once, so a program that writes much before reading
  // all its input cannot deadlock the test.
  std::thread feeder([&] {
    const char* c = input.data();
    std::size_t n = input.size();
    while (n > 0) {
      ssize_t w = write(in[1], c, n);
      if (w <= 0) break;
      c += w;
      n -= std::size_t(w);
    }
    close(in[1]);
  });
  Result r;
  // Standard error is drained on its own thread while this thread drains standard output, so
  // neither pipe can fill and stall the child.
  std::thread errs([&] { r.err = drain(err[0]); });
  r.out = drain(out[0]);
  errs.join();
  feeder.join();
  int st = 0;
  rusage ru{};
  // Reaped only after both pipes reach end of file; on Linux ru_maxrss is in kilobytes.
  wait4(pid, &st, 0, &ru);
  r.peak_kb = ru.ru_maxrss;
  // A child killed by SIGKILL (9) reports 137, as a shell would.
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
  // In the sanitizer build a report fails the test whatever else it checks.
  if (r.err.find("Sanitizer") != std::string::npos || r.err.find("runtime error:") != std::string::npos)
    ADD_FAILURE() << program << ": " << r.err;
  return r;
}

Result sh(const std::string& script, const std::string& input) {
  // Prepends bin_dir to PATH inside the script, so bare program names resolve to the built ones.
  return run("/bin/sh", {"-c", "PATH=\"" + bin_dir() + ":$PATH\"; " + script}, input);
}

}  // namespace testkit
