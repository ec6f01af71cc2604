#pragma once

// libtiff's CCITT decoder as an independent reading of Group 4 data, and its encoder as an
// independent writing of them (tests, fuzzing and benchmarks; header-only, since the fuzz build
// has no test library). The data are wrapped in a TIFF file held in memory, one strip of the
// whole image, and read back with TIFFReadEncodedStrip; or rows are written to such a file
// with TIFFWriteScanline and its strip read back raw. Every error and warning libtiff reports
// counts as a failure.

#include <tiffio.h>

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace monops::test {

namespace libtiff_detail {

struct MemoryFile {
  std::vector<std::uint8_t> bytes;
  std::uint64_t pos = 0;
};

inline tmsize_t read(thandle_t h, void* buf, tmsize_t size) {
  auto* f = static_cast<MemoryFile*>(h);
  if (size <= 0 || f->pos >= f->bytes.size()) return 0;
  const auto n =
      std::min<std::uint64_t>(static_cast<std::uint64_t>(size), f->bytes.size() - f->pos);
  std::memcpy(buf, f->bytes.data() + f->pos, n);
  f->pos += n;
  return static_cast<tmsize_t>(n);
}
inline tmsize_t no_write(thandle_t, void*, tmsize_t) { return 0; }
inline tmsize_t write(thandle_t h, void* buf, tmsize_t size) {
  auto* f = static_cast<MemoryFile*>(h);
  if (size <= 0) return 0;
  const auto n = static_cast<std::size_t>(size);
  if (f->bytes.size() < f->pos + n) f->bytes.resize(f->pos + n);
  std::memcpy(f->bytes.data() + f->pos, buf, n);
  f->pos += n;
  return size;
}
inline toff_t seek(thandle_t h, toff_t off, int whence) {
  auto* f = static_cast<MemoryFile*>(h);
  const std::uint64_t base = whence == SEEK_CUR ? f->pos : whence == SEEK_END ? f->bytes.size() : 0;
  f->pos = base + off;
  return f->pos;
}
inline int close(thandle_t) { return 0; }
inline toff_t size(thandle_t h) { return static_cast<MemoryFile*>(h)->bytes.size(); }
inline int map(thandle_t, void**, toff_t*) { return 0; }
inline void unmap(thandle_t, void*, toff_t) {}

inline int collect(TIFF*, void* user, const char* module, const char* fmt, va_list ap) {
  char text[512];
  std::vsnprintf(text, sizeof text, fmt, ap);
  auto* messages = static_cast<std::string*>(user);
  *messages += std::string(module ? module : "libtiff") + ": " + text + "\n";
  return 1;
}

inline void be16(std::vector<std::uint8_t>& out, std::uint32_t v) {
  out.push_back(static_cast<std::uint8_t>(v >> 8));
  out.push_back(static_cast<std::uint8_t>(v));
}
inline void be32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  be16(out, v >> 16);
  be16(out, v & 0xFFFF);
}

}  // namespace libtiff_detail

// A big-endian TIFF of one strip holding `data` as Group 4 (compression 4) of a
// `width` x `height` bilevel image.
inline std::vector<std::uint8_t> g4_tiff(std::span<const std::uint8_t> data, std::uint32_t width,
                                         std::uint32_t height) {
  using libtiff_detail::be16;
  using libtiff_detail::be32;
  std::vector<std::uint8_t> out = {'M', 'M', 0, 42};
  const auto ifd = static_cast<std::uint32_t>(8 + data.size() + (data.size() & 1));
  be32(out, ifd);
  out.insert(out.end(), data.begin(), data.end());
  if (data.size() & 1) out.push_back(0);
  struct Entry {
    std::uint16_t tag, type;
    std::uint32_t value;
  };  // type 3 SHORT, 4 LONG
  const Entry entries[] = {
      {256, 4, width}, {257, 4, height}, {258, 3, 1},
      {259, 3, 4},     {262, 3, 0},      {273, 4, 8},
      {277, 3, 1},     {278, 4, height}, {279, 4, static_cast<std::uint32_t>(data.size())}};
  be16(out, static_cast<std::uint32_t>(std::size(entries)));
  for (const Entry& e : entries) {
    be16(out, e.tag);
    be16(out, e.type);
    be32(out, 1);
    if (e.type == 3) {
      be16(out, e.value);
      be16(out, 0);
    } else {
      be32(out, e.value);
    }
  }
  be32(out, 0);
  return out;
}

// The rows libtiff decodes from Group 4 `data` of a `width` x `height` image, (width + 7) / 8
// bytes each, 1 = black (libtiff's sense whatever the photometric tag says), bits past the
// width 0. None, and libtiff's messages in `error`, when it reports anything at all.
inline std::optional<std::vector<std::uint8_t>> decode_g4_libtiff(
    std::span<const std::uint8_t> data, std::uint32_t width, std::uint32_t height,
    std::string& error) {
  libtiff_detail::MemoryFile file{g4_tiff(data, width, height)};
  std::string messages;
  TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
  TIFFOpenOptionsSetErrorHandlerExtR(options, libtiff_detail::collect, &messages);
  TIFFOpenOptionsSetWarningHandlerExtR(options, libtiff_detail::collect, &messages);
  TIFF* tif = TIFFClientOpenExt("g4", "rm", &file, libtiff_detail::read, libtiff_detail::no_write,
                                libtiff_detail::seek, libtiff_detail::close, libtiff_detail::size,
                                libtiff_detail::map, libtiff_detail::unmap, options);
  TIFFOpenOptionsFree(options);
  std::optional<std::vector<std::uint8_t>> rows;
  if (tif != nullptr) {
    const std::size_t row_bytes = (std::size_t{width} + 7) / 8;
    std::vector<std::uint8_t> out(row_bytes * height + 1);
    const tmsize_t got =
        TIFFReadEncodedStrip(tif, 0, out.data(), static_cast<tmsize_t>(row_bytes * height));
    if (got == static_cast<tmsize_t>(row_bytes * height) && messages.empty()) {
      out.resize(row_bytes * height);
      rows = std::move(out);
    } else if (messages.empty()) {
      messages = "TIFFReadEncodedStrip gave " + std::to_string(got) + " bytes";
    }
    TIFFClose(tif);
  }
  if (!rows) error = messages.empty() ? std::string("libtiff cannot open the data") : messages;
  if (!messages.empty()) rows.reset();
  return rows;
}

// The Group 4 data libtiff's encoder writes for `height` rows of `width` pixels, (width + 7)
// / 8 bytes each, 0 = white (libtiff's fax coding, whatever the photometric tag says), the
// bits past the width ignored: the strip of a TIFF written with TIFFWriteScanline (no options:
// two-dimensional coding, no byte alignment of rows, EOFB at the end), read back raw. None,
// and libtiff's messages in `error`, when it reports anything at all.
inline std::optional<std::vector<std::uint8_t>> encode_g4_libtiff(
    std::span<const std::uint8_t> rows, std::uint32_t width, std::uint32_t height,
    std::string& error) {
  const std::size_t row_bytes = (std::size_t{width} + 7) / 8;
  std::string messages;
  libtiff_detail::MemoryFile file;
  TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
  TIFFOpenOptionsSetErrorHandlerExtR(options, libtiff_detail::collect, &messages);
  TIFFOpenOptionsSetWarningHandlerExtR(options, libtiff_detail::collect, &messages);
  TIFF* tif = TIFFClientOpenExt("g4", "wm", &file, libtiff_detail::read, libtiff_detail::write,
                                libtiff_detail::seek, libtiff_detail::close, libtiff_detail::size,
                                libtiff_detail::map, libtiff_detail::unmap, options);
  bool ok = tif != nullptr && rows.size() >= row_bytes * height;
  if (tif != nullptr) {
    ok = ok && TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, width) == 1 &&
         TIFFSetField(tif, TIFFTAG_IMAGELENGTH, height) == 1 &&
         TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 1) == 1 &&
         TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1) == 1 &&
         TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4) == 1 &&
         TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE) == 1 &&
         TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, height) == 1;
    // TIFFWriteScanline takes a row it may change: each is copied first.
    std::vector<std::uint8_t> row(row_bytes);
    for (std::uint32_t y = 0; ok && y < height; ++y) {
      std::memcpy(row.data(), rows.data() + y * row_bytes, row_bytes);
      ok = TIFFWriteScanline(tif, row.data(), y, 0) == 1;
    }
    TIFFClose(tif);
  }
  std::optional<std::vector<std::uint8_t>> data;
  if (ok && messages.empty()) {
    file.pos = 0;
    TIFFOpenOptions* read_options = TIFFOpenOptionsAlloc();
    TIFFOpenOptionsSetErrorHandlerExtR(read_options, libtiff_detail::collect, &messages);
    TIFFOpenOptionsSetWarningHandlerExtR(read_options, libtiff_detail::collect, &messages);
    TIFF* in = TIFFClientOpenExt("g4", "rm", &file, libtiff_detail::read, libtiff_detail::no_write,
                                 libtiff_detail::seek, libtiff_detail::close, libtiff_detail::size,
                                 libtiff_detail::map, libtiff_detail::unmap, read_options);
    TIFFOpenOptionsFree(read_options);
    if (in != nullptr) {
      const tmsize_t size = TIFFRawStripSize(in, 0);
      if (size > 0) {
        std::vector<std::uint8_t> out(static_cast<std::size_t>(size));
        if (TIFFReadRawStrip(in, 0, out.data(), size) == size) data = std::move(out);
      }
      TIFFClose(in);
    }
  }
  TIFFOpenOptionsFree(options);
  if (!messages.empty()) data.reset();
  if (!data) error = messages.empty() ? std::string("libtiff writes no strip") : messages;
  return data;
}

}  // namespace monops::test
