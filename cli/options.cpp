/*
 * Scans the arguments from left to right, putting numbers and flags into the OptionRecord and the
 * rest into a ScanResult. Each argument is tried as a file name, then as the long options, and
 * last by its second character, which for a long option is "-" and matches no letter. An action
 * other than kRun tells the caller why there is nothing to convert. The result's string views
 * point into the arguments' text, which must outlive it.
 */
#include "cli/options.hpp"

namespace monops::cli {

// Works in unsigned 16-bit arithmetic, so that overflow wraps instead of being undefined: "70000"
// gives 4464 and "40000" gives -25536. Parsing ends at the first other character, so "-5x" gives
// -5.
std::int16_t parse_value(std::string_view text) {
  std::size_t i = 0;
  auto is_space = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
  while (i < text.size() && is_space(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  std::uint16_t value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = static_cast<std::uint16_t>(value * 10u + static_cast<unsigned>(text[i] - '0'));
  }
  if (negative) value = static_cast<std::uint16_t>(0u - value);
  return static_cast<std::int16_t>(value);
}

namespace {

// Giving the option twice puts the flag back where it was.
void toggle(std::int16_t& flag) { flag = flag == 0 ? 1 : 0; }

// The document's metadata options, "--NAME=TEXT" and "--pdfa": whether `arg` is one.
bool metadata_option(std::string_view arg, ScanResult& result) {
  if (arg == "--pdfa") {
    result.pdfa = true;
    result.pdf = true;
    return true;
  }
  const struct {
    std::string_view prefix;
    std::optional<std::string_view> ScanResult::*field;
  } texts[] = {{"--title=", &ScanResult::title},
               {"--author=", &ScanResult::author},
               {"--subject=", &ScanResult::subject},
               {"--keywords=", &ScanResult::keywords}};
  // The prefixes include the "=", so a bare "--title" is not taken here and ends up as an unknown
  // option.
  for (const auto& text : texts) {
    if (arg.starts_with(text.prefix)) {
      result.*text.field = arg.substr(text.prefix.size());
      return true;
    }
  }
  return false;
}

// The long options that take a value: "--NAME=VALUE", or "--NAME" with the value next.
constexpr std::string_view kValueOptions[] = {"--output", "--output-dir", "--jobs"};

// The long option with a value that `arg` is ("--output", or "--output=FILE"), if any.
std::optional<std::string_view> long_value_option(std::string_view arg) {
  for (const std::string_view option : kValueOptions) {
    // The name must be followed by "=" or by nothing; otherwise "--output-dir=x" would match
    // "--output", which comes first in the table.
    if (arg.starts_with(option) && (arg.size() == option.size() || arg[option.size()] == '=')) {
      return option;
    }
  }
  return std::nullopt;
}

// Takes `value` for the long option `option`; false when it is not a value the option takes.
bool take_value(std::string_view option, std::string_view value, ScanResult& result) {
  if (option == "--output") {
    result.output_standard = value == "-";
    if (result.output_standard) {
      // Drops a file name given earlier, so that the last output option counts.
      result.output.reset();
    } else {
      result.output = value;
    }
    return true;
  }
  if (option == "--output-dir") {
    result.output_dir = value;
    return !value.empty();
  }
  // --jobs: a count of 1 to 1024 threads, in plain digits.
  unsigned jobs = 0;
  for (const char c : value) {
    // Testing the count before the multiplication keeps it from overflowing: it never passes 10249
    // before a further digit is refused. "10240" gets through the loop and fails the range check
    // at the end, as do "0" and an empty value.
    if (c < '0' || c > '9' || jobs > 1024) return false;
    jobs = jobs * 10 + static_cast<unsigned>(c - '0');
  }
  result.jobs = jobs;
  return jobs >= 1 && jobs <= 1024;
}

// Null for a letter that takes no number, which sends the scan on to its switch of flags.
std::int16_t* value_field(char letter, OptionRecord& options) {
  switch (letter) {
    case 's': case 'S': return &options.scg;
    case 'w': case 'W': return &options.scx;
    case 'h': case 'H': return &options.scy;
    case 'x': case 'X': return &options.x;
    case 'y': case 'Y': return &options.y;
    case 'r': case 'R': return &options.res;
    default: return nullptr;
  }
}

}  // namespace

ScanResult scan_arguments(std::span<const std::string_view> args, OptionRecord& options) {
  ScanResult result;
  if (args.empty()) {
    result.action = ScanResult::Action::kUsage;
    return result;
  }
  bool have_input = false;
  bool options_ended = false;
  for (std::size_t at = 0; at < args.size(); ++at) {
    const std::string_view arg = args[at];
    // A path that begins with "/" is therefore a file name only after "--". The empty test must
    // come before arg[0] is read.
    if (options_ended || arg.empty() || (arg[0] != '-' && arg[0] != '/')) {
      // Intended: a later file name replaces an earlier one; scripts that append a name to
      // a fixed command line rely on it. Every name is kept too, for a document of them all.
      result.input_name = arg;
      result.standard_input = options_ended && arg == "-";
      result.inputs.push_back({arg, result.standard_input});
      have_input = true;
      continue;
    }
    if (const auto value_option = long_value_option(arg)) {
      std::string_view value;
      if (arg.size() > value_option->size()) {
        value = arg.substr(value_option->size() + 1);  // after "="
      } else if (at + 1 < args.size()) {
        // The next argument is taken whatever it begins with, which is what lets "--output -"
        // work; advancing `at` keeps it from being scanned again as an option or a file name.
        value = args[++at];
      } else {
        result.action = ScanResult::Action::kMissingValue;
        result.unknown = arg;
        return result;
      }
      if (!take_value(*value_option, value, result)) {
        result.action = ScanResult::Action::kBadValue;
        result.unknown = arg;
        return result;
      }
      continue;
    }
    if (arg == "--") {
      options_ended = true;
      continue;
    }
    if (arg == "--compress") {
      result.compress = true;
      continue;
    }
    if (arg == "--pdf") {
      result.pdf = true;
      continue;
    }
    if (metadata_option(arg, result)) continue;
    // A PDF document's page size and its fitting (cli/page_options.hpp).
    if (const PageOptionScan page = scan_page_option(arg, options.page); page.taken) {
      if (page.error.empty()) continue;
      result.action = ScanResult::Action::kRefused;
      result.problem = page.error;
      return result;
    }
    if (arg == "--help" || arg == "--version") {
      result.action = arg == "--help" ? ScanResult::Action::kHelp : ScanResult::Action::kVersion;
      // Returns at once: later arguments are not looked at, and the page options are not settled.
      return result;
    }
    // A lone "-" has no second character; the NUL matches no case and makes it an unknown option.
    const char letter = arg.size() > 1 ? arg[1] : '\0';
    if (std::int16_t* field = value_field(letter, options)) {
      *field = parse_value(arg.substr(2));
      continue;
    }
    switch (letter) {
      case 'a': case 'A': toggle(options.auto_scale); break;
      case 'i': case 'I': toggle(options.invert); break;
      case 'd': case 'D': options.report = 1; break;
      case 'o': case 'O':
        // The name is what follows the letter in the same argument, so a bare "-o" gives an empty
        // name, which still counts as an output given.
        result.output = arg.substr(2);
        result.output_standard = false;
        break;
      case '?':
        result.action = ScanResult::Action::kUsage;
        return result;
      default:
        result.action = ScanResult::Action::kUnknownOption;
        result.unknown = arg;
        return result;
    }
  }
  if (!have_input) result.action = ScanResult::Action::kNoInput;
  // Waits for the last argument because "--pdf" or "--pdfa" may come after "--page-size". A
  // problem found here replaces kNoInput, so the page options' message is the one reported.
  if (std::string problem = settle_page_choice(options.page, result.pdf); !problem.empty()) {
    result.action = ScanResult::Action::kRefused;
    result.problem = std::move(problem);
  }
  return result;
}

std::string_view program_name(std::string_view argv0) {
  // Cuts after the last separator of any kind: "C:\bin\monops.exe" gives "monops.exe", and
  // "C:monops" gives "monops".
  const std::size_t cut = argv0.find_last_of("/\\:");
  return cut == std::string_view::npos ? argv0 : argv0.substr(cut + 1);
}

}  // namespace monops::cli
