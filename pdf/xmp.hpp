#pragma once

// The XMP metadata of a PDF/A document: what its information dictionary says, said again in
// XML, with the PDF/A part and level it claims.

#include <optional>
#include <string>

namespace monops::pdf {

// The texts, each already fit for XML (xml_characters()), left out when empty; the dates as
// xmp_date() writes them.
struct XmpFields {
  std::u32string title;                 // dc:title, its default language's
  std::u32string author;                // dc:creator, one name
  std::u32string subject;               // dc:description, its default language's
  std::u32string keywords;              // pdf:Keywords
  std::u32string producer;              // pdf:Producer
  std::optional<std::string> created;   // xmp:CreateDate
  std::optional<std::string> modified;  // xmp:ModifyDate
};

// The XMP packet, UTF-8, in its xpacket wrapper (no bytes or encoding attribute, which PDF/A
// forbids), claiming PDF/A-2 level B (pdfaid:part 2, pdfaid:conformance B).
std::string xmp_packet(const XmpFields& fields);

}  // namespace monops::pdf
