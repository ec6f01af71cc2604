// `monops --pdfa` documents checked clause by clause against ISO 19005-2 level B, as far as
// the clauses reach what the program writes: the file read back by the tests' own reader,
// its identifier hashed again by coreutils' md5sum, its XMP parsed by libxml2's xmllint, its
// information dictionary decoded by Poppler's pdfinfo, its output intent's profile read field
// by field. A document that is no PDF/A, and PDF/A documents changed by a byte, are caught.

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "dcx_builder.hpp"
#include "files.hpp"
#include "pdf_images.hpp"
#include "pdf_reader.hpp"
#include "process.hpp"
#include "tools.hpp"

namespace monops::test {
namespace {

using pdf_test::pcx_of;
using render::run_program;

bool have_tools() {
  return std::string(MONOPS_MD5SUM).size() && std::string(MONOPS_XMLLINT).size() &&
         std::string(MONOPS_PDFINFO).size();
}

#define MONOPS_NEED_PDFA_TOOLS() \
  if (!have_tools()) GTEST_SKIP() << "md5sum, xmllint or pdfinfo not installed"

const PdfObject* object_of(const PdfDocument& doc, const std::optional<std::string>& ref) {
  if (!ref) return nullptr;
  const auto n = reference_to(*ref);
  if (!n || doc.objects.count(*n) == 0) return nullptr;
  return &doc.objects.at(*n);
}

// The text of `bytes` outside its streams' data: what the object values and the trailer say.
std::vector<std::string> dictionaries_of(const PdfDocument& doc) {
  std::vector<std::string> texts;
  for (const auto& [number, object] : doc.objects) texts.push_back(object.value);
  texts.push_back(doc.trailer);
  return texts;
}

// The names ("/Type"...), hexadecimal strings and numbers of a PDF text, as tokens.
struct Tokens {
  std::vector<std::string> names;
  std::vector<std::string> hex_strings;  // between < and >
  std::vector<std::string> literal_strings;
  std::vector<std::string> numbers;
  std::vector<std::string> operators;  // any other token
};

Tokens tokens_of(std::string_view text) {
  using namespace pdf_reading;
  Tokens t;
  for (std::size_t at = 0; at < text.size();) {
    const char c = text[at];
    if (is_white(c) || c == '[' || c == ']' || c == '{' || c == '}') {
      ++at;
    } else if (text.substr(at, 2) == "<<" || text.substr(at, 2) == ">>") {
      at += 2;
    } else if (c == '<') {
      const std::size_t end = text.find('>', at);
      t.hex_strings.emplace_back(text.substr(at + 1, end - at - 1));
      at = end == std::string_view::npos ? text.size() : end + 1;
    } else if (c == '(') {
      const std::size_t end = value_end(text, at);
      t.literal_strings.emplace_back(text.substr(at, end - at));
      at = end == std::string_view::npos ? text.size() : end;
    } else if (c == '/') {
      const std::size_t end = token_end(text, at + 1);
      t.names.emplace_back(text.substr(at + 1, end - at - 1));
      at = end;
    } else {
      const std::size_t end = std::max(token_end(text, at), at + 1);
      const std::string_view token = text.substr(at, end - at);
      const bool numeric = token.find_first_not_of("+-.0123456789") == std::string_view::npos &&
                           token.find_first_of("0123456789") != std::string_view::npos;
      (numeric ? t.numbers : t.operators).emplace_back(token);
      at = end;
    }
  }
  return t;
}

// The bytes a literal string holds: its escapes undone.
std::size_t literal_bytes(std::string_view literal) {
  std::size_t bytes = 0;
  for (std::size_t i = 1; i + 1 < literal.size(); ++i, ++bytes) {
    if (literal[i] != '\\') continue;
    ++i;
    for (int digits = 1;
         digits < 3 && i + 1 < literal.size() - 1 && literal[i + 1] >= '0' && literal[i + 1] <= '7';
         ++digits) {
      ++i;
    }
  }
  return bytes;
}

std::string run_ok(const std::string& program, const std::vector<std::string>& args,
                   const std::string& dir, std::string& faults) {
  const RunResult r = run_program(program, args, dir);
  if (r.status != 0 || !r.err.empty()) {
    faults += program + " failed (status " + std::to_string(r.status) + "): " + r.err + "\n";
  }
  return r.out;
}

std::uint32_t be32(const std::string& bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < 4 && at + i < bytes.size(); ++i) {
    value = value << 8 | static_cast<std::uint8_t>(bytes[at + i]);
  }
  return value;
}

// The information dictionary's entries, as pdfinfo decodes them (UTF-8, ISO dates).
std::map<std::string, std::string> info_by_pdfinfo(const std::string& dir, std::string& faults) {
  const std::string out =
      run_ok(MONOPS_PDFINFO, {"-enc", "UTF-8", "-isodates", "doc.pdf"}, dir, faults);
  std::map<std::string, std::string> entries;
  std::size_t at = 0;
  while (at < out.size()) {
    std::size_t end = out.find('\n', at);
    if (end == std::string::npos) end = out.size();
    const std::string line = out.substr(at, end - at);
    at = end + 1;
    const std::size_t colon = line.find(':');
    // "Key:" and spaces to the 17th column, then the value.
    if (colon != std::string::npos && line.size() >= 17)
      entries[line.substr(0, colon)] = line.substr(17);
  }
  return entries;
}

// Every clause of ISO 19005-2 level B that reaches what the program writes, checked on the
// document `bytes` (written as doc.pdf in `dir`): empty when it holds, else a line a fault,
// each naming its clause.
std::string level_b_faults(const std::string& bytes, const std::string& dir) {
  std::string faults;
  const auto fault = [&](const char* clause, const std::string& what) {
    faults += std::string(clause) + ": " + what + "\n";
  };
  write_file(dir + "/doc.pdf", bytes);
  std::string error;
  const auto read = read_pdf(bytes, error);
  // 6.1.4 (the cross-reference table: "xref", one subsection "0 N", 20-byte entries, each
  // offset at its "N 0 obj"), 6.1.9 (indirect objects: "N 0 obj" and "endobj" on lines of
  // their own), 6.1.7.1 (streams: "stream" and a line feed, exactly /Length bytes, a line end
  // and "endstream"), the binary comment of 6.1.2 and the %%EOF end of 6.1.3: the reader.
  if (!read) return "6.1.4, 6.1.7.1, 6.1.9: " + error + "\n";
  const PdfDocument& doc = *read;

  // 6.1.2: the header.
  if (doc.header != "%PDF-1.7") fault("6.1.2", "header " + doc.header);

  // 6.1.3: the trailer: an /ID, no /Encrypt, nothing after %%EOF but one line end.
  const std::optional<std::string> id = dict_value(doc.trailer, "ID");
  const Tokens id_tokens = tokens_of(id.value_or(""));
  if (!id || id_tokens.hex_strings.size() != 2 || !id_tokens.names.empty()) {
    fault("6.1.3", "no /ID of two strings: " + id.value_or("none"));
  } else {
    // Both halves the MD5 of every byte before the trailer, as md5sum computes it.
    write_file(dir + "/before_trailer", bytes.substr(0, bytes.rfind("trailer\n")));
    const std::string sum = run_ok(MONOPS_MD5SUM, {"before_trailer"}, dir, faults).substr(0, 32);
    for (std::string half : id_tokens.hex_strings) {
      for (char& c : half) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      if (half != sum) fault("6.1.3", "/ID " + half + " is not the MD5 of the file, " + sum);
    }
  }
  if (dict_value(doc.trailer, "Encrypt")) fault("6.1.3", "/Encrypt");
  if (bytes.find("%%EOF") != bytes.size() - 6) fault("6.1.3", "bytes after the first %%EOF");

  const std::vector<std::string> texts = dictionaries_of(doc);
  std::set<std::string> names;
  for (const std::string& text : texts) {
    const Tokens t = tokens_of(text);
    names.insert(t.names.begin(), t.names.end());
    // 6.1.6: hexadecimal strings of an even number of hexadecimal digits.
    for (const std::string& hex : t.hex_strings) {
      if (hex.size() % 2 != 0 ||
          hex.find_first_not_of("0123456789ABCDEFabcdef") != std::string::npos) {
        fault("6.1.6", "hexadecimal string <" + hex + ">");
      }
    }
    // 6.1.8: names of at most 127 bytes; 6.1.13: integers and reals within their limits,
    // strings of at most 32767 bytes.
    for (const std::string& name : t.names) {
      if (name.size() > 127) fault("6.1.8", "a name of " + std::to_string(name.size()) + " bytes");
    }
    for (const std::string& number : t.numbers) {
      const double value = std::strtod(number.c_str(), nullptr);
      const bool integer = number.find('.') == std::string::npos;
      if (integer ? std::fabs(value) > 2147483647.0 : std::fabs(value) > 3.403e38) {
        fault("6.1.13", "number " + number);
      }
    }
    for (const std::string& hex : t.hex_strings) {
      if (hex.size() / 2 > 32767) fault("6.1.13", "a string of more than 32767 bytes");
    }
    for (const std::string& literal : t.literal_strings) {
      if (literal_bytes(literal) > 32767) fault("6.1.13", "a string of more than 32767 bytes");
    }
  }
  // 6.1.7.1: no stream's data in another file; 6.1.7.2: no LZW, no filter but the standard's
  // own; 6.1.12: no permissions; 6.2.8: no image interpolated, alternate or OPI'd; 6.2.10: no
  // transparency (soft masks, groups, alpha constants, blend modes); 6.5 and 6.4: no actions,
  // no forms; 6.8: no embedded files.
  for (const char* forbidden : {"F",
                                "FFilter",
                                "FDecodeParms",
                                "LZWDecode",
                                "Perms",
                                "Encrypt",
                                "Interpolate",
                                "Alternates",
                                "OPI",
                                "SMask",
                                "Group",
                                "CA",
                                "ca",
                                "BM",
                                "AA",
                                "OpenAction",
                                "JavaScript",
                                "AcroForm",
                                "EmbeddedFiles",
                                "Crypt"}) {
    if (names.count(forbidden) != 0)
      fault("6.1.7, 6.1.12, 6.2.8, 6.2.10", std::string("/") + forbidden);
  }
  for (const auto& [number, object] : doc.objects) {
    if (const auto filter = dict_value(object.value, "Filter")) {
      if (*filter != "/CCITTFaxDecode" && *filter != "/RunLengthDecode" &&
          *filter != "/FlateDecode") {
        fault("6.1.7.2", "filter " + *filter);
      }
    }
  }

  // 6.1.13: page boundaries of 3 to 14400 units a side.
  for (std::size_t i = 0; i < doc.pages.size(); ++i) {
    const Tokens box = tokens_of(dict_value(doc.page(i).value, "MediaBox").value_or(""));
    if (box.numbers.size() != 4) {
      fault("6.1.13", "page " + std::to_string(i + 1) + " has no MediaBox of four numbers");
      continue;
    }
    const double width =
        std::strtod(box.numbers[2].c_str(), nullptr) - std::strtod(box.numbers[0].c_str(), nullptr);
    const double height =
        std::strtod(box.numbers[3].c_str(), nullptr) - std::strtod(box.numbers[1].c_str(), nullptr);
    for (const double side : {width, height}) {
      if (side < 3 || side > 14400) {
        fault("6.1.13", "page " + std::to_string(i + 1) + " side " + std::to_string(side));
      }
    }
    // 6.2.2: content streams of operators ISO 32000-1 defines: here "cm" and "Do" only.
    const PdfObject* contents = object_of(doc, dict_value(doc.page(i).value, "Contents"));
    if (contents != nullptr && contents->stream) {
      for (const std::string& op : tokens_of(*contents->stream).operators) {
        if (op != "cm" && op != "Do") fault("6.2.2", "operator " + op);
      }
    }
    // 6.2.4.3 and 6.2.8: a DeviceGray image of 1 to 16 bits, the output intent below making
    // DeviceGray device-independent.
    if (const PdfObject* image = pdf_test::page_image(doc, i)) {
      if (dict_value(image->value, "ColorSpace") != "/DeviceGray") {
        fault("6.2.4.3",
              "image colour space " + dict_value(image->value, "ColorSpace").value_or("none"));
      }
      const std::string bits = dict_value(image->value, "BitsPerComponent").value_or("");
      if (bits != "1" && bits != "2" && bits != "4" && bits != "8" && bits != "16") {
        fault("6.2.8", "BitsPerComponent " + bits);
      }
    }
  }

  // 6.2.3: one output intent, /GTS_PDFA1, its profile an ICC stream of a display or output
  // device, gray, RGB or CMYK, of a version below 5, /N its number of components.
  const PdfObject* catalog = object_of(doc, dict_value(doc.trailer, "Root"));
  const std::string intents = dict_value(catalog->value, "OutputIntents").value_or("");
  const std::size_t open = intents.find("<<");
  const std::string intent =
      open == std::string::npos ? "" : intents.substr(open, intents.rfind(">>") + 2 - open);
  if (intent.empty() || intents.find("<<", open + 2) != std::string::npos) {
    fault("6.2.3", "not one output intent: " + intents);
  } else {
    if (dict_value(intent, "S") != "/GTS_PDFA1") fault("6.2.3", "/S is not /GTS_PDFA1");
    if (!dict_value(intent, "OutputConditionIdentifier")) {
      fault("6.2.3", "no /OutputConditionIdentifier");
    }
    const PdfObject* profile = object_of(doc, dict_value(intent, "DestOutputProfile"));
    if (profile == nullptr || !profile->stream || profile->stream->size() < 132) {
      fault("6.2.3", "no ICC profile stream");
    } else {
      const std::string& p = *profile->stream;
      const std::string device = p.substr(12, 4), space = p.substr(16, 4);
      if (be32(p, 0) != p.size()) fault("6.2.3", "the profile's size is not its stream's");
      if (p.substr(36, 4) != "acsp") fault("6.2.3", "no ICC profile signature");
      if (device != "mntr" && device != "prtr") fault("6.2.3", "device class " + device);
      if (static_cast<std::uint8_t>(p[8]) >= 5) fault("6.2.3", "ICC version 5 or later");
      const std::string n = space == "GRAY"   ? "1"
                            : space == "RGB " ? "3"
                            : space == "CMYK" ? "4"
                                              : "";
      if (n.empty()) fault("6.2.3", "colour space " + space);
      if (dict_value(profile->value, "N") != n) fault("6.2.3", "/N is not the profile's");
    }
  }

  // 6.6.2.1: XMP metadata on the catalogue, unfiltered, UTF-8 and well-formed XML in its
  // xpacket wrapper, without a bytes or an encoding attribute.
  const PdfObject* metadata = object_of(doc, dict_value(catalog->value, "Metadata"));
  if (metadata == nullptr || !metadata->stream) {
    fault("6.6.2.1", "no /Metadata stream on the catalogue");
    return faults;
  }
  if (dict_value(metadata->value, "Type") != "/Metadata" ||
      dict_value(metadata->value, "Subtype") != "/XML" || dict_value(metadata->value, "Filter")) {
    fault("6.6.2.1", "metadata stream " + metadata->value);
  }
  const std::string& xmp = *metadata->stream;
  const std::string head = xmp.substr(0, xmp.find("?>") + 2);
  if (head != "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>") {
    fault("6.6.2.1", "xpacket header " + head);
  }
  if (!xmp.ends_with("<?xpacket end=\"r\"?>") && !xmp.ends_with("<?xpacket end=\"w\"?>")) {
    fault("6.6.2.1", "no xpacket end");
  }
  write_file(dir + "/meta.xml", xmp);
  run_ok(MONOPS_XMLLINT, {"--noout", "meta.xml"}, dir, faults);  // well-formed UTF-8 XML
  // 6.6.2.3: only the schemas that XMP itself and ISO 19005 define.
  const std::set<std::string> predefined = {"x=\"adobe:ns:meta/\"",
                                            "rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"",
                                            "pdfaid=\"http://www.aiim.org/pdfa/ns/id/\"",
                                            "dc=\"http://purl.org/dc/elements/1.1/\"",
                                            "pdf=\"http://ns.adobe.com/pdf/1.3/\"",
                                            "xmp=\"http://ns.adobe.com/xap/1.0/\""};
  for (std::size_t at = xmp.find("xmlns:"); at != std::string::npos;
       at = xmp.find("xmlns:", at + 1)) {
    const std::size_t end = xmp.find('"', xmp.find('"', at) + 1);
    const std::string ns = xmp.substr(at + 6, end + 1 - at - 6);
    if (predefined.count(ns) == 0) fault("6.6.2.3", "schema " + ns);
  }

  // 6.6.4: PDF/A-2, level B. And the information dictionary's entries said alike in XMP, as
  // PDF/A-1 (6.7.3) asks and readers that compare them expect.
  const auto xpath = [&](const std::string& expression) {
    std::string value =
        run_ok(MONOPS_XMLLINT, {"--xpath", "string(" + expression + ")", "meta.xml"}, dir, faults);
    if (value.ends_with('\n')) value.pop_back();  // xmllint's own line end
    return value;
  };
  const auto property = [](const char* ns, const char* name) {
    return std::string("//*[namespace-uri()='") + ns + "' and local-name()='" + name + "']";
  };
  constexpr const char* kId = "http://www.aiim.org/pdfa/ns/id/";
  constexpr const char* kDc = "http://purl.org/dc/elements/1.1/";
  constexpr const char* kPdf = "http://ns.adobe.com/pdf/1.3/";
  constexpr const char* kXmp = "http://ns.adobe.com/xap/1.0/";
  if (xpath(property(kId, "part")) != "2") fault("6.6.4", "pdfaid:part is not 2");
  if (xpath(property(kId, "conformance")) != "B") fault("6.6.4", "pdfaid:conformance is not B");
  const std::map<std::string, std::string> info = info_by_pdfinfo(dir, faults);
  const auto li = [](const std::string& p) { return p + "//*[local-name()='li']"; };
  const struct {
    const char* key;
    std::string xmp;
  } equivalents[] = {
      {"Title", li(property(kDc, "title"))},         {"Author", li(property(kDc, "creator"))},
      {"Subject", li(property(kDc, "description"))}, {"Keywords", property(kPdf, "Keywords")},
      {"Producer", property(kPdf, "Producer")},      {"CreationDate", property(kXmp, "CreateDate")},
      {"ModDate", property(kXmp, "ModifyDate")}};
  for (const auto& e : equivalents) {
    const auto in_info = info.find(e.key);
    const std::string said = in_info == info.end() ? "" : in_info->second;
    const std::string in_xmp = xpath(e.xmp);
    if (said != in_xmp) {
      fault("Info and XMP",
            std::string("/") + e.key + " \"" + said + "\" but XMP \"" + in_xmp + "\"");
    }
  }
  return faults;
}

// A scratch folder for the documents and their checks.
struct Folder {
  TempDir dir;
  void put(const std::string& name, const std::string& bytes) const {
    write_file(dir / name, bytes);
  }
  RunResult run(RunOptions o) const {
    o.cwd = dir.path();
    if (o.env.empty()) o.env = {{"SOURCE_DATE_EPOCH", "1700000000"}};
    return run_monops(o);
  }
  RunResult run(const std::vector<std::string>& args) const {
    RunOptions o;
    o.args = args;
    return run(o);
  }
};

TEST(Pdfa, EveryDocumentMeetsLevelB) {
  MONOPS_NEED_PDFA_TOOLS();
  Folder f;
  const std::string page = pcx_of(pdf_test::text_like(300, 120));
  const std::string fax = pcx_of(pdf_test::text_like(1728, 200), 204, 196);
  const std::string cut = page.substr(0, page.size() - 40);
  f.put("page.pcx", page);
  f.put("fax.dcx", dcx_file({fax, page, fax}));
  f.put("cut.dcx", dcx_file({page, cut}));
  f.put("huge.pcx", pcx_of(pdf_test::text_like(1728, 60), 200, 200));
  const struct {
    const char* what;
    std::vector<std::string> args;
    std::optional<std::string> stdin_data;
    bool dated;
    int status;
  } cases[] = {
      {"a page, its name the title", {"--pdfa", "page.pcx"}, {}, true, 0},
      {"fax pages read side by side, every text",
       {"--pdfa", "--title=Fax \xE2\x82\xAC from Zo\xC3\xAB", "--author=A & B <c@d>",
        "--subject=\xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x93\xA0 (1/2)", "--keywords=fax, archive",
        "fax.dcx"},
       {},
       true,
       0},
      {"from a pipe, inverted and scaled", {"--pdfa", "-i", "-s50", "--", "-"}, fax, true, 0},
      {"no date", {"--pdfa", "page.pcx"}, {}, false, 0},
      {"characters XML cannot hold",
       {"--pdfa",
        "--title=a\x01"
        "b",
        "--author=\x7F", "page.pcx"},
       {},
       true,
       0},
      {"a page over 200 inches", {"--pdfa", "-s3000", "huge.pcx"}, {}, true, 0},
      {"a cut page ends it", {"--pdfa", "cut.dcx"}, {}, true, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    RunOptions o;
    o.args = c.args;
    o.stdin_data = c.stdin_data;
    o.env = {{"SOURCE_DATE_EPOCH", c.dated ? "1700000000" : ""}};
    const RunResult r = f.run(o);
    ASSERT_EQ(r.status, c.status) << r.err;
    EXPECT_EQ(level_b_faults(r.out, f.dir.path()), "");
    const std::map<std::string, std::string> info = [&] {
      std::string faults;
      return info_by_pdfinfo(f.dir.path(), faults);
    }();
    EXPECT_EQ(info.count("CreationDate"), c.dated ? 1u : 0u);
  }
}

// The checks find what they look for: a plain document, and PDF/A documents changed by a
// byte, fail them where they are wrong.
TEST(Pdfa, TheChecksCatchWhatIsNoPdfa) {
  MONOPS_NEED_PDFA_TOOLS();
  Folder f;
  f.put("page.pcx", pcx_of(pdf_test::text_like(300, 120)));
  const std::string plain = f.run({"--pdf", "page.pcx"}).out;
  const std::string plain_faults = level_b_faults(plain, f.dir.path());
  for (const char* clause : {"6.1.2: header %PDF-1.4", "6.1.3: no /ID",
                             "6.2.3: not one output intent", "6.6.2.1: no /Metadata"}) {
    EXPECT_NE(plain_faults.find(clause), std::string::npos) << clause << " in\n" << plain_faults;
  }

  const std::string pdfa = f.run({"--pdfa", "--title=Same", "page.pcx"}).out;
  ASSERT_EQ(level_b_faults(pdfa, f.dir.path()), "");
  const auto changed = [&](const std::string& from, const std::string& to) {
    std::string bytes = pdfa;
    const std::size_t at = bytes.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) bytes.replace(at, from.size(), to);
    return level_b_faults(bytes, f.dir.path());
  };
  // Each change a byte for a byte, so that every offset stays right.
  // A byte of the profile's copyright: the file is no longer what its /ID says.
  EXPECT_NE(changed("use freely", "use freelY").find("6.1.3: /ID"), std::string::npos);
  // The title said otherwise in the XMP than in the dictionary.
  EXPECT_NE(changed("x-default\">Same<", "x-default\">Sane<").find("Info and XMP: /Title"),
            std::string::npos);
  EXPECT_NE(changed("<pdfaid:part>2<", "<pdfaid:part>1<").find("6.6.4"), std::string::npos);
  EXPECT_NE(changed("/S /GTS_PDFA1", "/S /GTS_PDFX1").find("6.2.3: /S"), std::string::npos);
  EXPECT_NE(changed("mntrGRAY", "scnrGRAY").find("6.2.3: device class scnr"), std::string::npos);
  const std::string broken = changed("<pdf:Producer>m", "<pdf:Producer>&");
  EXPECT_NE(broken.find("failed"), std::string::npos) << broken;
}

// The same inputs and options, the same bytes, the identifier included: from a file or a
// pipe; another input, another identifier.
TEST(Pdfa, Reproducible) {
  Folder f;
  const std::string fax = pcx_of(pdf_test::text_like(1728, 200), 204, 196);
  f.put("fax.dcx", dcx_file({fax, fax, fax}));
  f.put("other.dcx", dcx_file({fax, fax}));
  const RunResult first = f.run({"--pdfa", "--title=Fax", "fax.dcx"});
  ASSERT_EQ(first.status, 0) << first.err;
  EXPECT_TRUE(f.run({"--pdfa", "--title=Fax", "fax.dcx"}).out == first.out);
  RunOptions piped;
  piped.args = {"--pdfa", "--title=Fax", "--", "-"};
  piped.stdin_data = dcx_file({fax, fax, fax});
  EXPECT_TRUE(f.run(piped).out == first.out);
  const auto id_of = [](const std::string& bytes) {
    std::string error;
    const auto doc = read_pdf(bytes, error);
    return doc ? dict_value(doc->trailer, "ID").value_or("") : error;
  };
  EXPECT_NE(id_of(f.run({"--pdfa", "--title=Fax", "other.dcx"}).out), id_of(first.out));
  EXPECT_NE(id_of(f.run({"--pdfa", "--title=Fax2", "fax.dcx"}).out), id_of(first.out));
}

// A page over 200 inches keeps its size in units of several points; a document that is no
// PDF/A keeps its points.
TEST(Pdfa, LargePagesInLargerUnits) {
  Folder f;
  // 1728 pixels at 200 dpi, times 30: 18662.4 points wide, 540 high.
  f.put("huge.pcx", pcx_of(pdf_test::text_like(1728, 50), 200, 200));
  const auto page_of = [&](const std::vector<std::string>& args) {
    std::string error;
    const auto doc = read_pdf(f.run(args).out, error);
    EXPECT_TRUE(doc) << error;
    const PdfObject& page = doc->page(0);
    const PdfObject* contents = object_of(*doc, dict_value(page.value, "Contents"));
    return std::make_pair(page.value, contents ? contents->stream.value_or("") : "");
  };
  const auto [pdfa, pdfa_contents] = page_of({"--pdfa", "-s3000", "huge.pcx"});
  EXPECT_EQ(dict_value(pdfa, "MediaBox"), "[0 0 9331.2 270]");
  EXPECT_EQ(dict_value(pdfa, "UserUnit"), "2");
  EXPECT_EQ(pdfa_contents, "9331.2 0 0 270 0 0 cm /Im0 Do\n");
  const auto [plain, plain_contents] = page_of({"--pdf", "-s3000", "huge.pcx"});
  EXPECT_EQ(dict_value(plain, "MediaBox"), "[0 0 18662.4 540]");
  EXPECT_EQ(dict_value(plain, "UserUnit"), std::nullopt);
  EXPECT_EQ(plain_contents, "18662.4 0 0 540 0 0 cm /Im0 Do\n");
  // Up to 14400 points, as it is.
  f.put("wide.pcx", pcx_of(pdf_test::text_like(2000, 50), 10, 10));  // 14400 points
  const auto [edge, edge_contents] = page_of({"--pdfa", "wide.pcx"});
  EXPECT_EQ(dict_value(edge, "MediaBox"), "[0 0 14400 360]");
  EXPECT_EQ(dict_value(edge, "UserUnit"), std::nullopt);
}

}  // namespace
}  // namespace monops::test
