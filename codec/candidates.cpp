#include "codec/candidates.hpp"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <system_error>

namespace monops::codec {

Candidates::Candidates(std::size_t row_bytes, std::uint64_t height, Settings settings)
    : row_bytes_(row_bytes), height_(height), settings_(std::move(settings)),
      file_(settings_.directory) {
  assert(row_bytes >= 1 && "rows of at least a byte");
}

Candidates::~Candidates() {
  if (!stopped_) stop(false);
}

void Candidates::add(const MakeCoder& make, std::uint64_t bound, MostToCome most,
                     std::uint64_t least) {
  assert(!started_ && "candidates come before the rows");
  auto candidate = std::make_unique<Candidate>();
  candidate->spill = std::make_unique<io::Spill>(UINT64_MAX, settings_.memory, file_);
  candidate->keeper = std::make_unique<Keeper>(*candidate->spill);
  candidate->coder = make(*candidate->keeper);
  candidate->most = std::move(most);
  candidate->bound = bound;
  candidate->least = least;
  candidates_.push_back(std::move(candidate));
}

void Candidates::start() {
  started_ = true;
  if (!settings_.threads || candidates_.empty()) return;
  ring_.emplace(row_bytes_, candidates_.size(), settings_.ring_bytes);
  threads_.reserve(candidates_.size());
  try {
    for (std::size_t i = 0; i < candidates_.size(); ++i) {
      threads_.emplace_back([this, i] { run(i); });
    }
  } catch (const std::system_error&) {
    // Not every thread could be had (a limit on processes, or no memory for a stack): the
    // threads started end at once, before any row, their coders untouched, and every coder
    // runs on this thread instead. The coding is the same either way, and so are the bytes.
    cancelled_.store(true);
    ring_->close();
    threads_.clear();  // joined
    ring_.reset();
    cancelled_.store(false);
  }
}

void Candidates::row(std::span<const std::uint8_t> bytes) {
  assert(bytes.size() == row_bytes_ && !stopped_);
  if (!started_) start();
  if (ring_) {
    std::memcpy(ring_->next_row().data(), bytes.data(), row_bytes_);
    return;
  }
  for (std::size_t i = 0; i < candidates_.size(); ++i) {
    if (!candidates_[i]->out.load(std::memory_order_relaxed)) code(i, bytes);
  }
}

void Candidates::code(std::size_t i, std::span<const std::uint8_t> rows) {
  Candidate& c = *candidates_[i];
  c.coder->rows(rows, row_bytes_);
  // The size before the row count, so that whoever reads the count and then the size sees
  // at least the size those rows made (lost() relies on it).
  c.size.store(c.coder->size());
  c.rows.store(c.rows.load(std::memory_order_relaxed) + rows.size() / row_bytes_);
  if (!c.spill->keeping()) c.failed.store(true);
  if (lost(i)) {
    c.spill->abandon();
    c.given_up.store(true);
    c.out.store(true);
  }
}

bool Candidates::lost(std::size_t i) const {
  const Candidate& c = *candidates_[i];
  const std::uint64_t grown = c.coder->size();
  if (grown > c.bound) return true;
  const std::uint64_t size = std::max(grown, c.least);
  for (std::size_t j = 0; j < candidates_.size(); ++j) {
    const Candidate& other = *candidates_[j];
    // One whose spill failed cannot be written, so it beats nobody.
    if (j == i || !other.most || other.out.load() || other.failed.load()) continue;
    const std::uint64_t rows = other.rows.load();
    const std::uint64_t most = other.size.load() + other.most(height_ - std::min(rows, height_));
    // Strictly larger: a tie leaves both in the running, for the writer to settle.
    if (size > most) return true;
  }
  return false;
}

void Candidates::run(std::size_t i) {
  Candidate& c = *candidates_[i];
  for (;;) {
    const std::span<const std::uint8_t> rows = ring_->read(i);
    if (rows.empty()) break;
    code(i, rows);
    if (c.out.load(std::memory_order_relaxed)) {
      ring_->leave(i);
      return;
    }
  }
  if (!cancelled_.load()) finish(i);
}

void Candidates::finish(std::size_t i) {
  Candidate& c = *candidates_[i];
  const bool written = c.coder->finish();
  c.size.store(c.coder->size());
  if (!written || c.coder->size() > c.bound) {
    c.spill->abandon();
    c.given_up.store(true);
  }
}

void Candidates::finish() {
  if (!started_) start();
  stop(true);
}

void Candidates::cancel() {
  if (!started_) start();
  stop(false);
}

void Candidates::stop(bool finishing) {
  stopped_ = true;
  cancelled_.store(!finishing);
  if (ring_) {
    ring_->close();
    threads_.clear();  // joined
    ring_.reset();
  } else if (finishing) {
    for (std::size_t i = 0; i < candidates_.size(); ++i) {
      if (!candidates_[i]->out.load()) finish(i);
    }
  }
  for (const auto& c : candidates_) {
    if (!c->spill->keeping()) c->out.store(true);
    // A finished coder has handed everything on; a cancelled one keeps its last bytes.
    c->coder.reset();
  }
}

}  // namespace monops::codec
