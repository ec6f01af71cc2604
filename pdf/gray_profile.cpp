#include "pdf/gray_profile.hpp"

#include <cassert>
#include <cstdint>
#include <initializer_list>
#include <string_view>

namespace monops::pdf {

namespace {

// Big-endian numbers, as every ICC field is.
void put32(std::string& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>(value >> shift & 0xFFu);
}
void put16(std::string& out, std::uint16_t value) {
  out += static_cast<char>(value >> 8);
  out += static_cast<char>(value & 0xFFu);
}
// A four-character signature ('mntr', 'GRAY'...).
void put_signature(std::string& out, std::string_view four) {
  assert(four.size() == 4);
  out += four;
}
void put_zeros(std::string& out, std::size_t count) { out.append(count, '\0'); }

// The D50 illuminant, the connection space's white, as s15Fixed16Number values (X, Y, Z
// times 65536, rounded): 0.9642, 1.0, 0.8249.
void put_d50(std::string& out) {
  put32(out, 0x0000F6D6u);
  put32(out, 0x00010000u);
  put32(out, 0x0000D32Du);
}

constexpr std::string_view kDescription = "monops gray";
constexpr std::string_view kCopyright = "No copyright, use freely";

// The tags' data, each element starting on a 4-byte boundary.

// textDescriptionType: the ASCII description with its count (its NUL included), then no
// Unicode and no ScriptCode description: their counts 0 and the ScriptCode's 67 bytes zero.
std::string description_tag() {
  std::string tag;
  put_signature(tag, "desc");
  put_zeros(tag, 4);  // reserved
  put32(tag, static_cast<std::uint32_t>(kDescription.size() + 1));
  tag += kDescription;
  tag += '\0';
  put32(tag, 0);  // Unicode language code
  put32(tag, 0);  // Unicode count
  put16(tag, 0);  // ScriptCode code
  tag += '\0';    // ScriptCode count
  put_zeros(tag, 67);
  return tag;
}

// textType: ASCII ended by a NUL.
std::string copyright_tag() {
  std::string tag;
  put_signature(tag, "text");
  put_zeros(tag, 4);
  tag += kCopyright;
  tag += '\0';
  return tag;
}

// XYZType: the display's white, the connection space's own (D50), so white stays white.
std::string white_point_tag() {
  std::string tag;
  put_signature(tag, "XYZ ");
  put_zeros(tag, 4);
  put_d50(tag);
  return tag;
}

// curveType of one entry: a gamma, as u8Fixed8Number; 1.0 (0x0100) maps a gray value to the
// same luminance. A page's images hold only 0 (black) and 1 (white), which every curve keeps.
std::string gray_curve_tag() {
  std::string tag;
  put_signature(tag, "curv");
  put_zeros(tag, 4);
  put32(tag, 1);  // one entry
  put16(tag, 0x0100);
  return tag;
}

}  // namespace

std::string gray_profile() {
  struct Tag {
    std::string_view signature;
    std::string data;
  };
  const Tag tags[] = {{"desc", description_tag()},
                      {"cprt", copyright_tag()},
                      {"wtpt", white_point_tag()},
                      {"kTRC", gray_curve_tag()}};
  constexpr std::size_t kHeader = 128;
  const std::size_t table = 4 + 12 * std::size(tags);
  const auto padded = [](std::size_t size) { return (size + 3) / 4 * 4; };

  // Where each tag's data goes: after the header and the tag table, each on 4 bytes.
  std::size_t size = kHeader + table;
  std::string table_bytes;
  put32(table_bytes, static_cast<std::uint32_t>(std::size(tags)));
  for (const Tag& tag : tags) {
    put_signature(table_bytes, tag.signature);
    put32(table_bytes, static_cast<std::uint32_t>(size));
    put32(table_bytes, static_cast<std::uint32_t>(tag.data.size()));  // its own size, unpadded
    size += padded(tag.data.size());
  }

  std::string profile;
  profile.reserve(size);
  // The header (ICC.1:1998-09, 6.1).
  put32(profile, static_cast<std::uint32_t>(size));  // 0: the profile's size, a multiple of 4
  put32(profile, 0);                                 // 4: preferred CMM: none
  put32(profile, 0x02100000u);                       // 8: version 2.1.0
  put_signature(profile, "mntr");                    // 12: class: display device
  put_signature(profile, "GRAY");                    // 16: data colour space: one gray value
  put_signature(profile, "XYZ ");                    // 20: profile connection space
  // 24: creation date and time, six 16-bit numbers: fixed, so that every document holds the
  // same profile (2026-01-01 00:00:00).
  for (const std::uint16_t part : std::initializer_list<std::uint16_t>{2026, 1, 1, 0, 0, 0}) {
    put16(profile, part);
  }
  put_signature(profile, "acsp");  // 36: the profile file signature
  put32(profile, 0);               // 40: primary platform: none
  put32(profile, 0);               // 44: flags: not embedded, usable on its own
  put32(profile, 0);               // 48: device manufacturer: none
  put32(profile, 0);               // 52: device model: none
  put_zeros(profile, 8);           // 56: device attributes: reflective, glossy (none said)
  put32(profile, 0);               // 64: rendering intent: perceptual
  put_d50(profile);                // 68: the connection space's illuminant, D50
  put32(profile, 0);               // 80: profile creator: none
  put_zeros(profile, 44);          // 84: reserved (version 4's profile ID among them): zero
  assert(profile.size() == kHeader);
  profile += table_bytes;
  for (const Tag& tag : tags) {
    profile += tag.data;
    put_zeros(profile, padded(tag.data.size()) - tag.data.size());
  }
  assert(profile.size() == size);
  return profile;
}

}  // namespace monops::pdf
