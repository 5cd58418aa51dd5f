// The profile reader for other callers: its failures come back with the
// scripted form's words, readers run side by side on threads, and a failed
// reader leaves no descriptor open.
#include "profile/reader_api.h"

#include <dirent.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/e2e_support.h"

namespace {

using depthseries::DepthSample;
using depthseries::NodeRow;
using depthseries::ProfileEnd;
using depthseries::ProfileFileReader;
using depthseries::ProfileIndex;

// Counts the entries of /proc/self/fd, or gives -1 where that folder cannot be opened. The count
// includes the folder's own entries and the descriptor opendir holds while reading, so only the
// difference between two calls means anything, as in the failure test.
int open_descriptors() {
  int n = 0;
  DIR* d = opendir("/proc/self/fd");
  if (d == nullptr) return -1;
  while (readdir(d) != nullptr) ++n;
  closedir(d);
  return n;
}

// `blocks` steps of three nodes a minute apart; the middle node's depth
// moves at step `moved` (none when negative).
std::string steps_profile(int blocks, int moved = -1) {
  std::vector<RowText> rows;
  for (int b = 0; b < blocks; ++b) {
    // Each step starts from the same three example rows and changes only its time, the grtemp
    // texts and, past `moved`, one depth.
    std::vector<RowText> block = example_rows();
    for (int i = 0; i < 3; ++i) {
      step_time(&block[i], b);
      // The grtemp text carries the step and node, so a read row shows where it came from: step 5,
      // node index 2 gives "275.2".
      block[i].grtemp = std::to_string(270 + b % 20) + "." + std::to_string(i);
    }
    // From step `moved` on, the middle node stays at depth 0.5, so the depths change once and then
    // hold.
    if (moved >= 0 && b >= moved) block[1].depth = "0.5";
    rows.insert(rows.end(), block.begin(), block.end());
  }
  // Three nodes and frequency 15, the values read back through node_count and freq_id.
  return profile_text(3, 15, rows);
}

TEST(ReaderApi, IndexesStepsAndDepthChanges) {
  TempDir dir;
  std::string path = dir.file("p.txt");
  write_file(path, steps_profile(6, 4));
  ProfileFileReader reader;
  ASSERT_TRUE(reader.open(path.c_str())) << reader.failure().text;
  EXPECT_EQ(reader.node_count(), 3);
  EXPECT_EQ(reader.freq_id(), 15);
  EXPECT_EQ(reader.second_line().substr(0, 19), " second header line");
  ProfileIndex index;
  ASSERT_TRUE(reader.index(&index)) << reader.failure().text;
  ASSERT_EQ(index.steps.size(), 6u);
  EXPECT_EQ(index.end, ProfileEnd::kWhole);
  const std::string text = read_file(path);
  for (std::size_t s = 0; s < 6; ++s) {
    EXPECT_EQ(index.steps[s].first_line, 4 + 3 * static_cast<long long>(s));
    EXPECT_EQ(index.steps[s].time.minute, static_cast<int>(s));
    // The offset is that of the step's first row line.
    ASSERT_GE(index.steps[s].offset, 0);
    // The row line is 101 columns. Here s stays below 20, so the b % 20 of steps_profile has no
    // effect.
    EXPECT_EQ(text.substr(static_cast<std::size_t>(index.steps[s].offset), 101), row_line([&] {
                RowText r = example_rows()[0];
                step_time(&r, static_cast<int>(s));
                r.grtemp = std::to_string(270 + static_cast<int>(s)) + ".0";
                return r;
              }()));
  }
  // A depth set is recorded at step 0 and again at step 4, where the middle node moved. Its depths
  // are laid out flat, three per set.
  EXPECT_EQ(index.depth_steps, (std::vector<long long>{0, 4}));
  EXPECT_EQ(index.depths, (std::vector<double>{0.0, 0.25, 0.75, 0.0, 0.5, 0.75}));
}

TEST(ReaderApi, ReadsRangesOfRowsAndSamples) {
  TempDir dir;
  std::string path = dir.file("p.txt");
  write_file(path, steps_profile(8));
  ProfileFileReader reader;
  ASSERT_TRUE(reader.open(path.c_str()));
  std::vector<NodeRow> rows(3 * 8);
  long long read = 0;
  // Rows come three per step in step order, so rows[3 * 5 + 2] is step 5, node 3.
  ASSERT_TRUE(reader.read_rows(0, 8, rows.data(), &read));
  ASSERT_EQ(read, 8);
  EXPECT_EQ(rows[3 * 5 + 2].grtemp, 275.2);
  EXPECT_EQ(rows[3 * 5 + 2].node_no, 3);
  EXPECT_EQ(std::string(rows[3 * 5 + 2].uscs, 2), "CL");
  // A range behind the channel starts again from the file's start; one past
  // the end reads what there is.
  std::vector<NodeRow> part(3 * 4);
  // Only steps 6 and 7 exist, so two steps, six rows, are read.
  ASSERT_TRUE(reader.read_rows(6, 4, part.data(), &read));
  EXPECT_EQ(read, 2);
  EXPECT_EQ(std::memcmp(part.data(), &rows[3 * 6], sizeof(NodeRow) * 6), 0);
  // Step 2 lies behind the channel, which is already past step 7.
  ASSERT_TRUE(reader.read_rows(2, 1, part.data(), &read));
  EXPECT_EQ(std::memcmp(part.data(), &rows[3 * 2], sizeof(NodeRow) * 3), 0);

  const double depths[] = {0.125, 0.75, 2.0};
  DepthSample samples[3 * 2];
  bool found[3 * 2];
  // Asks for steps 3 and 4 at three depths. Samples are laid out three per step, so samples[3 + 1]
  // is step 4 at depth 0.75.
  ASSERT_TRUE(reader.read_samples(3, 2, depths, 3, samples, found, &read));
  ASSERT_EQ(read, 2);
  EXPECT_TRUE(found[0]);
  EXPECT_EQ(samples[0].grtemp, 273.05);  // halfway between 273.0 and 273.1
  EXPECT_TRUE(found[1]);
  EXPECT_EQ(samples[1].grtemp, 273.2);
  // Depth 2.0 lies below the deepest node (0.75), so it has no sample.
  EXPECT_FALSE(found[2]);
  EXPECT_EQ(samples[3 + 1].grtemp, 274.2);
}

// Every kind of bad profile: the reader's failure holds the lines the
// scripted form writes for it, and its exit status.
TEST(ReaderApi, FailuresCarryTheProgramsDiagnostic) {
  std::vector<RowText> rows = example_rows();
  std::vector<RowText> bad_integer = rows, bad_real = rows;
  bad_integer[1].day = "4x";
  bad_real[2].water = "0.5.5";
  const std::string good = profile_text(3, 15, rows);
  struct Case {
    const char* name;
    std::string bytes;  // empty: no file at all
    int condition;      // 0: a failure in the program's own words
  } cases[] = {
      {"missing file", "", 29},
      {"bad header", " Soil state profile   xx\r\nsecond\r\nthird\r\n", 64},
      {"node count out of range", profile_text(0, 15, rows), 64},
      {"bad integer field", profile_text(3, 15, bad_integer), 64},
      {"bad real field", profile_text(3, 15, bad_real), 59},
      {"wrong node count", profile_text(2, 15, rows), 0},
      {"header cut short", header_line(3, 15) + "\r\n", 24},
      {"unreadable compression", std::string("BZh9") + good, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    std::string path = dir.file("p.txt");
    if (!c.bytes.empty()) write_file(path, c.bytes);
    // The program is run on the same bytes so that its exit status and error text serve as the
    // expected failure.
    ChildResult program =
        run_child(program_argv({"--format", "text", "-d", "0.3", "-o", dir.file("out"), path}),
                  StdinSource::null(), dir.path());
    if (c.name == std::string("unreadable compression") && program.status != 7)
      continue;  // this build reads bzip2
    ASSERT_NE(program.status, 0);
    // Counted before the reader exists, so a descriptor the failed reader leaves open shows up as
    // a difference.
    int before = open_descriptors();
    ProfileFileReader reader;
    ProfileIndex index;
    bool ok = reader.open(path.c_str()) && reader.index(&index);
    EXPECT_FALSE(ok);
    EXPECT_EQ(open_descriptors(), before);
    // A process exit status keeps only its low byte, so the reader's status is cut down the same
    // way before comparing.
    EXPECT_EQ(low_byte(reader.failure().status), program.status);
    EXPECT_EQ(std::string(reader.failure().text), program.err);
    EXPECT_EQ(reader.failure().condition, c.condition);
  }
}

TEST(ReaderApi, CutOffEndIsNotAFailure) {
  TempDir dir;
  std::string path = dir.file("p.txt");
  std::string text = steps_profile(3);
  // Dropping the last 60 bytes cuts into the third step's last row, so two whole steps remain.
  write_file(path, text.substr(0, text.size() - 60));
  ProfileFileReader reader;
  ASSERT_TRUE(reader.open(path.c_str()));
  ProfileIndex index;
  ASSERT_TRUE(reader.index(&index)) << reader.failure().text;
  EXPECT_EQ(index.steps.size(), 2u);
  EXPECT_EQ(index.end, ProfileEnd::kCutStep);
}

// Four readers of four files and four of ranges of one file, all at once,
// give what each gives alone.
TEST(ReaderApi, ThreadsReadAtOnceAsOneAfterAnother) {
  TempDir dir;
  std::vector<std::string> paths;
  for (int f = 0; f < 4; ++f) {
    paths.push_back(dir.file("p" + std::to_string(f) + ".txt"));
    write_file(paths.back(), steps_profile(40 + 10 * f, f * 7));
  }
  struct Job {
    std::string path;
    long long first, count;
    std::vector<NodeRow> rows;
    long long read = 0;
    bool ok = false;
  };
  auto run = [](Job* job) {
    ProfileFileReader reader;
    job->rows.assign(static_cast<std::size_t>(3 * job->count), NodeRow{});
    job->ok = reader.open(job->path.c_str()) &&
              reader.read_rows(job->first, job->count, job->rows.data(), &job->read);
  };
  std::vector<Job> jobs;
  // A count of 80 is more than any file has (40 to 70 steps), so each read gives the whole file;
  // file 0 gives 40.
  for (int f = 0; f < 4; ++f) jobs.push_back(Job{paths[f], 0, 80, {}, 0, false});
  // File 3 has 70 steps, and these ranges start at 0, 18, 36 and 54. The last range gets only 70 -
  // 54 = 16 steps.
  for (int r = 0; r < 4; ++r) jobs.push_back(Job{paths[3], r * 18, 18, {}, 0, false});
  // The copies are run one after another first, as the reference for the threaded run.
  std::vector<Job> alone = jobs;
  for (Job& job : alone) run(&job);
  std::vector<std::thread> threads;
  // The pointers stay valid because `jobs` is not resized while the threads run.
  for (Job& job : jobs) threads.emplace_back(run, &job);
  for (std::thread& t : threads) t.join();
  for (std::size_t k = 0; k < jobs.size(); ++k) {
    SCOPED_TRACE(k);
    ASSERT_TRUE(jobs[k].ok && alone[k].ok);
    ASSERT_EQ(jobs[k].read, alone[k].read);
    // Only the 3 * read rows that were filled are compared.
    EXPECT_EQ(std::memcmp(jobs[k].rows.data(), alone[k].rows.data(),
                          sizeof(NodeRow) * static_cast<std::size_t>(3 * jobs[k].read)),
              0);
  }
  EXPECT_EQ(jobs[0].read, 40);
  EXPECT_EQ(jobs[7].read, 16);
}

}  // namespace
