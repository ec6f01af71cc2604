#include "monops/pdf/document.hpp"

#include <algorithm>
#include <cassert>
#include <string>

#include "pdf/metadata.hpp"
#include "pdf/object_writer.hpp"
#include "pdf/page_data.hpp"
#include "pdf/syntax.hpp"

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

// A PDF/A document's objects after the information dictionary: its XMP metadata and its
// output intent's profile.
constexpr std::uint32_t kMetadata = 4;
constexpr std::uint32_t kProfile = 5;

}  // namespace

DocumentWriter::DocumentWriter(io::TextWriter& out, std::uint64_t largest_offset)
    : out_(std::make_unique<ObjectWriter>(out)), largest_offset_(largest_offset) {}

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
          (info.pdfa ? " /Metadata " + reference(kMetadata) + pdfa_output_intents(kProfile)
                     : "") +
          " >>\n");
  out.end_object();
  const PdfaMetadata metadata = info.pdfa ? pdfa_metadata(info) : PdfaMetadata{};
  out.begin_object(kInfo);
  out.put("<<" + (info.pdfa ? metadata.entries : info_entries(info)) + " >>\n");
  out.end_object();
  if (info.pdfa) write_pdfa_objects(metadata.xmp, kMetadata, kProfile, out);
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
  // The page's objects in full but the image's data, numbered as they will be: their length
  // known before a byte is written, so that a page that would pass the largest offset is left
  // out whole.
  const std::uint32_t xobject = drawn ? out.next_number() : 0;
  const std::uint32_t contents = drawn ? xobject + 1 : out.next_number();
  const std::uint32_t page = contents + 1;
  const std::string image_head =
      drawn ? "<< /Type /XObject /Subtype /Image /Width " + n(image.width) + " /Height " +
                  n(image.height) + " /ColorSpace /DeviceGray /BitsPerComponent 1" +
                  filter_entries(data.filter(), image) + " /Length " + n(data.size()) +
                  " >>\nstream\n"
            : std::string();
  const std::string_view image_tail = "\nendstream\n";
  const std::string content = drawn ? number(m.a) + " " + number(m.b) + " " + number(m.c) + " " +
                                          number(m.d) + " " + number(m.e) + " " + number(m.f) +
                                          " cm /Im0 Do\n"
                                    : std::string();
  const std::string content_body =
      "<< /Length " + n(content.size()) + " >>\nstream\n" + content + "\nendstream\n";
  const std::string resources =
      drawn ? "<< /XObject << /Im0 " + reference(xobject) + " >> >>" : std::string("<< >>");
  const std::string page_body =
      "<< /Type /Page /Parent " + reference(kPageTree) + " /MediaBox [0 0 " +
      number(std::max(geometry.width, kMinPageSide)) + " " +
      number(std::max(geometry.height, kMinPageSide)) + "]" +
      (unit != 1 ? " /UserUnit " + n(static_cast<std::uint64_t>(unit)) : "") + " /Resources " +
      resources + " /Contents " + reference(contents) + " >>\n";
  // Where the page tree would start after this page: the last object's offset. The sizes are
  // below 2^40 each, the offset below 2^34: no sum wraps.
  std::uint64_t end = out.offset();
  if (drawn) {
    end += ObjectWriter::object_bytes(xobject, image_head.size() + data.size() + image_tail.size());
  }
  end += ObjectWriter::object_bytes(contents, content_body.size());
  end += ObjectWriter::object_bytes(page, page_body.size());
  if (ended_ || end > largest_offset_) {
    ended_ = true;  // no later page either, smaller or not: the document ends here
    return {io::StatusCode::kDocumentTooLarge};
  }

  bool data_whole = true;
  if (drawn) {
    static_cast<void>(out.reserve());
    out.begin_object(xobject);
    out.put(image_head);
    data_whole = data.write(out);
    out.put(image_tail);
    out.end_object();
  }
  static_cast<void>(out.reserve());
  out.begin_object(contents);
  out.put(content_body);
  out.end_object();
  static_cast<void>(out.reserve());
  out.begin_object(page);
  out.put(page_body);
  out.end_object();
  assert(out.offset() == end && "the page as long as measured");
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
