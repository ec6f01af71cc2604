#include "cups_sandbox.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

namespace monops::cupstest {

namespace fs = std::filesystem;

test::RunResult run(const std::string& program, const std::vector<std::string>& args,
                    const std::string& cwd, std::vector<std::pair<std::string, std::string>> env) {
  test::RunOptions o;
  o.binary = program;
  o.argv0 = program.substr(program.rfind('/') + 1);
  o.args = args;
  o.cwd = cwd;
  o.env = std::move(env);
  return test::run_monops(o);
}

namespace {

// The names this tree provides itself, which the system's copies (of an installed monops)
// must not shadow: the filters, and the rules in the data dir's mime folder.
bool ours(const std::string& name) {
  return name == "pcxtops" || name == "pcxtopdf" || name == "monops.types" ||
         name == "monops.convs";
}

}  // namespace

CupsTree::CupsTree(Rules rules) : root_(dir_ / "root") {
  // cupsd, started as root, runs its filters as the user lp: the tree must be readable, and
  // hold what the filter needs (no link into a build tree that lp may not reach).
  ::chmod(dir_.path().c_str(), 0755);
  for (const char* sub : {"root/ppd", "bin/filter", "bin/backend", "data/mime", "state", "cache",
                          "spool/tmp", "log", "out"}) {
    fs::create_directories(dir_ / sub);
  }
  ::chmod(path("out").c_str(), 01777);
  // The system's filters, backends and helpers (cupsd starts every child through
  // daemon/cups-exec), but never an installed monops filter, then copies of the built ones.
  const fs::path system = MONOPS_CUPS_SERVERBIN;
  for (const auto& entry : fs::directory_iterator(system)) {
    const std::string name = entry.path().filename().string();
    if (name == "filter" || name == "backend") {
      for (const auto& file : fs::directory_iterator(entry.path())) {
        if (ours(file.path().filename().string())) continue;
        fs::create_symlink(file.path(),
                           dir_ / ("bin/" + name + "/" + file.path().filename().string()));
      }
    } else {
      fs::create_symlink(entry.path(), dir_ / ("bin/" + name));
    }
  }
  fs::copy_file(MONOPS_PCXTOPS, dir_ / "bin/filter/pcxtops");
  fs::copy_file(MONOPS_PCXTOPDF, dir_ / "bin/filter/pcxtopdf");
  // A data dir of the system's own (charsets, banners, its rules), without an installed
  // monops' rules: the tree's rules are in its server root.
  const fs::path data = MONOPS_CUPS_DATADIR;
  for (const auto& entry : fs::directory_iterator(data)) {
    const std::string name = entry.path().filename().string();
    if (name != "mime") fs::create_symlink(entry.path(), dir_ / ("data/" + name));
  }
  for (const auto& file : fs::directory_iterator(data / "mime")) {
    const std::string name = file.path().filename().string();
    if (!ours(name)) fs::copy_file(file.path(), dir_ / ("data/mime/" + name));
  }
  fs::copy_file(std::string(MONOPS_CUPS_RULES) + "/monops.types", root_ + "/monops.types");
  // The conversion rules as they are, or only their PostScript ones: today's route for
  // every printer (pcxtops, then gstopdf for all but PostScript printers), to compare with.
  std::string convs = test::read_file(std::string(MONOPS_CUPS_RULES) + "/monops.convs");
  if (rules == Rules::kPostScriptOnly) {
    std::string kept;
    for (std::size_t at = 0; at < convs.size();) {
      const std::size_t end = std::min(convs.find('\n', at), convs.size());
      const std::string line = convs.substr(at, end + 1 - at);
      if (line.find("pcxtopdf") == std::string::npos || line.starts_with("#")) kept += line;
      at = end + 1;
    }
    convs = kept;
  }
  test::write_file(root_ + "/monops.convs", convs);
  test::write_file(files_conf(), "ServerRoot " + root_ + "\nServerBin " + path("bin") +
                                     "\nDataDir " + path("data") + "\nStateDir " + path("state") +
                                     "\nCacheDir " + path("cache") + "\nRequestRoot " +
                                     path("spool") + "\nTempDir " + path("spool/tmp") +
                                     "\nErrorLog " + path("log/error_log") + "\nAccessLog " +
                                     path("log/access_log") + "\nPageLog " + path("log/page_log") +
                                     "\nFileDevice Yes\n");
}

test::RunResult CupsTree::cupsfilter(const std::string& file,
                                     const std::vector<std::string>& options,
                                     const std::string& mime_type,
                                     const std::vector<std::string>& extra,
                                     const std::string& ppd) const {
  std::vector<std::string> args = {"-c", files_conf()};
  if (!ppd.empty()) args.insert(args.end(), {"-p", test::data_dir() + "/cups/" + ppd});
  args.insert(args.end(), {"-m", mime_type});
  for (const std::string& o : options) args.insert(args.end(), {"-o", o});
  args.insert(args.end(), extra.begin(), extra.end());
  args.push_back(file);
  return run(MONOPS_CUPSFILTER, args, dir_.path());
}

namespace {

// A port on 127.0.0.1 that nothing listens on now.
int free_port() {
  const int s = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof a;
  int port = 0;
  if (::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
      ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &size) == 0) {
    port = ntohs(a.sin_port);
  }
  ::close(s);
  return port;
}

bool accepts(int port) {
  const int s = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(static_cast<std::uint16_t>(port));
  const bool ok = ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  ::close(s);
  return ok;
}

}  // namespace

Cupsd::Cupsd(const CupsTree& tree) : tree_(tree), port_(free_port()) {
  const std::string conf = tree.root() + "/cupsd.conf";
  test::write_file(conf, "Listen 127.0.0.1:" + std::to_string(port_) +
                             "\nLogLevel debug\nBrowsing No\nDefaultAuthType None\n"
                             "WebInterface No\n<Location />\n  Order allow,deny\n  Allow all\n"
                             "</Location>\n<Location /admin>\n  Order allow,deny\n  Allow all\n"
                             "</Location>\n<Policy default>\n  <Limit All>\n    Order deny,allow\n"
                             "  </Limit>\n</Policy>\n");
  pid_ = ::fork();
  if (pid_ == 0) {
    ::setpgid(0, 0);
    const std::string files = tree.files_conf();
    const char* argv[] = {MONOPS_CUPSD, "-f", "-c", conf.c_str(), "-s", files.c_str(), nullptr};
    ::execv(MONOPS_CUPSD, const_cast<char* const*>(argv));
    ::_exit(127);
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < deadline) {
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      startup_error_ = "cupsd exited at once: " + error_log();
      return;
    }
    if (accepts(port_)) {
      ready_ = true;
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  startup_error_ = "cupsd did not listen within 20 s: " + error_log();
}

Cupsd::~Cupsd() {
  if (pid_ <= 0) return;
  ::kill(pid_, SIGTERM);
  for (int i = 0; i < 100; ++i) {
    if (::waitpid(pid_, nullptr, WNOHANG) == pid_) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ::kill(pid_, SIGKILL);
  ::waitpid(pid_, nullptr, 0);
}

std::string Cupsd::error_log() const {
  const std::string log = tree_.path("log/error_log");
  return test::file_exists(log) ? test::read_file(log) : std::string();
}

}  // namespace monops::cupstest
