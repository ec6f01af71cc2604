/*
 * Runs a program in a forked child and gathers its output, exit status or ending signal, and
 * processor time. Argument and environment arrays are built before the fork, so the child only
 * sets signals, limits, directory and descriptors before execve. The parent then closes the
 * child's pipe ends, feeds input from a thread, and polls both output pipes until they end or the
 * deadline passes. Only after that does it join the thread and reap the child.
 */
#include "process.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <thread>

extern char** environ;

namespace monops::test {

namespace {

std::vector<std::string> child_environment(const RunOptions& options) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    // The test's own MONOPS is dropped so that it cannot leak into a run; comparing the "=" too
    // keeps longer names that merely begin with MONOPS.
    if (std::strncmp(*e, "MONOPS=", 7) != 0) env.emplace_back(*e);
  }
  if (options.monops_env) env.push_back("MONOPS=" + *options.monops_env);
  for (const auto& [name, value] : options.env) env.push_back(name + "=" + value);
  return env;
}

}  // namespace

RunResult run_monops(const RunOptions& options) {
  int out_pipe[2], err_pipe[2], in_pipe[2];
  if (pipe(out_pipe) != 0 || pipe(err_pipe) != 0 || pipe(in_pipe) != 0) return {};

  std::vector<std::string> argv_text{options.argv0};
  argv_text.insert(argv_text.end(), options.args.begin(), options.args.end());
  std::vector<char*> argv;
  // These pointers reach into argv_text's strings, so that vector must not change from here until
  // execve.
  for (auto& a : argv_text) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> env_text = child_environment(options);
  std::vector<char*> envp;
  for (auto& e : env_text) envp.push_back(e.data());
  envp.push_back(nullptr);

  // The flag belongs to the pipe's reading end, which the child shares.
  if (options.stdin_nonblocking) fcntl(in_pipe[0], F_SETFL, fcntl(in_pipe[0], F_GETFL) | O_NONBLOCK);
  if (options.stdout_nonblocking) {
    fcntl(out_pipe[1], F_SETFL, fcntl(out_pipe[1], F_GETFL) | O_NONBLOCK);
  }

  // A pipe whose reading end is gone before the program starts: every write to it fails.
  if (options.stdout_unread) {
    close(out_pipe[0]);
    // The -1 is relied on later: the child's closing loop skips it, poll ignores negative
    // descriptors, and open_pipes starts at 1.
    out_pipe[0] = -1;
  }

  const pid_t pid = fork();
  if (pid == 0) {
    // An ignored signal stays ignored across execve, so what is set here reaches the program.
    if (options.sigpipe_ignored) signal(SIGPIPE, *options.sigpipe_ignored ? SIG_IGN : SIG_DFL);
    if (options.max_file_size) {
      signal(SIGXFSZ, SIG_IGN);
      const rlim_t size = static_cast<rlim_t>(*options.max_file_size);
      const rlimit limit{size, size};
      if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(127);
    }
    // Changing directory comes first, so relative paths for the binary, input and output resolve
    // against cwd. Any setup step that fails ends the child with status 127.
    if (!options.cwd.empty() && chdir(options.cwd.c_str()) != 0) _exit(127);
    if (options.stdin_path) {
      const int fd = open(options.stdin_path->c_str(), O_RDONLY);
      if (fd < 0 || lseek(fd, options.stdin_offset, SEEK_SET) != options.stdin_offset) _exit(127);
      dup2(fd, 0);
      close(fd);
    } else {
      dup2(in_pipe[0], 0);
    }
    if (options.stdout_path) {
      const int fd = open(options.stdout_path->c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
      if (fd < 0) _exit(127);
      dup2(fd, 1);
      close(fd);
    } else {
      dup2(out_pipe[1], 1);
    }
    dup2(err_pipe[1], 2);
    // If the child kept in_pipe[1], its own standard input would never reach its end.
    for (int fd : {out_pipe[0], out_pipe[1], err_pipe[0], err_pipe[1], in_pipe[0], in_pipe[1]}) {
      if (fd >= 0) close(fd);
    }
    if (options.close_stdout) close(1);
    execve(options.binary.c_str(), argv.data(), envp.data());
    _exit(127);
  }
  // While the parent held these writing ends, its reads would never see end of file.
  close(out_pipe[1]);
  close(err_pipe[1]);
  close(in_pipe[0]);
  // Standard input is fed from a thread of its own while the output is read, so that a
  // program that writes much before it has read all its input never waits on a full pipe.
  std::thread feeder;
  if (options.stdin_data) {
    // A program that exits before reading everything then makes write fail, which ends the feeder,
    // instead of killing the test process.
    signal(SIGPIPE, SIG_IGN);
    feeder = std::thread([&options, fd = in_pipe[1]] {
      const std::string& data = *options.stdin_data;
      const auto pause = [&] {
        if (options.stdin_pause_ms > 0) {
          std::this_thread::sleep_for(std::chrono::milliseconds(options.stdin_pause_ms));
        }
      };
      pause();
      for (std::size_t done = 0, half = data.size() / 2; done < data.size();) {
        // Writes stop exactly at the half: 5 bytes go as 2, a pause, then 3. A single byte has
        // half 0 and gets no second pause.
        const std::size_t part = done < half ? half - done : data.size() - done;
        const ssize_t n = write(fd, data.data() + done, part);
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
        if (done == half) pause();
      }
      close(fd);
    });
  } else {
    close(in_pipe[1]);
  }
  if (options.stdout_pause_ms > 0) {
    std::this_thread::sleep_for(std::chrono::milliseconds(options.stdout_pause_ms));
  }

  RunResult result;
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::seconds(options.timeout_seconds);
  pollfd fds[2] = {{out_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}};
  std::string* sinks[2] = {&result.out, &result.err};
  int open_pipes = options.stdout_unread ? 1 : 2;
  char buffer[65536];
  while (open_pipes > 0) {
    // Rounded down to whole milliseconds, so 0.4 ms left counts as timed out, and poll never gets
    // a negative, endless timeout.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      kill(pid, SIGKILL);
      result.timed_out = true;
      break;
    }
    if (poll(fds, 2, static_cast<int>(left.count())) < 0) break;
    for (int i = 0; i < 2; ++i) {
      // A hang-up sets revents without being asked for; the read then returns 0 and the pipe is
      // closed.
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        sinks[i]->append(buffer, static_cast<std::size_t>(n));
      } else {
        close(fds[i].fd);
        fds[i].fd = -1;
        --open_pipes;
      }
    }
  }
  for (auto& p : fds) {
    if (p.fd >= 0) close(p.fd);
  }
  // A feeder blocked on a full pipe is released once the child's reading end is gone, as after
  // SIGKILL.
  if (feeder.joinable()) feeder.join();
  int wstatus = 0;
  rusage usage{};
  wait4(pid, &wstatus, 0, &usage);
  result.cpu_seconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                       static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  // After a timeout status stays -1, even if the program managed to exit before the kill.
  if (WIFEXITED(wstatus) && !result.timed_out) result.status = WEXITSTATUS(wstatus);
  if (WIFSIGNALED(wstatus)) result.signal = WTERMSIG(wstatus);
  return result;
}

RunResult run_monops(const std::vector<std::string>& args, const std::string& cwd) {
  RunOptions options;
  options.args = args;
  options.cwd = cwd;
  return run_monops(options);
}

}  // namespace monops::test
