// The pieces of a PDF/A document, in memory: text strings in PDFDocEncoding or UTF-16BE, the
// UTF-8 check, what XML can hold, XMP dates, MD5 against RFC 1321's vectors, and the gray ICC
// profile read field by field and opened by Little CMS (when its library is installed).

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>

#include "monops/pdf/document.hpp"
#include "pdf/gray_profile.hpp"
#include "pdf/md5.hpp"
#include "pdf/syntax.hpp"
#include "pdf/xmp.hpp"

namespace monops::pdf {
namespace {

TEST(PdfText, PdfDocEncodingElseUtf16) {
  const struct {
    std::u32string points;
    const char* text;
    std::size_t bytes;  // what the string holds, as a reader decodes it
  } cases[] = {
      {U"Fax 12", "(Fax 12)", 6},
      {U"", "()", 0},
      {U"a(b)c\\", "(a\\(b\\)c\\\\)", 6},
      // Latin-1's letters, the Euro sign and the codes where PDFDocEncoding is not Latin-1.
      {U"caf\u00E9", "(caf\\351)", 4},
      {U"5 \u20AC", "(5 \\240)", 3},
      {U"\u2022\u2020\u0178\u017E", "(\\200\\201\\230\\236)", 4},
      {U"\u02D8\u02DC", "(\\030\\037)", 2},
      // Tab, line feed and carriage return as escapes: a reader would change a line end.
      {U"a\tb\nc\rd", "(a\\011b\\012c\\015d)", 7},
      // Anything without a code: the whole string as UTF-16BE.
      {U"caf\u00E9 \u65E5", "<FEFF00630061006600E9002065E5>", 14},
      {U"\u00AD", "<FEFF00AD>", 4},  // the soft hyphen: no character in PDFDocEncoding
      {U"\u007F", "<FEFF007F>", 4},
      {U"\u0001", "<FEFF0001>", 4},
      {U"\U0001F4E0", "<FEFFD83DDCE0>", 6},  // beyond the BMP, a surrogate pair
  };
  for (const auto& c : cases) {
    EXPECT_EQ(text_string(std::u32string_view(c.points)), c.text) << c.text;
    EXPECT_EQ(text_string_bytes(c.points), c.bytes) << c.text;
  }
  // A name keeps its own form: printable ASCII, else UTF-16BE, as before.
  EXPECT_EQ(text_string(std::string_view("caf\xC3\xA9")), "<FEFF00630061006600E9>");
}

TEST(PdfText, Utf8CheckedAndDecoded) {
  const struct {
    std::string bytes;
    bool utf8;
    std::u32string points;
  } cases[] = {
      {"", true, U""},
      {"plain", true, U"plain"},
      {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x93\xA0", true, U"caf\u00E9 \u20AC \U0001F4E0"},
      {"\xC3", false, U"\u00C3"},                                // cut short
      {"\xC0\xAF", false, U"\u00C0\u00AF"},                      // overlong
      {"\xED\xA0\x80", false, U"\u00ED\u00A0\u0080"},            // a surrogate
      {"\xF4\x90\x80\x80", false, U"\u00F4\u0090\u0080\u0080"},  // beyond U+10FFFF
      {"\xFF", false, U"\u00FF"},
      {"a\x80", false, U"a\u0080"},  // a continuation byte alone
  };
  for (const auto& c : cases) {
    EXPECT_EQ(is_utf8(c.bytes), c.utf8) << c.bytes;
    EXPECT_EQ(code_points(c.bytes), c.points) << c.bytes;
  }
}

TEST(PdfText, WhatXmlCanHold) {
  EXPECT_EQ(xml_characters(U"a\tb\nc\rd \u00E9\U0001F4E0"), U"a\tb\nc\rd \u00E9\U0001F4E0");
  EXPECT_EQ(xml_characters(std::u32string(U"\0\u0001\u001F\uFFFE\uFFFF", 5)),
            U"\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD");
  // The check of a PDF/A string's length counts what the document holds.
  EXPECT_EQ(pdfa_text_bytes("caf\xC3\xA9"), 4u);
  EXPECT_EQ(pdfa_text_bytes("\xE6\x97\xA5"), 4u);  // the mark and one UTF-16 unit
  EXPECT_EQ(pdfa_text_bytes("a\x01"), 6u);         // U+FFFD has no PDFDocEncoding code
}

TEST(PdfText, XmpDatesAreTheInfoDates) {
  const std::int64_t times[] = {0, 1700000000, 951782400, -1, 253402300799, -62167219200};
  for (const std::int64_t t : times) {
    const std::string pdf = date_string(t).value();
    const std::string xmp = xmp_date(t).value();
    // (D:YYYYMMDDHHmmSSZ) and YYYY-MM-DDTHH:mm:SSZ: the same digits, the same zone.
    const std::string digits = pdf.substr(3, 14);
    EXPECT_EQ(xmp, digits.substr(0, 4) + "-" + digits.substr(4, 2) + "-" + digits.substr(6, 2) +
                       "T" + digits.substr(8, 2) + ":" + digits.substr(10, 2) + ":" +
                       digits.substr(12, 2) + "Z");
  }
  EXPECT_EQ(xmp_date(1700000000), "2023-11-14T22:13:20Z");
  EXPECT_EQ(xmp_date(253402300800), std::nullopt);
}

TEST(PdfXmp, EscapedAndLeftOutWhenEmpty) {
  XmpFields fields;
  fields.title = U"a & b <c> \"d\"\re";
  fields.producer = U"monops";
  const std::string packet = xmp_packet(fields);
  EXPECT_NE(packet.find("<rdf:li xml:lang=\"x-default\">a &amp; b &lt;c&gt; \"d\"&#xD;e</rdf:li>"),
            std::string::npos);
  EXPECT_EQ(packet.find("dc:creator"), std::string::npos);
  EXPECT_EQ(packet.find("xmp:CreateDate"), std::string::npos);
  EXPECT_TRUE(
      packet.starts_with("<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>"));
  EXPECT_TRUE(packet.ends_with("<?xpacket end=\"r\"?>"));
}

std::string hex(const std::array<std::uint8_t, 16>& digest) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string text;
  for (const std::uint8_t b : digest) text += {kHex[b >> 4], kHex[b & 15]};
  return text;
}

TEST(PdfMd5, Rfc1321VectorsWholeAndInPieces) {
  const struct {
    std::string text;
    const char* digest;
  } cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
       "d174ab98d277d9f5a5611c2c9f419d9f"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
  };
  for (const auto& c : cases) {
    Md5 whole;
    whole.add(c.text);
    EXPECT_EQ(hex(whole.digest()), c.digest) << c.text;
    // In pieces of every size up to 70: the blocks are the same.
    for (std::size_t piece = 1; piece <= 70; ++piece) {
      Md5 parts;
      for (std::size_t at = 0; at < c.text.size(); at += piece) {
        parts.add(std::string_view(c.text).substr(at, piece));
      }
      EXPECT_EQ(hex(parts.digest()), c.digest) << c.text << " in pieces of " << piece;
    }
  }
  // Lengths about the block's end, where the padding takes one block or two.
  const struct {
    std::size_t length;
    const char* digest;  // of that many 'a's (coreutils md5sum)
  } lengths[] = {{55, "ef1772b6dff9a122358552954ad0df65"},
                 {56, "3b0c8ac703f828b04c6c197006d17218"},
                 {63, "b06521f39153d618550606be297466d5"},
                 {64, "014842d480b571495a4a0363793f7367"},
                 {1000, "cabe45dcc9ae5b66ba86600cca6b8ba8"}};
  for (const auto& l : lengths) {
    Md5 md5;
    md5.add(std::string(l.length, 'a'));
    EXPECT_EQ(hex(md5.digest()), l.digest) << l.length;
  }
}

std::uint32_t be32(const std::string& bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < 4; ++i) value = value << 8 | static_cast<std::uint8_t>(bytes[at + i]);
  return value;
}

TEST(GrayProfile, HeaderAndTagsAsIccSays) {
  const std::string p = gray_profile();
  ASSERT_GE(p.size(), 132u);
  EXPECT_EQ(be32(p, 0), p.size());
  EXPECT_EQ(p.size() % 4, 0u);
  EXPECT_EQ(p[8], 2) << "major version 2";
  EXPECT_EQ(p.substr(12, 4), "mntr");
  EXPECT_EQ(p.substr(16, 4), "GRAY");
  EXPECT_EQ(p.substr(20, 4), "XYZ ");
  EXPECT_EQ(p.substr(36, 4), "acsp");
  EXPECT_EQ(be32(p, 68), 0x0000F6D6u);  // D50: X 0.9642, Y 1.0, Z 0.8249
  EXPECT_EQ(be32(p, 72), 0x00010000u);
  EXPECT_EQ(be32(p, 76), 0x0000D32Du);
  EXPECT_EQ(p.substr(84, 44), std::string(44, '\0'));
  // The tag table: each tag's data within the profile, on a 4-byte boundary, of its type.
  const std::uint32_t count = be32(p, 128);
  ASSERT_EQ(count, 4u);
  std::string found;
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::size_t entry = 132 + 12 * i;
    const std::string signature = p.substr(entry, 4);
    const std::uint32_t offset = be32(p, entry + 4);
    const std::uint32_t size = be32(p, entry + 8);
    EXPECT_EQ(offset % 4, 0u) << signature;
    ASSERT_LE(std::uint64_t{offset} + size, p.size()) << signature;
    EXPECT_GE(offset, 132 + 12 * count) << signature;
    const std::string type = p.substr(offset, 4);
    found += signature + ":" + type + " ";
    EXPECT_EQ(be32(p, offset + 4), 0u) << "reserved, " << signature;
    if (signature == "wtpt") {
      EXPECT_EQ(p.substr(offset + 8, 12), p.substr(68, 12)) << "white point D50";
    }
    if (signature == "kTRC") {
      EXPECT_EQ(be32(p, offset + 8), 1u);
      EXPECT_EQ(p.substr(offset + 12, 2), std::string("\x01\x00", 2)) << "gamma 1.0";
    }
    if (signature == "desc") {
      const std::uint32_t length = be32(p, offset + 8);
      EXPECT_EQ(p.substr(offset + 12, length), std::string("monops gray\0", 12));
      EXPECT_EQ(size, 12 + length + 4 + 4 + 2 + 1 + 67);
    }
  }
  EXPECT_EQ(found, "desc:desc cprt:text wtpt:XYZ  kTRC:curv ");
  EXPECT_EQ(gray_profile(), p) << "the same bytes every time";
}

// Little CMS, when its library is installed, opened by hand: the profile as a colour
// management module reads it. The few functions used, with Little CMS 2's C interface.
TEST(GrayProfile, OpenedByLittleCms) {
  void* lcms = dlopen("liblcms2.so.2", RTLD_NOW | RTLD_LOCAL);
  if (lcms == nullptr) GTEST_SKIP() << "liblcms2.so.2 not installed";
  using Open = void* (*)(const void*, std::uint32_t);
  using Close = int (*)(void*);
  using Signature = std::uint32_t (*)(void*);
  using Version = double (*)(void*);
  using Lab = void* (*)(const void*);
  using Transform =
      void* (*)(void*, std::uint32_t, void*, std::uint32_t, std::uint32_t, std::uint32_t);
  using Apply = void (*)(void*, const void*, void*, std::uint32_t);
  using Free = void (*)(void*);
  const auto fn = [&](const char* name) {
    void* f = dlsym(lcms, name);
    EXPECT_NE(f, nullptr) << name;
    return f;
  };
  const auto open = reinterpret_cast<Open>(fn("cmsOpenProfileFromMem"));
  const auto close = reinterpret_cast<Close>(fn("cmsCloseProfile"));
  const auto space = reinterpret_cast<Signature>(fn("cmsGetColorSpace"));
  const auto device_class = reinterpret_cast<Signature>(fn("cmsGetDeviceClass"));
  const auto pcs = reinterpret_cast<Signature>(fn("cmsGetPCS"));
  const auto version = reinterpret_cast<Version>(fn("cmsGetProfileVersion"));
  const auto lab = reinterpret_cast<Lab>(fn("cmsCreateLab4Profile"));
  const auto transform = reinterpret_cast<Transform>(fn("cmsCreateTransform"));
  const auto apply = reinterpret_cast<Apply>(fn("cmsDoTransform"));
  const auto free_transform = reinterpret_cast<Free>(fn("cmsDeleteTransform"));
  if (HasFailure()) return;

  const std::string p = gray_profile();
  void* profile = open(p.data(), static_cast<std::uint32_t>(p.size()));
  ASSERT_NE(profile, nullptr) << "Little CMS refuses the profile";
  EXPECT_EQ(space(profile), 0x47524159u);         // 'GRAY'
  EXPECT_EQ(device_class(profile), 0x6D6E7472u);  // 'mntr'
  EXPECT_EQ(pcs(profile), 0x58595A20u);           // 'XYZ '
  EXPECT_NEAR(version(profile), 2.1, 1e-9);
  // Gray 0 is black and 255 white: L* 0 and 100, no colour. The formats: TYPE_GRAY_8 (one
  // channel of one byte, gray) and TYPE_Lab_DBL (three doubles, Lab).
  void* lab_profile = lab(nullptr);
  ASSERT_NE(lab_profile, nullptr);
  void* to_lab = transform(profile, 0x30009u, lab_profile, 0x4A0018u, 0, 0);
  ASSERT_NE(to_lab, nullptr) << "no transform from the profile";
  const std::uint8_t gray[2] = {0, 255};
  double out[6] = {};
  apply(to_lab, gray, out, 2);
  EXPECT_NEAR(out[0], 0, 0.01);
  EXPECT_NEAR(out[3], 100, 0.01);
  for (const int ab : {1, 2, 4, 5}) EXPECT_NEAR(out[ab], 0, 0.01);
  free_transform(to_lab);
  close(lab_profile);
  close(profile);
  dlclose(lcms);
}

}  // namespace
}  // namespace monops::pdf
