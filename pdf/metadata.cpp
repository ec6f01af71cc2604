/*
 * Builds the descriptive parts of a PDF: information dictionary entries, and for PDF/A also the
 * XMP fields, output intent and scaled page geometry. Ordinary documents use info_entries(), while
 * pdfa_metadata() fills the dictionary and XMP from the same converted text. Its fields then go to
 * write_pdfa_objects(), which writes the metadata and gray profile under object numbers the caller
 * has already reserved.
 */
#include "pdf/metadata.hpp"

#include <algorithm>
#include <string_view>

#include "pdf/gray_profile.hpp"
#include "pdf/object_writer.hpp"
#include "pdf/syntax.hpp"

namespace monops::pdf {

namespace {

std::string n(std::uint64_t value) { return std::to_string(value); }

// Generation 0 matches the " 0 obj" that ObjectWriter::begin_object() writes.
std::string reference(std::uint32_t object) { return n(object) + " 0 R"; }

// PDF/A's largest page side, in units.
constexpr MicroPoints kPdfaLargestSide = 14400 * kPoint;

}  // namespace

PageGeometry in_pdfa_units(const PageGeometry& geometry, std::int64_t& unit) {
  const MicroPoints largest = std::max(geometry.width, geometry.height);
  // Division rounded up: a largest side of 14400 points gives 1, 14401 gives 2, and 28800 still
  // gives 2.
  unit = largest <= kPdfaLargestSide ? 1 : (largest - 1) / kPdfaLargestSide + 1;
  if (unit == 1) return geometry;
  const auto scaled = [&](MicroPoints value) {  // rounded to the nearest, halves away from 0
    // Division truncates toward zero, so the half takes the value's sign: with a unit of 2, 5
    // becomes 3 and -5 becomes -3.
    const MicroPoints half = value < 0 ? -unit / 2 : unit / 2;
    return (value + half) / unit;
  };
  PageGeometry result = geometry;
  // Rounded down, so that a side stays within the limit.
  result.width = geometry.width / unit;
  result.height = geometry.height / unit;
  Matrix& m = result.image;
  m = {scaled(m.a), scaled(m.b), scaled(m.c), scaled(m.d), scaled(m.e), scaled(m.f)};
  return result;
}

std::string info_entries(const DocumentInfo& info) {
  std::string entries;
  // An empty field gets no entry at all. The title is converted to code points only when
  // title_is_text is set; otherwise its bytes go to text_string() as they are.
  if (!info.title.empty()) {
    entries += " /Title " + (info.title_is_text ? text_string(code_points(info.title))
                                                : text_string(info.title));
  }
  if (!info.author.empty()) entries += " /Author " + text_string(code_points(info.author));
  if (!info.subject.empty()) entries += " /Subject " + text_string(code_points(info.subject));
  if (!info.keywords.empty()) entries += " /Keywords " + text_string(code_points(info.keywords));
  if (!info.producer.empty()) entries += " /Producer " + text_string(info.producer);
  if (info.creation_time) {
    // A time that date_string() cannot express leaves the entry out.
    if (const std::optional<std::string> date = date_string(*info.creation_time)) {
      entries += " /CreationDate " + *date;
    }
  }
  return entries;
}

std::string pdfa_output_intents(std::uint32_t profile) {
  // Only the object number is needed here, and it must be the one given to write_pdfa_objects() as
  // `profile_object`.
  return " /OutputIntents [<< /Type /OutputIntent /S /GTS_PDFA1 /OutputConditionIdentifier "
         "(Gray) /Info (monops gray, gamma 1.0, D50 white) /DestOutputProfile " +
         reference(profile) + " >>]";
}

PdfaMetadata pdfa_metadata(const DocumentInfo& info) {
  PdfaMetadata metadata;
  const auto text = [&](std::string_view key, const std::string& value, std::u32string& field) {
    if (value.empty()) return;
    // The cleaned text is stored in the XMP field first and the dictionary entry is made from that
    // field, so the two cannot differ. title_is_text plays no part here.
    field = xml_characters(code_points(value));
    metadata.entries += " /" + std::string(key) + " " + text_string(std::u32string_view(field));
  };
  text("Title", info.title, metadata.xmp.title);
  text("Author", info.author, metadata.xmp.author);
  text("Subject", info.subject, metadata.xmp.subject);
  text("Keywords", info.keywords, metadata.xmp.keywords);
  text("Producer", info.producer, metadata.xmp.producer);
  if (info.creation_time) {
    // The XMP dates are set only together with the dictionary's, so either both places have them
    // or neither does.
    if (const std::optional<std::string> date = date_string(*info.creation_time)) {
      metadata.entries += " /CreationDate " + *date + " /ModDate " + *date;
      metadata.xmp.created = xmp_date(*info.creation_time);
      metadata.xmp.modified = metadata.xmp.created;
    }
  }
  return metadata;
}

void write_pdfa_objects(const XmpFields& xmp, std::uint32_t metadata, std::uint32_t profile_object,
                        ObjectWriter& out) {
  // Uncompressed, so that a reader that knows no PDF still finds it.
  const std::string packet = xmp_packet(xmp);
  out.begin_object(metadata);
  // /Length counts the packet alone; the line feed before "endstream" is outside it.
  out.put("<< /Type /Metadata /Subtype /XML /Length " + n(packet.size()) + " >>\nstream\n" +
          packet + "\nendstream\n");
  out.end_object();
  const std::string profile = gray_profile();
  out.begin_object(profile_object);
  out.put("<< /N 1 /Length " + n(profile.size()) + " >>\nstream\n" + profile + "\nendstream\n");
  out.end_object();
}

std::size_t pdfa_text_bytes(std::string_view text) {
  // Repeats the conversions pdfa_metadata() applies to its texts; a change to one must be made in
  // the other, or this count no longer matches the entry.
  return text_string_bytes(xml_characters(code_points(text)));
}

}  // namespace monops::pdf
