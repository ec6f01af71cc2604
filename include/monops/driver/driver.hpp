#pragma once

// The page loop, written once for every front end: the pages of one source or several, in
// order, each opened (a DCX page sought, its header read and checked), placed by a page writer
// and handed to it, until one fails.

#include <cstddef>

#include "monops/driver/page_writer.hpp"
#include "monops/driver/source.hpp"
#include "monops/io/status.hpp"

namespace monops::driver {

// The most pages of a DCX file read ahead at once, each on a thread of its own.
inline constexpr unsigned kPageThreads = 4;

class Driver {
 public:
  explicit Driver(PageWriter& writer) : writer_(writer) {}
  Driver(const Driver&) = delete;
  Driver& operator=(const Driver&) = delete;

  // Every page of `source` (a PCX file's one image, or each page of a DCX file in table
  // order) to the writer, begun at the first page of the first source whose first page opens
  // and is placed: nothing is written for a source refused before its first page's rows (not
  // PCX, a bad DCX table, a first page refused or given no place). A page that fails ends the
  // source there, with its status (naming the page of a DCX file). A DCX file that can be
  // read in several places at once (a regular file, memory) has its pages read ahead where the
  // writer holds pages, up to kPageThreads at once, each through a reader of its own
  // (io::ByteSource::another_reader): the same output, sooner. Where a thread or a page's temporary
  // file cannot be had, the pages are read in order instead, the same bytes.
  io::Status add(Source& source);

  // Ends the output when it was begun: complete unless a page (or a source after the first
  // page) failed. Once, after the last source.
  void end();

  // Whether anything was written: the writer was begun.
  bool begun() const { return begun_; }

 private:
  io::Status add_pages(Source& source);
  // The pages of a DCX file from `first` on read ahead: how it went, and the first page left to
  // be read in order (the count when none is).
  struct AheadEnd {
    io::Status status;
    std::size_t next = 0;
  };
  AheadEnd write_ahead(io::ByteSource& input, const pcx::Pages& pages, std::size_t first);

  PageWriter& writer_;
  bool begun_ = false;
  bool failed_ = false;
};

// One source, begun, written and ended: the usual run.
io::Status write_source(Source& source, PageWriter& writer);

}  // namespace monops::driver
