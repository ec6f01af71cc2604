#include "monops/pdf/document.hpp"

#include <algorithm>
#include <cassert>
#include <string>

#include "pdf/gray_profile.hpp"
#include "pdf/object_writer.hpp"
#include "pdf/page_data.hpp"
#include "pdf/syntax.hpp"
#include "pdf/xmp.hpp"

namespace monops::pdf {

namespace {

// The catalogue, the page tree and the information dictionary come first, in this order.
constexpr std::uint32_t kCatalog = 1;
constexpr std::uint32_t kPageTree = 2;
constexpr std::uint32_t kInfo = 3;

std::string n(std::uint64_t value) { return std::to_string(value); }

std::string reference(std::uint32_t object) { return n(object) + " 0 R"; }

// The image dictionary's filter and its parameters, each key of Group 4's written even where
// it is the default.
std::string filter_entries(Filter filter, const pcx::Image& image) {
  switch (filter) {
    case Filter::kNone:
      return "";
    case Filter::kGroup4:
      return " /Filter /CCITTFaxDecode /DecodeParms << /K -1 /Columns " + n(image.width) +
             " /Rows " + n(image.height) + " /BlackIs1 false >>";
    case Filter::kRunLength:
      return " /Filter /RunLengthDecode";
    case Filter::kFlate:
      return " /Filter /FlateDecode";
  }
  return "";
}

// PDF/A's largest page side, in units (ISO 19005-2, 6.1.13).
constexpr MicroPoints kPdfaLargestSide = 14400 * kPoint;

// `geometry` in units of `unit` points (a page's /UserUnit), `unit` the least whole number
// that brings the page's sides within kPdfaLargestSide: 1 for any page up to 200 inches.
PageGeometry in_pdfa_units(const PageGeometry& geometry, std::int64_t& unit) {
  const MicroPoints largest = std::max(geometry.width, geometry.height);
  unit = largest <= kPdfaLargestSide ? 1 : (largest - 1) / kPdfaLargestSide + 1;
  if (unit == 1) return geometry;
  const auto scaled = [&](MicroPoints value) {  // rounded to the nearest, halves away from 0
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

// The information dictionary's entries of a document that is no PDF/A.
std::string info_entries(const DocumentInfo& info) {
  std::string entries;
  if (!info.title.empty()) {
    entries += " /Title " + (info.title_is_text ? text_string(code_points(info.title))
                                                : text_string(info.title));
  }
  if (!info.author.empty()) entries += " /Author " + text_string(code_points(info.author));
  if (!info.subject.empty()) entries += " /Subject " + text_string(code_points(info.subject));
  if (!info.keywords.empty()) entries += " /Keywords " + text_string(code_points(info.keywords));
  if (!info.producer.empty()) entries += " /Producer " + text_string(info.producer);
  if (info.creation_time) {
    if (const std::optional<std::string> date = date_string(*info.creation_time)) {
      entries += " /CreationDate " + *date;
    }
  }
  return entries;
}

// A PDF/A document's objects after the information dictionary: its XMP metadata and its
// output intent's profile.
constexpr std::uint32_t kMetadata = 4;
constexpr std::uint32_t kProfile = 5;

// The catalogue's output intent: the gray profile, for the pages' DeviceGray images.
std::string pdfa_output_intents() {
  return " /OutputIntents [<< /Type /OutputIntent /S /GTS_PDFA1 /OutputConditionIdentifier "
         "(Gray) /Info (monops gray, gamma 1.0, D50 white) /DestOutputProfile " +
         reference(kProfile) + " >>]";
}

// A PDF/A document's metadata: the information dictionary's entries, and the same for its
// XMP metadata, each text in both alike, what XML cannot hold replaced in both.
struct PdfaMetadata {
  std::string entries;
  XmpFields xmp;
};

PdfaMetadata pdfa_metadata(const DocumentInfo& info) {
  PdfaMetadata metadata;
  const auto text = [&](std::string_view key, const std::string& value, std::u32string& field) {
    if (value.empty()) return;
    field = xml_characters(code_points(value));
    metadata.entries += " /" + std::string(key) + " " + text_string(std::u32string_view(field));
  };
  text("Title", info.title, metadata.xmp.title);
  text("Author", info.author, metadata.xmp.author);
  text("Subject", info.subject, metadata.xmp.subject);
  text("Keywords", info.keywords, metadata.xmp.keywords);
  text("Producer", info.producer, metadata.xmp.producer);
  if (info.creation_time) {
    if (const std::optional<std::string> date = date_string(*info.creation_time)) {
      metadata.entries += " /CreationDate " + *date + " /ModDate " + *date;
      metadata.xmp.created = xmp_date(*info.creation_time);
      metadata.xmp.modified = metadata.xmp.created;
    }
  }
  return metadata;
}

// The XMP metadata and the output intent's profile, as objects kMetadata and kProfile.
void write_pdfa_objects(const XmpFields& xmp, ObjectWriter& out) {
  // Uncompressed, so that a reader that knows no PDF still finds it.
  const std::string packet = xmp_packet(xmp);
  out.begin_object(kMetadata);
  out.put("<< /Type /Metadata /Subtype /XML /Length " + n(packet.size()) + " >>\nstream\n" +
          packet + "\nendstream\n");
  out.end_object();
  const std::string profile = gray_profile();
  out.begin_object(kProfile);
  out.put("<< /N 1 /Length " + n(profile.size()) + " >>\nstream\n" + profile +
          "\nendstream\n");
  out.end_object();
}

}  // namespace

std::size_t pdfa_text_bytes(std::string_view text) {
  return text_string_bytes(xml_characters(code_points(text)));
}

DocumentWriter::DocumentWriter(io::TextWriter& out) : out_(std::make_unique<ObjectWriter>(out)) {}

DocumentWriter::~DocumentWriter() = default;

void DocumentWriter::begin(const DocumentInfo& info) {
  ObjectWriter& out = *out_;
  pdfa_ = info.pdfa;
  if (info.pdfa) out.identify();
  // The comment of bytes above 127 marks the file as binary for tools that guess (and PDF/A
  // asks for it).
  out.put(info.pdfa ? "%PDF-1.7\n%\xE2\xE3\xCF\xD3\n" : "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n");
  const std::uint32_t fixed = info.pdfa ? kProfile : kInfo;
  for (std::uint32_t object = kCatalog; object <= fixed; ++object) {
    static_cast<void>(out.reserve());
  }
  out.begin_object(kCatalog);
  out.put("<< /Type /Catalog /Pages " + reference(kPageTree) +
          (info.pdfa ? " /Metadata " + reference(kMetadata) + pdfa_output_intents() : "") +
          " >>\n");
  out.end_object();
  const PdfaMetadata metadata = info.pdfa ? pdfa_metadata(info) : PdfaMetadata{};
  out.begin_object(kInfo);
  out.put("<<" + (info.pdfa ? metadata.entries : info_entries(info)) + " >>\n");
  out.end_object();
  if (info.pdfa) write_pdfa_objects(metadata.xmp, out);
}

PreparedPage::PreparedPage() = default;
PreparedPage::~PreparedPage() = default;

io::Status PreparedPage::read(io::ByteSource& input, const pcx::Image& image,
                              const PageSettings& settings) {
  data_ = std::make_unique<PageData>();
  image_ = image;
  status_ = data_->read(input, image, settings.invert);
  return status_;
}

io::Status DocumentWriter::page(io::ByteSource& input, const pcx::Image& image,
                                const PageGeometry& geometry, const PageSettings& settings) {
  PreparedPage prepared;
  static_cast<void>(prepared.read(input, image, settings));
  return page(prepared, geometry);
}

io::Status DocumentWriter::page(const PreparedPage& prepared, const PageGeometry& given) {
  ObjectWriter& out = *out_;
  std::int64_t unit = 1;
  const PageGeometry geometry = pdfa_ ? in_pdfa_units(given, unit) : given;
  assert(prepared.data_ && "a page read");
  const io::Status status = prepared.status_;
  if (status.code == io::StatusCode::kTempFileFailed) return status;
  PageData& data = *prepared.data_;
  const pcx::Image& image = prepared.image_;

  const Matrix& m = geometry.image;
  // An image of no pixels, or squeezed to no area, is not drawn.
  const bool drawn = image.width != 0 && image.height != 0 &&
                     static_cast<long double>(m.a) * m.d - static_cast<long double>(m.b) * m.c != 0;
  bool data_whole = true;
  std::uint32_t xobject = 0;
  if (drawn) {
    xobject = out.reserve();
    out.begin_object(xobject);
    out.put("<< /Type /XObject /Subtype /Image /Width " + n(image.width) + " /Height " +
            n(image.height) + " /ColorSpace /DeviceGray /BitsPerComponent 1" +
            filter_entries(data.filter(), image) + " /Length " + n(data.size()) + " >>\nstream\n");
    data_whole = data.write(out);
    out.put("\nendstream\n");
    out.end_object();
  }

  const std::string content = drawn ? number(m.a) + " " + number(m.b) + " " + number(m.c) + " " +
                                          number(m.d) + " " + number(m.e) + " " + number(m.f) +
                                          " cm /Im0 Do\n"
                                    : std::string();
  const std::uint32_t contents = out.reserve();
  out.begin_object(contents);
  out.put("<< /Length " + n(content.size()) + " >>\nstream\n" + content + "\nendstream\n");
  out.end_object();

  const std::uint32_t page = out.reserve();
  out.begin_object(page);
  const std::string resources =
      drawn ? "<< /XObject << /Im0 " + reference(xobject) + " >> >>" : std::string("<< >>");
  out.put("<< /Type /Page /Parent " + reference(kPageTree) + " /MediaBox [0 0 " +
          number(std::max(geometry.width, kMinPageSide)) + " " +
          number(std::max(geometry.height, kMinPageSide)) + "]" +
          (unit != 1 ? " /UserUnit " + n(static_cast<std::uint64_t>(unit)) : "") + " /Resources " +
          resources +
          " /Contents " + reference(contents) + " >>\n");
  out.end_object();
  page_objects_.push_back(page);
  if (!data_whole) return {io::StatusCode::kTempFileFailed};
  return status;
}

void DocumentWriter::end() {
  ObjectWriter& out = *out_;
  out.begin_object(kPageTree);
  std::string kids;
  for (std::size_t i = 0; i < page_objects_.size(); ++i) {
    kids += i % 10 == 0 ? "\n" : " ";  // ten to a line
    kids += reference(page_objects_[i]);
  }
  out.put("<< /Type /Pages /Count " + n(page_objects_.size()) + " /Kids [" + kids + " ] >>\n");
  out.end_object();
  out.finish(kCatalog, kInfo);
}

}  // namespace monops::pdf
