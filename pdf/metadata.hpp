#pragma once

// What a document says of itself: its information dictionary's entries, and for a PDF/A
// document the same in XMP, its output intent and the page sizes PDF/A allows. Run once a
// document (in_pdfa_units() once a page), so compiled for size.

#include <cstdint>
#include <string>

#include "monops/pdf/document.hpp"
#include "pdf/xmp.hpp"

namespace monops::pdf {

class ObjectWriter;

// The information dictionary's entries of a document that is no PDF/A, each after a space
// ("/Title (a.pcx) /Producer (monops 1.0.0)"...).
std::string info_entries(const DocumentInfo& info);

// A PDF/A document's metadata: the information dictionary's entries, and the same for its
// XMP metadata, each text in both alike, what XML cannot hold replaced in both; the dates
// /CreationDate and /ModDate both.
struct PdfaMetadata {
  std::string entries;
  XmpFields xmp;
};
PdfaMetadata pdfa_metadata(const DocumentInfo& info);

// The catalogue's " /OutputIntents [...]": the gray profile of object `profile`, which makes
// the pages' DeviceGray images device-independent.
std::string pdfa_output_intents(std::uint32_t profile);

// The XMP metadata and the gray profile, as the objects `metadata` and `profile`.
void write_pdfa_objects(const XmpFields& xmp, std::uint32_t metadata, std::uint32_t profile,
                        ObjectWriter& out);

// `geometry` in units of `unit` points (a page's /UserUnit), `unit` the least whole number
// that brings the page's sides within PDF/A's 14400 units (ISO 19005-2, 6.1.13): 1 for any
// page up to 200 inches.
PageGeometry in_pdfa_units(const PageGeometry& geometry, std::int64_t& unit);

}  // namespace monops::pdf
