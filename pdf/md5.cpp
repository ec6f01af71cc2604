/*
 * Computes an MD5 digest over bytes that arrive in pieces of any size. add() gathers them into
 * 64-byte blocks, and block() mixes each full one into state_, while a partial block waits in
 * pending_. No separate fill count is kept: it is length_ modulo 64. digest() pads through add()
 * itself, which changes the state, so it has to come last.
 */
#include "pdf/md5.hpp"

#include <algorithm>
#include <cstring>

namespace monops::pdf {

namespace {

// The shift of each step, by round and step within the round (RFC 1321, 3.4).
constexpr std::uint32_t kShift[4][4] = {
    {7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};

// floor(abs(sin(i + 1)) * 2^32) for each of the 64 steps.
constexpr std::uint32_t kSine[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};

// `n` must lie in 1 to 31, since a shift by 32 is undefined for this type; kShift holds 4 to 23.
constexpr std::uint32_t rotate_left(std::uint32_t x, std::uint32_t n) {
  return (x << n) | (x >> (32 - n));
}

}  // namespace

void Md5::block(const std::uint8_t* data) {
  std::uint32_t m[16];
  for (int i = 0; i < 16; ++i) {  // little-endian words
    m[i] = static_cast<std::uint32_t>(data[4 * i]) |
           static_cast<std::uint32_t>(data[4 * i + 1]) << 8 |
           static_cast<std::uint32_t>(data[4 * i + 2]) << 16 |
           static_cast<std::uint32_t>(data[4 * i + 3]) << 24;
  }
  std::uint32_t a = state_[0], b = state_[1], c = state_[2], d = state_[3];
  for (int i = 0; i < 64; ++i) {
    // Rounds 1 to 3 take the words in another order: step 17 reads word (5 * 17 + 1) % 16 = 6.
    const int round = i / 16;
    std::uint32_t f = 0;
    int word = 0;
    switch (round) {
      case 0:
        f = (b & c) | (~b & d), word = i;
        break;
      case 1:
        f = (d & b) | (~d & c), word = (5 * i + 1) % 16;
        break;
      case 2:
        f = b ^ c ^ d, word = (3 * i + 5) % 16;
        break;
      default:
        f = c ^ (b | ~d), word = (7 * i) % 16;
        break;
    }
    // The old d is saved before the shuffle overwrites it. The sum for b still needs the old a, so
    // a is replaced last.
    const std::uint32_t next = d;
    d = c;
    c = b;
    b = b + rotate_left(a + f + kSine[i] + m[word], kShift[round][i % 4]);
    a = next;
  }
  state_[0] += a, state_[1] += b, state_[2] += c, state_[3] += d;
}

void Md5::add(std::string_view bytes) {
  // Taken before length_ grows, as it says where in pending_ the new bytes go.
  std::size_t used = static_cast<std::size_t>(length_ % 64);
  length_ += bytes.size();
  const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
  std::size_t left = bytes.size();
  if (used != 0) {
    const std::size_t take = std::min(left, 64 - used);
    std::memcpy(pending_.data() + used, data, take);
    data += take, left -= take, used += take;
    if (used < 64) return;
    block(pending_.data());
  }
  // Whole blocks are read straight from the input; pending_ is empty by now, so the remainder
  // starts at its front.
  for (; left >= 64; data += 64, left -= 64) block(data);
  if (left != 0) std::memcpy(pending_.data(), data, left);
}

std::array<std::uint8_t, 16> Md5::digest() {
  // A one bit, zeros to 56 bytes of a block, then the length in bits, little-endian.
  const std::uint64_t bits = length_ * 8;  // modulo 2^64, as RFC 1321 says
  const std::size_t used = static_cast<std::size_t>(length_ % 64);
  // The padding is 1 to 64 bytes: 55 used bytes take 1, but 56 take 64, as the length no longer
  // fits in that block. With the length, the tail is at most 72 bytes.
  const std::size_t pad = used < 56 ? 56 - used : 120 - used;
  char tail[72] = {static_cast<char>(0x80)};
  for (std::size_t i = 0; i < 8; ++i) tail[pad + i] = static_cast<char>(bits >> (8 * i) & 0xFFu);
  // This ends exactly on a block boundary, so nothing stays pending and state_ is final. `bits`
  // had to be taken earlier because add() counts the padding too.
  add({tail, pad + 8});
  std::array<std::uint8_t, 16> out{};
  for (std::size_t i = 0; i < 16; ++i) {
    out[i] = static_cast<std::uint8_t>(state_[i / 4] >> (8 * (i % 4)));
  }
  return out;
}

}  // namespace monops::pdf
