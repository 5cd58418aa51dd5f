// Records read from a stream that delivers its bytes in pieces of random
// sizes are the records of the whole file: a short read says only that fewer
// bytes came, on a disk file as on a decompressing channel, whatever the
// codec and its level. The pieces come from the platform fake.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "recordio/channel/channel.h"
#include "recordio/common/conditions.h"
#include "tests/support/platform_fake.h"
#include "tests/support/profile_model_text.h"
#include "tests/support/scratch_files.h"

using namespace depthseries;

namespace {

constexpr int UNIT = 23;

struct Records {
  std::vector<std::string> text;
  bool last_unended = false;
  int status = kStatusEof;  // how the reading stopped
  bool operator==(const Records&) const = default;
};

// The records of a text by the line rules: LF ends a line, a CR before it
// is dropped, a last line without LF is a record.
Records split(const std::string& bytes) {
  Records r;
  std::size_t start = 0;
  while (start < bytes.size()) {
    std::size_t lf = bytes.find('\n', start);
    std::size_t end = lf == std::string::npos ? bytes.size() : lf;
    std::string line = bytes.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    r.text.push_back(line);
    r.last_unended = lf == std::string::npos;
    start = end + 1;
  }
  return r;
}

// Every record of the file, read whole (seed 0) or in pieces drawn from seed.
Records read_all(const std::string& path, unsigned seed) {
  open_channel(UNIT, path.data(), path.size(), "old");
  if (seed != 0) fake::short_reads(seed);
  read_decompressed(UNIT);
  Records r;
  Channel* ch = begin_statement(UNIT);
  for (;;) {
    const char* text = nullptr;
    std::size_t length = 0;
    int status = read_record(ch, &text, &length);
    if (status != kStatusOk) {
      r.status = status;
      break;
    }
    r.text.emplace_back(text, length);
    r.last_unended = record_without_line_end(ch);
  }
  end_statement(ch);
  fake::whole_reads();
  close_channel(UNIT);
  return r;
}

enum class RowShape { kLf, kCrLf, kLongRows };

// A profile as the ground model writes it: nodes rows a step, steps steps.
// Long rows carry text past the columns that count.
std::string profile(int nodes, int steps, RowShape shape, bool last_line_end = true) {
  ProfileModel m;
  model_start(&m, nodes, 10.0, 1, shape == RowShape::kCrLf ? "\r\n" : "\n");
  std::string text;
  if (shape == RowShape::kLongRows)
    text = model_text(&m, steps, 1, [](int s, int i) {
      return std::string(static_cast<std::size_t>(150 + (s * 7 + i) % 200), 'x');
    });
  else
    text = model_text(&m, steps, 1);
  if (!last_line_end) text.resize(text.size() - 30);
  return text;
}

struct Sample {
  const char* what;
  std::string text;
};

std::vector<Sample> samples() {
  return {
      {"a few LF rows", profile(3, 5, RowShape::kLf)},
      {"CR LF rows, no line end at the end", profile(20, 60, RowShape::kCrLf, false)},
      {"long rows", profile(25, 60, RowShape::kLongRows)},
      {"1 MB of LF rows", profile(60, 170, RowShape::kLf)},
      {"a line longer than the disk buffer",
       "a\n" + std::string(kChannelDiskBuffer + 4321, 'L') + "\nb\n"},
  };
}

TEST(ChannelShortRead, PiecesOfAnySizeGiveTheRecordsOfTheWholeFile) {
  ScratchDir dir;
  std::string path = dir.file("p.txt");
  for (const Sample& s : samples()) {
    put_bytes(path, s.text);
    Records want = split(s.text);
    ASSERT_EQ(read_all(path, 0), want) << s.what;
    for (unsigned seed : {1u, 2u, 3u})
      EXPECT_EQ(read_all(path, seed), want) << s.what << " " << seed;
  }
}

struct Packer {
  Compression kind;
  const char* tool;       // compresses standard input to standard output
  const char* levels[3];  // fastest, default, strongest
};

const Packer kPackers[] = {
    {Compression::kGzip, "gzip -c", {"-1", "-6", "-9"}},
    {Compression::kXz, "xz -c", {"-0", "-6", "-9"}},
    {Compression::kZstd, "zstd -q -c", {"-1", "-3", "-19"}},
    {Compression::kBzip2, "bzip2 -c", {"-1", "-6", "-9"}},
};

bool have_tool(const Packer& p) {
  std::string tool(p.tool);
  tool = tool.substr(0, tool.find(' '));
  return std::system(("command -v " + tool + " > /dev/null").c_str()) == 0;
}

// Under a decompressing channel the pieces are of the compressed bytes, so
// the decompressor hands on short pieces of text at random places.
TEST(ChannelShortRead, EveryCodecAndLevelGivesTheRecordsOfThePlainFile) {
  ScratchDir dir;
  std::string plain = dir.file("p.txt");
  std::vector<Sample> all = samples();
  for (const Packer& p : kPackers) {
    if (!compression_built_in(p.kind)) continue;  // refused: tested end to end
    if (!have_tool(p)) {
      ADD_FAILURE() << compression_name(p.kind) << " is not installed (the CI installs it)";
      continue;
    }
    for (std::size_t k = 0; k < 4; ++k) {
      const Sample& s = all[k];
      put_bytes(plain, s.text);
      Records want = split(s.text);
      for (const char* level : p.levels) {
        std::string packed = dir.file("p.packed");
        std::string line =
            std::string(p.tool) + " " + level + " < '" + plain + "' > '" + packed + "'";
        ASSERT_EQ(std::system(line.c_str()), 0) << line;
        const std::string label =
            std::string(compression_name(p.kind)) + " " + level + ", " + s.what;
        EXPECT_EQ(read_all(packed, 0), want) << label;
        EXPECT_EQ(read_all(packed, 7 + static_cast<unsigned>(k)), want) << label << ", in pieces";
      }
    }
  }
}

}  // namespace
