// What a run leaves in a named output file: a run that writes nothing leaves an existing file
// byte for byte as it was and removes one it created; a run that writes replaces it whole;
// FIFOs and devices are written as they stand.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <future>
#include <string>
#include <vector>

#include "../e2e/workspace.hpp"
#include "dcx_builder.hpp"

namespace monops::test {
namespace {

// Something the run must not lose: bytes no job or document of this program would begin with,
// longer than any output here, so that a file only partly overwritten shows.
std::string yesterdays_document() {
  std::string bytes = "%PDF-1.4\nyesterday's document\n";
  for (int i = 0; bytes.size() < 300 * 1024; ++i) bytes += std::to_string(i * 7919) + "\n";
  return bytes;
}

struct BadInput {
  const char* name;
  std::string bytes;  // the file p.pcx; none when empty and `missing`
  bool missing = false;
};

std::vector<BadInput> bad_inputs() {
  PcxFields colour;
  colour.xmax = 7;
  colour.bytes_per_line = 1;
  colour.planes = 3;
  PcxFields eight_bits;
  eight_bits.xmax = 7;
  eight_bits.bytes_per_line = 8;
  eight_bits.bits_per_pixel = 8;
  return {
      {"missing", "", true},
      {"empty", ""},
      {"not_pcx", "This is a letter, not a picture.\n" + std::string(200, 'x')},
      {"colour_planes", pcx_file(colour, {1, 2, 3})},
      {"colour_bits", pcx_file(eight_bits, std::vector<std::uint8_t>(8, 0x41))},
      {"dcx_no_pages", dcx_table({}, 1024)},
      {"dcx_short_table", dcx_table({}, 1024).substr(0, 100)},
      {"dcx_page_in_table", dcx_table({12}, 1024)},
  };
}

TEST(NamedOutput, FailedRunLeavesAnExistingFileAsItWas) {
  const std::string kept = yesterdays_document();
  for (const BadInput& input : bad_inputs()) {
    for (const bool pdf : {false, true}) {
      for (const bool by_env : {false, true}) {
        SCOPED_TRACE(std::string(input.name) + (pdf ? " pdf" : " ps") +
                     (by_env ? " MONOPS" : " -o"));
        Workspace ws;
        if (!input.missing) ws.put("p.pcx", input.bytes);
        ws.put("keep.out", kept);
        RunOptions o;
        if (pdf) o.args.push_back("--pdf");
        if (by_env) {
          o.monops_env = "keep.out";
        } else {
          o.args.push_back("-okeep.out");
        }
        o.args.push_back("p");
        const RunResult r = ws.run(o);
        EXPECT_EQ(r.signal, 0);
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err, "");
        EXPECT_TRUE(ws.get("keep.out") == kept) << "the old file was changed";

        // A name that did not exist is not left behind.
        if (by_env) {
          o.monops_env = "new.out";
        } else {
          o.args[pdf ? 1 : 0] = "-onew.out";
        }
        EXPECT_EQ(ws.run(o).status, 1);
        EXPECT_FALSE(ws.has("new.out"));
      }
    }
  }
}

// A report writes nothing to the named output either.
TEST(NamedOutput, ReportLeavesTheFileAlone) {
  Workspace ws;
  ws.put("p.pcx", mono_pcx(8, {{0x0F}}, 1));
  ws.put("keep.out", "kept");
  const RunResult r = ws.run({"-d", "-okeep.out", "p"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out, "");
  EXPECT_EQ(ws.get("keep.out"), "kept");
  EXPECT_EQ(ws.run({"-d", "-onew.out", "p"}).status, 1);
  EXPECT_FALSE(ws.has("new.out"));
}

// A run that writes replaces the whole file, shorter than before, whether it succeeds or
// fails part way (the pages before the failure are its output).
TEST(NamedOutput, RunThatWritesReplacesTheFile) {
  const std::string kept = yesterdays_document();
  PcxFields cut;
  cut.xmax = 7;
  cut.ymax = 1;
  cut.bytes_per_line = 1;
  const std::string short_data = pcx_file(cut, {0xC1, 0x77});
  const std::string good = dcx_file({mono_pcx(8, {{0x0F}}, 1), mono_pcx(16, {{1, 2}}, 2)});
  for (const bool pdf : {false, true}) {
    for (const std::string* input : {&good, &short_data}) {
      SCOPED_TRACE(std::string(pdf ? "pdf" : "ps") + (input == &good ? " good" : " cut"));
      Workspace ws;
      ws.put("p.pcx", *input);
      std::vector<std::string> args;
      if (pdf) args.push_back("--pdf");
      args.push_back("p");
      const RunResult to_stdout = ws.run(args);
      ASSERT_FALSE(to_stdout.out.empty());
      for (const bool exists : {true, false}) {
        if (exists) ws.put("out.file", kept);
        args.insert(args.begin(), "-oout.file");
        const RunResult r = ws.run(args);
        args.erase(args.begin());
        EXPECT_EQ(r.status, to_stdout.status);
        EXPECT_EQ(r.err, to_stdout.err);
        ASSERT_TRUE(ws.has("out.file"));
        EXPECT_TRUE(ws.get("out.file") == to_stdout.out) << "exists " << exists;
        ::unlink(ws.path("out.file").c_str());
      }
    }
  }
}

// A FIFO is opened, written and left a FIFO; /dev/null takes the output and stays.
TEST(NamedOutput, FifoAndDeviceAsBefore) {
  Workspace ws;
  ws.put("p.pcx", mono_pcx(8, {{0x0F}}, 1));
  const std::string fifo = ws.path("fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  for (const char* input : {"p", "absent"}) {
    SCOPED_TRACE(input);
    auto reader = std::async(std::launch::async, [&] { return read_file(fifo); });
    const RunResult r = ws.run({"--pdf", "-o" + fifo, input});
    const std::string got = reader.get();
    struct stat st;
    ASSERT_EQ(::stat(fifo.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    if (std::string_view(input) == "p") {
      EXPECT_EQ(r.status, 0) << r.err;
      EXPECT_TRUE(got.starts_with("%PDF-1.4"));
    } else {
      EXPECT_EQ(r.status, 1);
      EXPECT_EQ(got, "");
    }
  }
  for (const char* input : {"p", "absent"}) {
    const RunResult r = ws.run({"-o/dev/null", input});
    EXPECT_EQ(r.status, std::string_view(input) == "p" ? 0 : 1) << r.err;
    struct stat st;
    ASSERT_EQ(::stat("/dev/null", &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));
  }
}

}  // namespace
}  // namespace monops::test
