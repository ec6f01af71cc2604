// Moving a byte source: memory held whole and regular files go back and forth; memory handed
// out block by block and pipes, read as they come, only go forward.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <numeric>
#include <string>
#include <vector>

#include "files.hpp"
#include "monops/io/byte_source.hpp"

namespace monops::io {
namespace {

std::vector<std::uint8_t> counting(std::size_t n) {
  std::vector<std::uint8_t> bytes(n);
  std::iota(bytes.begin(), bytes.end(), std::uint8_t{0});
  return bytes;
}

std::string counting_text(std::size_t n) {
  std::string text(n, '\0');
  for (std::size_t i = 0; i < n; ++i) text[i] = static_cast<char>(i & 0xFF);
  return text;
}

// The same walk on every kind of source: forward within and past the buffer, back, past the
// end; `seekable` says which steps back must work.
void walk(ByteSource& in, bool seekable, std::uint64_t size) {
  EXPECT_EQ(in.seekable(), seekable);
  EXPECT_EQ(in.size().has_value(), seekable);
  EXPECT_EQ(in.size().value_or(size), size);
  EXPECT_EQ(in.offset(), 0u);
  EXPECT_EQ(in.peek(4).size(), 4u);
  EXPECT_EQ(in.peek(4)[3], 3) << "a peek consumes nothing";
  EXPECT_EQ(in.next(), 0);
  EXPECT_EQ(in.offset(), 1u);
  ASSERT_TRUE(in.seek(10));
  EXPECT_EQ(in.next(), 10);
  ASSERT_TRUE(in.seek(200000));  // beyond the 64 KiB buffer
  EXPECT_EQ(in.offset(), 200000u);
  EXPECT_EQ(in.next(), 200000 % 256);
  EXPECT_EQ(in.seek(5), seekable);
  if (seekable) {
    EXPECT_EQ(in.next(), 5);
    EXPECT_EQ(in.offset(), 6u);
  } else {
    EXPECT_EQ(in.offset(), 200001u) << "a stream stays where it was";
  }
  EXPECT_FALSE(in.seek(size + 1)) << "past the end";
  EXPECT_EQ(in.next(), -1);
  EXPECT_FALSE(in.failed());
}

// The same walk with the input ended early: reads, peeks and seeks stop at the limit, which
// is an end and no failure; moving it on or lifting it shows the bytes behind it, already
// buffered or not. The source holds at least 300000 counting bytes.
void bounded_walk(ByteSource& in, bool seekable) {
  const auto value = [](std::uint64_t at) { return static_cast<int>(at % 256); };
  in.set_limit(100000);
  ASSERT_TRUE(in.seek(1000));
  EXPECT_EQ(in.next(), value(1000));
  std::vector<std::uint8_t> out(200000);
  EXPECT_EQ(in.read(out), 100000u - 1001u);
  EXPECT_EQ(out[100000 - 1002], value(99999));
  EXPECT_EQ(in.offset(), 100000u);
  EXPECT_EQ(in.next(), -1);
  EXPECT_FALSE(in.refill());
  EXPECT_EQ(in.peek(4).size(), 0u);
  EXPECT_TRUE(in.buffered().empty());
  EXPECT_FALSE(in.seek(100001)) << "past the limit";
  EXPECT_EQ(in.offset(), 100000u);
  EXPECT_FALSE(in.failed()) << "the limit is an end, not a failure";

  in.set_limit(150000);
  EXPECT_EQ(in.next(), value(100000));
  EXPECT_EQ(in.peek(2).size(), 2u);
  if (seekable) {
    ASSERT_TRUE(in.seek(50)) << "back, within the limit";
    EXPECT_EQ(in.next(), value(50));
    ASSERT_TRUE(in.seek(100001));
  }
  ASSERT_TRUE(in.seek(149999));
  EXPECT_EQ(in.next(), value(149999));
  EXPECT_EQ(in.next(), -1);

  in.set_limit(std::nullopt);
  EXPECT_EQ(in.next(), value(150000));
  ASSERT_TRUE(in.seek(250000));
  EXPECT_EQ(in.next(), value(250000));
  EXPECT_FALSE(in.failed());
}

TEST(ByteSourceLimit, EndsEveryKindOfSourceWithoutFailing) {
  const std::vector<std::uint8_t> bytes = counting(300000);
  {
    SCOPED_TRACE("memory whole");
    ByteSource whole(bytes);
    bounded_walk(whole, true);
  }
  for (const std::size_t block : {1u, 7u, 65536u}) {
    SCOPED_TRACE("memory in blocks of " + std::to_string(block));
    ByteSource blocks(bytes, block);
    bounded_walk(blocks, false);
  }
  test::TempDir dir;
  test::write_file(dir / "f", counting_text(bytes.size()));
  {
    SCOPED_TRACE("file");
    const int fd = ::open((dir / "f").c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    ByteSource file(fd, CloseFd::kYes);
    bounded_walk(file, true);
  }
  {
    SCOPED_TRACE("a file read as it comes");
    std::size_t handed = 0;
    ByteSource function([&](std::span<std::uint8_t> buffer) -> std::ptrdiff_t {
      const std::size_t n = std::min<std::size_t>({buffer.size(), 4096, bytes.size() - handed});
      std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(handed), n, buffer.begin());
      handed += n;
      return static_cast<std::ptrdiff_t>(n);
    });
    bounded_walk(function, false);
  }
}

TEST(ByteSourceSeek, MemoryWholeAndInBlocks) {
  const std::vector<std::uint8_t> bytes = counting(300000);
  ByteSource whole(bytes);
  walk(whole, true, bytes.size());
  for (const std::size_t block : {1u, 7u, 65536u}) {
    SCOPED_TRACE(block);
    ByteSource blocks(bytes, block);
    walk(blocks, false, bytes.size());
  }
}

// A file opened mid-way counts from where it stood; a pipe and a read function are read as
// they come.
TEST(ByteSourceSeek, FilesFromWhereTheyStandAndPipes) {
  const std::vector<std::uint8_t> bytes = counting(300000);
  test::TempDir dir;
  test::write_file(dir / "f", "xxx" + counting_text(bytes.size()));
  const int fd = ::open((dir / "f").c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::lseek(fd, 3, SEEK_SET), 3);
  ByteSource file(fd, CloseFd::kYes);
  walk(file, true, bytes.size());

  int pipe_fds[2];
  ASSERT_EQ(::pipe(pipe_fds), 0);
  const pid_t writer = ::fork();
  ASSERT_GE(writer, 0);
  if (writer == 0) {
    ::close(pipe_fds[0]);
    std::size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t n = ::write(pipe_fds[1], bytes.data() + done, bytes.size() - done);
      if (n <= 0) _exit(1);
      done += static_cast<std::size_t>(n);
    }
    _exit(0);
  }
  ::close(pipe_fds[1]);
  ByteSource pipe(pipe_fds[0], CloseFd::kYes);
  walk(pipe, false, bytes.size());
  int status = 0;
  EXPECT_EQ(::waitpid(writer, &status, 0), writer);

  std::size_t handed = 0;
  ByteSource function([&](std::span<std::uint8_t> buffer) -> std::ptrdiff_t {
    const std::size_t n = std::min<std::size_t>({buffer.size(), 1000, bytes.size() - handed});
    std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(handed), n, buffer.begin());
    handed += n;
    return static_cast<std::ptrdiff_t>(n);
  });
  walk(function, false, bytes.size());
}

// Further readers of one input: each walks it on its own, counting from where the first one's
// input began, while the first stays where it stood; a source read as it comes has none.
TEST(ByteSourceSeek, AnotherReader) {
  const std::vector<std::uint8_t> bytes = counting(300000);
  test::TempDir dir;
  test::write_file(dir / "f", "xxx" + counting_text(bytes.size()));
  const int fd = ::open((dir / "f").c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::lseek(fd, 3, SEEK_SET), 3);
  ByteSource file(fd, CloseFd::kYes);
  ASSERT_TRUE(file.seek(70000));
  ByteSource whole(bytes);
  ASSERT_TRUE(whole.seek(70000));
  for (ByteSource* first : {&file, &whole}) {
    const std::unique_ptr<ByteSource> second = first->another_reader();
    const std::unique_ptr<ByteSource> third = first->another_reader();
    ASSERT_TRUE(second && third);
    walk(*second, true, bytes.size());
    bounded_walk(*third, true);
    EXPECT_EQ(first->offset(), 70000u);
    EXPECT_EQ(first->next(), 70000 % 256) << "the first reader has not moved";
  }
  EXPECT_EQ(::lseek(fd, 0, SEEK_CUR), 3 + 70000 + static_cast<off_t>(ByteSource::kBufferSize))
      << "the descriptor moved by its owner only";

  ByteSource blocks(bytes, 7);
  EXPECT_EQ(blocks.another_reader(), nullptr);
  ByteSource function([](std::span<std::uint8_t>) -> std::ptrdiff_t { return 0; });
  EXPECT_EQ(function.another_reader(), nullptr);
  int pipe_fds[2];
  ASSERT_EQ(::pipe(pipe_fds), 0);
  ::close(pipe_fds[1]);
  ByteSource pipe(pipe_fds[0], CloseFd::kYes);
  EXPECT_EQ(pipe.another_reader(), nullptr);
}

}  // namespace
}  // namespace monops::io
