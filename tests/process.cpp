/*
 * Runs a program as a child process on three pipes and collects its output, errors and exit
 * status. Start does the fork and exec for both entry points and leaves the parent one end of each
 * pipe. RunProcess feeds the whole input at once, while RunProcessInStages uses a poll loop to
 * decide when the next piece goes out. Both read until the output pipes reach end of file and only
 * then reap the child.
 */
#include "process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <thread>

namespace {

// The program started on three pipes: the parent keeps in[1], out[0] and err[0].
pid_t Start(const std::vector<std::string>& argv, const std::string& folder, const std::vector<std::string>& env,
            int in[2], int out[2], int err[2]) {
  // Close-on-exec: a program that leaves a daemon behind (tmux) must not keep them open.
  if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) std::abort();
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(in[0], 0);
    dup2(out[1], 1);
    dup2(err[1], 2);
    if (!folder.empty() && chdir(folder.c_str()) != 0) _exit(126);
    // putenv replaces an earlier entry of the same name, so the last one in env wins.
    for (const std::string& e : env) putenv(const_cast<char*>(e.c_str()));
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    // Reached only when execvp fails; _exit skips the exit handlers and stdio buffers copied from
    // the parent.
    _exit(127);
  }
  // While the parent held a write end of out or err, its reads would not reach end of file.
  close(in[0]);
  close(out[1]);
  close(err[1]);
  // Writing to a program that has stopped reading then fails with EPIPE, which ends the write loop
  // instead of killing the tests.
  signal(SIGPIPE, SIG_IGN);
  return pid;
}

}  // namespace

ProcessResult RunProcess(const std::vector<std::string>& argv, const std::string& input, const std::string& folder,
                         const std::vector<std::string>& env) {
  int in[2], out[2], err[2];
  const pid_t pid = Start(argv, folder, env, in, out, err);
  // Input, output and errors move at the same time, since a full pipe on one would otherwise block
  // the child and the parent on each other.
  std::thread writer([&] {
    size_t done = 0;
    while (done < input.size()) {
      const ssize_t n = write(in[1], input.data() + done, input.size() - done);
      if (n <= 0) break;
      done += static_cast<size_t>(n);
    }
    close(in[1]);
  });
  ProcessResult result;
  std::thread errorReader([&] {
    char buffer[4096];
    for (ssize_t n; (n = read(err[0], buffer, sizeof buffer)) > 0;) result.error.append(buffer, static_cast<size_t>(n));
    close(err[0]);
  });
  char buffer[4096];
  for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) result.output.append(buffer, static_cast<size_t>(n));
  close(out[0]);
  writer.join();
  errorReader.join();
  int status = 0;
  waitpid(pid, &status, 0);
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

ProcessResult RunProcessInStages(const std::vector<std::string>& argv, const std::vector<std::string>& stages,
                                 const std::function<bool(const std::string&, size_t)>& ready,
                                 const std::vector<std::string>& env, std::chrono::milliseconds patience) {
  int in[2], out[2], err[2];
  const pid_t pid = Start(argv, "", env, in, out, err);
  ProcessResult result;
  // Each stage is written whole by a thread of its own, so that reading never waits on writing.
  std::thread writer;
  size_t next = 0;
  auto since = std::chrono::steady_clock::now();
  const auto send = [&] {
    if (writer.joinable()) writer.join();
    // text and last are copied because next moves on while the thread runs. With two stages, last
    // is false at next 0 and true at next 1, which closes the input.
    writer = std::thread([&, text = stages[next], last = next + 1 == stages.size()] {
      for (size_t done = 0; done < text.size();) {
        const ssize_t n = write(in[1], text.data() + done, text.size() - done);
        if (n <= 0) break;
        done += static_cast<size_t>(n);
      }
      if (last) close(in[1]);
    });
    ++next;
    since = std::chrono::steady_clock::now();
  };
  if (stages.empty()) {
    close(in[1]);
  } else {
    send();
  }
  bool outOpen = true, errOpen = true;
  while (outOpen || errOpen) {
    // next - 1 is the stage sent most recently.
    if (next < stages.size() && (ready(result.output, next - 1) || std::chrono::steady_clock::now() - since > patience))
      send();
    // poll skips a negative descriptor, and the 20 ms limit lets patience run out while the
    // program is silent.
    pollfd fds[2] = {{outOpen ? out[0] : -1, POLLIN, 0}, {errOpen ? err[0] : -1, POLLIN, 0}};
    poll(fds, 2, 20);
    char buffer[65536];
    for (int i = 0; i < 2; ++i) {
      if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        (i == 0 ? result.output : result.error).append(buffer, static_cast<size_t>(n));
      } else {
        close(fds[i].fd);
        (i == 0 ? outOpen : errOpen) = false;
      }
    }
  }
  if (writer.joinable()) writer.join();
  // The program closed its outputs before the last stage was sent, so no writer has closed the
  // input.
  if (next < stages.size()) close(in[1]);
  int status = 0;
  waitpid(pid, &status, 0);
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}
