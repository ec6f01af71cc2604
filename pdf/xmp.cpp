#include "pdf/xmp.hpp"

#include <string_view>

namespace monops::pdf {

namespace {

void put_utf8(std::string& out, char32_t point) {
  const auto byte = [&](std::uint32_t value) { out += static_cast<char>(value); };
  if (point < 0x80) {
    byte(point);
  } else if (point < 0x800) {
    byte(0xC0u | point >> 6);
    byte(0x80u | (point & 0x3Fu));
  } else if (point < 0x10000) {
    byte(0xE0u | point >> 12);
    byte(0x80u | (point >> 6 & 0x3Fu));
    byte(0x80u | (point & 0x3Fu));
  } else {
    byte(0xF0u | point >> 18);
    byte(0x80u | (point >> 12 & 0x3Fu));
    byte(0x80u | (point >> 6 & 0x3Fu));
    byte(0x80u | (point & 0x3Fu));
  }
}

// `text` as XML character data: the markup characters as references, and a carriage return
// too, which an XML reader would otherwise turn into a line feed.
std::string escaped(std::u32string_view text) {
  std::string out;
  for (const char32_t point : text) {
    switch (point) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '\r':
        out += "&#xD;";
        break;
      default:
        put_utf8(out, point);
        break;
    }
  }
  return out;
}

}  // namespace

std::string xmp_packet(const XmpFields& fields) {
  std::string body;
  const auto simple = [&](std::string_view property, const std::string& value) {
    body += "   <" + std::string(property) + ">" + value + "</" + std::string(property) + ">\n";
  };
  // A language alternative holds its text under the default language; a sequence its one item.
  const auto alternative = [&](std::string_view property, std::u32string_view text) {
    simple(property,
           "<rdf:Alt><rdf:li xml:lang=\"x-default\">" + escaped(text) + "</rdf:li></rdf:Alt>");
  };
  simple("pdfaid:part", "2");
  simple("pdfaid:conformance", "B");
  simple("dc:format", "application/pdf");
  if (!fields.title.empty()) alternative("dc:title", fields.title);
  if (!fields.author.empty()) {
    simple("dc:creator", "<rdf:Seq><rdf:li>" + escaped(fields.author) + "</rdf:li></rdf:Seq>");
  }
  if (!fields.subject.empty()) alternative("dc:description", fields.subject);
  if (!fields.keywords.empty()) simple("pdf:Keywords", escaped(fields.keywords));
  if (!fields.producer.empty()) simple("pdf:Producer", escaped(fields.producer));
  if (fields.created) simple("xmp:CreateDate", *fields.created);
  if (fields.modified) simple("xmp:ModifyDate", *fields.modified);

  // The packet's begin attribute is the byte order mark, in UTF-8; its id the one XMP fixes.
  return "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
         "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">\n"
         " <rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n"
         "  <rdf:Description rdf:about=\"\"\n"
         "    xmlns:pdfaid=\"http://www.aiim.org/pdfa/ns/id/\"\n"
         "    xmlns:dc=\"http://purl.org/dc/elements/1.1/\"\n"
         "    xmlns:pdf=\"http://ns.adobe.com/pdf/1.3/\"\n"
         "    xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\">\n" +
         body +
         "  </rdf:Description>\n"
         " </rdf:RDF>\n"
         "</x:xmpmeta>\n"
         "<?xpacket end=\"r\"?>";
}

}  // namespace monops::pdf
