// The argument scan over arbitrary argument vectors: the input split at NUL bytes, the first
// piece standing for the program's own name. The scan's result and the option record are
// compared with a table-driven model of the command line.

#include <cstring>
#include <string>
#include <vector>

#include "check.hpp"
#include "cli/options.hpp"

namespace {

using monops::fuzz::require;
namespace cli = monops::cli;
using Action = cli::ScanResult::Action;

// The value of an option's text: white space, one sign, digits, modulo 65536.
std::int16_t model_value(std::string_view text) {
  // Text that is empty or all white space counts as 0.
  std::size_t i = text.find_first_not_of(" \t\n\v\f\r");
  if (i == std::string_view::npos) return 0;
  std::int64_t sign = 1;
  // The sign is stepped over once, so a second sign or a space after it ends the number before any
  // digit: "+-5" gives 0.
  if (text[i] == '+' || text[i] == '-') sign = text[i++] == '-' ? -1 : 1;
  std::int64_t value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    // Reducing at every digit keeps the value below 65536, so a digit string of any length cannot
    // overflow, and the remainder is the same as reducing once at the end.
    value = (value * 10 + (text[i] - '0')) % 65536;
  }
  // Adding 65536 first keeps the remainder from being negative. "-1" becomes 65535 and so -1
  // again; "40000" becomes -25536.
  return static_cast<std::int16_t>(static_cast<std::uint16_t>((sign * value + 65536) % 65536));
}

// What the scan should have gathered by the time it stops. The strings are copies, so they are
// compared by content with the real result.
struct Model {
  cli::OptionRecord options;
  Action action = Action::kRun;
  std::string input_name;
  bool standard_input = false;
  bool compress = false;
  bool pdf = false;
  // Empty both when no output option came and when the last one was --output with "-"; a bare -o
  // gives a present but empty name.
  std::optional<std::string> output;
  std::string unknown;
  bool pdfa = false;
  std::optional<std::string> texts[4];  // --title=, --author=, --subject=, --keywords=
  bool page_option = false;  // --page-size=, --fit=, --margin= or --no-rotate seen
  bool page_size = false;    // --page-size= seen
};

// Walks the arguments once, applying each option as it comes. An argument that stops the scan
// returns at once with everything before it kept, because the caller still compares those fields
// after an unknown option or a missing or bad value.
Model model_scan(const std::vector<std::string_view>& args) {
  Model m;
  if (args.empty()) {
    m.action = Action::kUsage;
    return m;
  }
  // The value options, by upper-case letter: x, y, w, h, s, r.
  std::int16_t* const fields[] = {&m.options.x,   &m.options.y,   &m.options.scx,
                                  &m.options.scy, &m.options.scg, &m.options.res};
  bool have_input = false;
  bool after_dashes = false;  // "--" seen: the rest are file names, "-" standard input
  bool skip_next = false;  // the argument is the value of the long option before it
  for (const std::string_view& arg : args) {
    if (skip_next) {
      skip_next = false;
      continue;
    }
    // Either "-" or "/" begins an option, and an empty argument is a file name. A lone "-" before
    // "--" is not a name: it falls through to the letter options and ends as unknown.
    if (after_dashes || arg.empty() || (arg[0] != '-' && arg[0] != '/')) {
      m.input_name = arg;
      // Set anew for each name, so in "-- - a" the later "a" takes standard input back.
      m.standard_input = after_dashes && arg.size() == 1 && arg[0] == '-';
      have_input = true;
      continue;
    }
    if (arg.size() == 2 && arg[1] == '-' && arg[0] == '-') {
      after_dashes = true;
      continue;
    }
    // A long option that matches nothing in this block goes on to the letter options with "-" as
    // its letter, and so is reported as unknown.
    if (arg.size() >= 2 && arg.substr(0, 2) == "--") {
      const std::string_view word = arg.substr(2);
      if (word == "help" || word == "version") {
        m.action = word == "help" ? Action::kHelp : Action::kVersion;
        return m;
      }
      if (word == "compress" || word == "pdf") {
        (word == "pdf" ? m.pdf : m.compress) = true;
        continue;
      }
      if (word == "pdfa") {
        m.pdfa = m.pdf = true;
        continue;
      }
      // The "=" is part of each key: "--title=" gives an empty text that counts as present, while
      // "--title" alone is unknown.
      const std::string_view keys[4] = {"title=", "author=", "subject=", "keywords="};
      bool text = false;
      for (int k = 0; k < 4 && !text; ++k) {
        if (word.substr(0, keys[k].size()) == keys[k]) {
          m.texts[k] = std::string(word.substr(keys[k].size()));
          text = true;
        }
      }
      if (text) continue;
      // The page options: their values are read by their own tests' tables; here only that
      // they are options.
      if (word.starts_with("page-size=") || word.starts_with("fit=") ||
          word.starts_with("margin=") || word == "no-rotate") {
        m.page_option = true;
        m.page_size = m.page_size || word.starts_with("page-size=");
        continue;
      }
      // The long options with a value, after "=" or as the next argument.
      bool valued = false;
      // At most one of the three matches, since the word must end or have "=" right after the
      // option: "output-dir=x" has "-" after "output" and is passed over there.
      for (const std::string_view option : {"output", "output-dir", "jobs"}) {
        if (!word.starts_with(option) ||
            (word.size() != option.size() && word[option.size()] != '=')) {
          continue;
        }
        valued = true;
        std::string_view value;
        if (word.size() > option.size()) {
          value = word.substr(option.size() + 1);
        } else if (&arg != &args.back()) {
          // arg refers to the element inside args, so the next address is the next argument; the
          // test against back() keeps this in range. The value is taken even if it looks like an
          // option.
          value = *(&arg + 1);
          skip_next = true;
        } else {
          m.action = Action::kMissingValue;
          m.unknown = arg;
          return m;
        }
        // "-" clears a name given earlier.
        if (option == "output") m.output = value == "-" ? std::nullopt : std::optional<std::string>(value);
        // A count of threads: digits only, leading zeros aside at most four, 1 to 1024.
        const std::size_t first = std::min(value.find_first_not_of('0'), value.size());
        const std::string_view count = value.substr(first);
        const bool digits = value.find_first_not_of("0123456789") == std::string_view::npos &&
                            !count.empty() && count.size() <= 4;
        // stoi runs only once the count is known to be one to four digits, so it cannot throw.
        // 1024 passes and 1025 is refused.
        const bool bad = (option == "output-dir" && value.empty()) ||
                         (option == "jobs" && (!digits || std::stoi(std::string(count)) > 1024));
        if (bad) {
          m.action = Action::kBadValue;
          // The option itself is named, even when the bad value was a separate argument.
          m.unknown = arg;
          return m;
        }
      }
      if (valued) continue;
    }
    const unsigned char c = arg.size() > 1 ? static_cast<unsigned char>(arg[1]) : 0;
    const char upper =
        c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : static_cast<char>(c);
    // The position in this string is the index into fields, so both must keep the same order:
    // "-w50" finds W at 2 and sets scx to 50. A letter with nothing after it sets 0.
    const std::size_t field =
        c == 0 ? std::string_view::npos : std::string_view("XYWHSR").find(upper);
    if (field != std::string_view::npos) {
      *fields[field] = model_value(arg.substr(2));
    } else if (upper == 'A') {
      // A toggle, so giving it twice restores the start value; anything after the letter is
      // ignored.
      m.options.auto_scale ^= 1;
    } else if (upper == 'I') {
      m.options.invert ^= 1;
    } else if (upper == 'D') {
      m.options.report = 1;
    } else if (upper == 'O') {
      m.output = std::string(arg.substr(2));
    } else if (c == '?') {
      m.action = Action::kUsage;
      return m;
    } else {
      m.action = Action::kUnknownOption;
      m.unknown = arg;
      return m;
    }
  }
  // Reached only when no argument stopped the scan, so an earlier error takes precedence over the
  // missing input.
  if (!have_input) m.action = Action::kNoInput;
  return m;
}

}  // namespace

// Splits the input, checks the program name by its properties alone, then runs the real scan and
// the model on the same arguments and compares them field by field.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The pieces are views into this copy, so it must outlive both scans; the last check also
  // compares addresses against it.
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<std::string_view> pieces;
  for (std::size_t at = 0;;) {
    const std::size_t nul = text.find('\0', at);
    // There is one more piece than there are NUL bytes, so front() always exists, even for empty
    // input. Neighbouring NULs give empty arguments.
    pieces.emplace_back(text.data() + at, (nul == std::string::npos ? size : nul) - at);
    if (nul == std::string::npos) break;
    at = nul + 1;
  }
  const std::string_view argv0 = pieces.front();
  const std::vector<std::string_view> args(pieces.begin() + 1, pieces.end());

  const std::string_view program = cli::program_name(argv0);
  require(argv0.ends_with(program), "the program name ends the first argument");
  require(program.find_first_of("/\\:") == std::string_view::npos,
          "the program name has no directory or drive part");
  // Cannot wrap below zero, as the name was just shown to be the end of argv0.
  const std::size_t cut = argv0.size() - program.size();
  require(cut == 0 || std::string_view("/\\:").find(argv0[cut - 1]) != std::string_view::npos,
          "only a directory or drive part is cut off");

  cli::OptionRecord options;
  const cli::ScanResult got = cli::scan_arguments(args, options);
  Model want = model_scan(args);
  // The model never yields this action, so it must be handled before the actions are compared.
  if (got.action == Action::kRefused) {
    // A page option's value refused, or the page options not holding together.
    require(want.page_option, "only a page option's value is refused");
    require(!got.problem.empty(), "a refusal says why");
    return 0;
  }
  require(got.action == want.action, "the scan asks for the modelled action");
  if (got.action == Action::kUnknownOption || got.action == Action::kMissingValue ||
      got.action == Action::kBadValue) {
    require(got.unknown == want.unknown, "the unknown option is the one that stopped the scan");
  }
  // After these actions the rest of the result is not compared.
  if (got.action == Action::kUsage || got.action == Action::kHelp ||
      got.action == Action::kVersion) {
    return 0;
  }
  require(got.input_name == want.input_name, "the last file name is the input");
  require(got.standard_input == want.standard_input, "\"-\" after \"--\" is standard input");
  require(got.compress == want.compress, "--compress asks for compressed data");
  require(got.pdf == want.pdf, "--pdf (or --pdfa) asks for a PDF document");
  require(got.pdfa == want.pdfa, "--pdfa asks for a PDF/A document");
  const std::optional<std::string_view> texts[4] = {got.title, got.author, got.subject,
                                                    got.keywords};
  for (int k = 0; k < 4; ++k) {
    require(texts[k].has_value() == want.texts[k].has_value() &&
                (!texts[k] || *texts[k] == *want.texts[k]),
            "the last of each metadata option gives its text");
  }
  require(got.output.has_value() == want.output.has_value() &&
              (!got.output || *got.output == *want.output),
          "the last -o names the output");
  require(options.page.layout.has_value() == want.page_size,
          "--page-size gives the page");
  // The model does not work out page values, so they are taken from the real record; the
  // comparison then judges only the other options.
  want.options.page = options.page;
  require(options == want.options, "the record holds the modelled options");
  const std::string_view name = got.input_name;
  // An empty name is let through, since its view need not point into the text.
  require(name.empty() ||
              (name.data() >= text.data() && name.data() + name.size() <= text.data() + size),
          "the input name refers into the arguments");
  return 0;
}
