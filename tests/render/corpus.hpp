#pragma once

// The PCX files of tests/data/corpus, written by encoders outside this project, and the
// header fields MANIFEST.tsv records for each.

#include <ostream>
#include <string>
#include <vector>

namespace monops::render {

struct CorpusFile {
  std::string name;     // file name in the corpus folder, e.g. "odd_13x5.gm.pcx"
  std::string source;   // the picture it was made from, e.g. "odd_13x5"
  std::string encoder;  // the encoder tag, e.g. "gm"
  int manufacturer = 0, version = 0, encoding = 0, bits_per_pixel = 0;
  int xmin = 0, ymin = 0, xmax = 0, ymax = 0, hdpi = 0, vdpi = 0;
  int planes = 0, bytes_per_line = 0;

  int width() const { return xmax - xmin + 1; }
  int height() const { return ymax - ymin + 1; }
  // One bit per pixel in one plane: what the program prints as a picture.
  bool picture() const { return planes == 1 && bits_per_pixel == 1; }
  // A picture whose palette puts the lighter colour first (version 2, 4 or 5; entry 0 has the
  // larger R + G + B), read from the file's header: its bit 1 is black.
  bool white_first() const;
};

// Test output names the file.
void PrintTo(const CorpusFile& f, std::ostream* os);

// The corpus folder.
std::string corpus_dir();

// Every file MANIFEST.tsv lists, in its order. Empty if the manifest cannot be read.
const std::vector<CorpusFile>& corpus();

// The files for which `keep` holds.
template <typename Pred>
std::vector<CorpusFile> corpus_where(Pred keep) {
  std::vector<CorpusFile> out;
  for (const CorpusFile& f : corpus()) {
    if (keep(f)) out.push_back(f);
  }
  return out;
}

// A name fit for a test case: letters and digits, the rest as '_'.
std::string case_name(const std::string& file_name);

}  // namespace monops::render
