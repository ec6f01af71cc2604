#include "cli/batch.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <map>
#include <mutex>
#include <system_error>
#include <thread>

#include "cli/interrupt.hpp"
#include "cli/progress.hpp"
#include "io/files.hpp"
#include "monops/driver/message.hpp"
#include "monops/pcx/pages.hpp"

namespace monops::cli {

namespace {

// The temporary name of `target`: hidden beside it, named by this process and the input's
// place, so that no two files of one run and no two runs share it.
std::string temporary_name(const std::string& target, std::size_t index) {
  const std::filesystem::path path(target);
  std::string hidden(1, '.');
  hidden.append(path.filename().string()).append(".").append(std::to_string(::getpid()));
  hidden.append("-").append(std::to_string(index)).append(".part");
  return (path.parent_path() / hidden).string();
}

// The pages of the input: what the progress line counts, 1 for a file that cannot be read.
std::size_t page_count(const std::string& name) {
  const int fd = io::open_for_reading(name);
  if (fd < 0) return 1;
  io::ByteSource input(fd, io::CloseFd::kYes);
  pcx::Pages pages;
  return pages.open(input).ok() ? pages.count() : 1;
}

struct Failure {
  std::string input;
  std::string message;
};

// The shared state of one batch: the next file to take, the failures, the progress line.
class Batch {
 public:
  Batch(const std::vector<BatchFile>& files, const ConvertOne& convert_one, Progress& progress,
        TemporaryFiles& temporaries, std::vector<std::size_t>& pages)
      : files_(files), convert_one_(convert_one), progress_(progress),
        temporaries_(temporaries), pages_(pages) {}

  // Takes files until none is left; `slot` names this thread's temporary file.
  void work(std::size_t slot) {
    for (;;) {
      const std::size_t index = next_.fetch_add(1);
      if (index >= files_.size()) return;
      const std::optional<std::string> failed = convert(index, slot);
      if (failed) {
        const std::lock_guard lock(mutex_);
        failures_.emplace(index, Failure{files_[index].input, *failed});
      }
      progress_.done(pages_.empty() ? 1 : pages_[index]);
    }
  }

  const std::map<std::size_t, Failure>& failures() const { return failures_; }

 private:
  // Converts one file; its message when it fails.
  std::optional<std::string> convert(std::size_t index, std::size_t slot) {
    const BatchFile& file = files_[index];
    const io::MessageNames names{file.input, {}, file.target};
    const int in = io::open_for_reading(file.input);
    if (in < 0) return driver::message_text({io::StatusCode::kInputCannotOpen}, names);
    io::ByteSource input(in, io::CloseFd::kYes);

    const std::string temporary = temporary_name(file.target, index);
    temporaries_.hold(slot, temporary);
    int out;
    do {
      out = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    } while (out < 0 && errno == EINTR);
    if (out < 0) {
      temporaries_.release(slot);
      return "Unable to open output file " + file.target;
    }
    io::FdSink sink(out, true);
    io::TextWriter writer(sink);
    const io::Status status = convert_one_(input, file.input, writer);
    const bool written = writer.close();
    std::optional<std::string> failed;
    if (!status.ok()) {
      failed = driver::message_text(status, names);
    } else if (!written) {
      failed = driver::message_text({io::StatusCode::kWriteFailed}, names);
    } else if (::rename(temporary.c_str(), file.target.c_str()) != 0) {
      failed = "Unable to open output file " + file.target;
    }
    if (failed) ::unlink(temporary.c_str());
    temporaries_.release(slot);  // renamed or removed
    return failed;
  }

  const std::vector<BatchFile>& files_;
  const ConvertOne& convert_one_;
  Progress& progress_;
  TemporaryFiles& temporaries_;
  const std::vector<std::size_t>& pages_;
  std::atomic<std::size_t> next_{0};
  std::mutex mutex_;
  std::map<std::size_t, Failure> failures_;  // in the inputs' order
};

}  // namespace

std::optional<std::vector<BatchFile>> batch_files(const std::vector<std::string>& inputs,
                                                  const std::string& dir,
                                                  const std::string& extension,
                                                  std::string& error) {
  std::vector<BatchFile> files;
  std::map<std::string, std::string> taken;  // target, by the input that takes it
  error.clear();
  for (const std::string& input : inputs) {
    const std::string target =
        (std::filesystem::path(dir) / std::filesystem::path(input).stem()).string() + extension;
    const auto [at, fresh] = taken.emplace(target, input);
    if (!fresh) {
      error += "Inputs '" + at->second + "' and '" + input + "' would both become " + target +
               "\n";
    }
    files.push_back({input, target});
  }
  if (!error.empty()) return std::nullopt;
  return files;
}

bool convert_batch(const std::vector<BatchFile>& files, const BatchSettings& settings,
                   const ConvertOne& convert_one, io::Console& console) {
  std::vector<std::size_t> pages;
  std::size_t total = files.size();
  if (settings.progress) {
    total = 0;
    for (const BatchFile& file : files) total += pages.emplace_back(page_count(file.input));
  }
  const std::size_t threads = std::max<std::size_t>(1, std::min<std::size_t>(settings.threads, files.size()));
  std::size_t longest = 0;
  for (std::size_t i = 0; i < files.size(); ++i) {
    longest = std::max(longest, temporary_name(files[i].target, i).size());
  }
  TemporaryFiles temporaries(threads, longest);
  Progress progress(console.err, settings.progress, files.size(), total);
  Batch batch(files, convert_one, progress, temporaries, pages);
  {
    // This thread works too, so that the batch is done whatever number of threads can be had.
    std::vector<std::jthread> helpers;
    for (std::size_t slot = 1; slot < threads; ++slot) {
      try {
        helpers.emplace_back([&batch, slot] { batch.work(slot); });
      } catch (const std::system_error&) {
        break;  // no more threads: fewer do the work
      }
    }
    batch.work(0);
  }
  progress.finish();
  const std::size_t failed = batch.failures().size();
  console.error({std::to_string(files.size() - failed), " converted, ", std::to_string(failed),
                 " failed\n"});
  for (const auto& [index, failure] : batch.failures()) {
    console.error({failure.input, ": ", failure.message, "\n"});
  }
  return failed == 0;
}

}  // namespace monops::cli
