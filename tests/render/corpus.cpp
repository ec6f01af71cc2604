/*
 * Loads the corpus manifest into CorpusFile records and derives names from its file paths.
 * corpus() reads the manifest on its first call and hands out the same list afterwards, while
 * white_first() goes back to the picture's own header on each call. Columns are looked up by their
 * heading, so their order in the manifest does not matter.
 */
#include "corpus.hpp"

#include <cctype>
#include <fstream>
#include <sstream>

#include "files.hpp"

namespace monops::render {

// GoogleTest finds this by argument-dependent lookup, so it must stay in CorpusFile's namespace.
void PrintTo(const CorpusFile& f, std::ostream* os) { *os << f.name; }

std::string corpus_dir() { return test::data_dir() + "/corpus"; }

bool CorpusFile::white_first() const {
  if (!picture() || (version != 2 && version != 4 && version != 5)) return false;
  const std::string header = test::read_file(corpus_dir() + "/" + name).substr(0, 128);
  const auto sum = [&](std::size_t at) {
    return static_cast<unsigned char>(header[at]) + static_cast<unsigned char>(header[at + 1]) +
           static_cast<unsigned char>(header[at + 2]);
  };
  // Palette entries 0 and 1 start at header bytes 16 and 19, three bytes each. White then black
  // gives 765 > 0, hence true; equal sums give false.
  return sum(16) > sum(19);
}

namespace {

// Empty fields between tabs are kept, but an empty one at the end of the line is not, which leaves
// that row a field short.
std::vector<std::string> split_tabs(const std::string& line) {
  std::vector<std::string> fields;
  std::stringstream in(line);
  std::string field;
  while (std::getline(in, field, '\t')) fields.push_back(field);
  return fields;
}

std::vector<CorpusFile> load_manifest() {
  std::ifstream in(corpus_dir() + "/MANIFEST.tsv");
  std::string line;
  if (!std::getline(in, line)) return {};
  const std::vector<std::string> columns = split_tabs(line);
  std::vector<CorpusFile> files;
  while (std::getline(in, line)) {
    const std::vector<std::string> fields = split_tabs(line);
    // One row of the wrong length discards the whole list, not just that row.
    if (fields.size() != columns.size()) return {};
    auto field = [&](const std::string& column) -> const std::string& {
      for (std::size_t i = 0; i < columns.size(); ++i) {
        if (columns[i] == column) return fields[i];
      }
      // Static because the lambda returns a reference, which must outlive the call.
      static const std::string none;
      return none;
    };
    // std::stoi throws on an empty field, so a missing numeric column is an exception, not a 0.
    auto number = [&](const std::string& column) { return std::stoi(field(column)); };
    CorpusFile f;
    const std::string& path = field("file");  // "files/SOURCE.ENCODER.pcx"
    f.name = path.substr(path.find('/') + 1);
    const std::size_t first_dot = f.name.find('.');
    f.source = f.name.substr(0, first_dot);
    // The 5 is the first dot plus ".pcx": "odd_13x5.gm.pcx" has 15 characters and its first dot at
    // 8, so 15 - 8 - 5 = 2 characters, "gm".
    f.encoder = f.name.substr(first_dot + 1, f.name.size() - first_dot - 5);
    f.manufacturer = number("manufacturer");
    f.version = number("version");
    f.encoding = number("encoding");
    f.bits_per_pixel = number("bits_per_pixel");
    f.xmin = number("xmin");
    f.ymin = number("ymin");
    f.xmax = number("xmax");
    f.ymax = number("ymax");
    f.hdpi = number("hdpi");
    f.vdpi = number("vdpi");
    f.planes = number("planes");
    f.bytes_per_line = number("bytes_per_line");
    files.push_back(f);
  }
  return files;
}

}  // namespace

const std::vector<CorpusFile>& corpus() {
  static const std::vector<CorpusFile> files = load_manifest();
  return files;
}

// Drops the extension first: "odd_13x5.gm.pcx" becomes "odd_13x5_gm". Names that differ only in
// punctuation would come out the same.
std::string case_name(const std::string& file_name) {
  std::string out = file_name.substr(0, file_name.rfind('.'));
  for (char& c : out) {
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  }
  return out;
}

}  // namespace monops::render
