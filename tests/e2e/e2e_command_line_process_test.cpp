// The scripted way in: options, the usage text, and files identical to those
// of the console dialogue.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <random>

#include "tests/support/e2e_support.h"

namespace {

// Returns the text before the first newline, or the whole string when there is none, because npos
// as the length takes the rest.
std::string first_line(const std::string& s) { return s.substr(0, s.find('\n')); }

// Each test gets a fresh temporary folder, and every child runs inside it, so relative names such
// as p.txt resolve there.
class CommandLine : public ::testing::Test {
 protected:
  TempDir dir;
  // Standard input is the null device, so a scripted run that tried to ask a console question
  // would meet end of file instead of waiting.
  ChildResult run(const std::vector<std::string>& args) {
    return run_child(program_argv(args), StdinSource::null(), dir.path());
  }
  // Answers the console dialogue for one depth: the profile p.txt, the depth, the output name,
  // then "n" to stop. The file it writes is the reference that a scripted run must match byte for
  // byte.
  ChildResult dialogue(const std::string& depth, const std::string& out) {
    return run_child(program_argv(), StdinSource::bytes("p.txt\n" + depth + "\n" + out + "\nn\n"),
                     dir.path());
  }
};

TEST_F(CommandLine, HelpAndVersion) {
  ChildResult r = run({"--help"});
  EXPECT_EQ(r.status, 0);
  // rfind with position 0 only matches at the start, so comparing with 0 checks that the usage
  // line is a prefix of the output.
  EXPECT_EQ(r.out.rfind("Usage: depthseries [OPTION]... PROFILE\n", 0), 0u) << r.out;
  for (const char* s : {"-d, --depth DEPTH[,DEPTH]...[:FILE]", "-o, --out-dir DIR", "-h, --help",
                        "-V, --version", "Exit status:", "  3    the command line is wrong",
                        "  4    every output file was written, but no time step brackets"})
    EXPECT_NE(r.out.find(s), std::string::npos) << s;
  EXPECT_EQ(r.err, "");
  // The short option must print exactly the same text as the long one.
  EXPECT_EQ(run({"-h"}).out, r.out);
  r = run({"--version"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out.rfind("depthseries ", 0), 0u);
}

// Every case here must end with status 3, its own message followed by the same hint line, and
// nothing on standard output.
TEST_F(CommandLine, BadCommandLinesTouchNoFile) {
  write_file(dir.file("p.txt"), profile_text(3, 15, example_rows()));
  struct Case {
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {{"--bogus", "p.txt"}, "depthseries: unknown option '--bogus'\n"},
      {{"-d", "0.5"}, "depthseries: no profile file given\n"},
      {{"p.txt"}, "depthseries: no depth given (use --depth)\n"},
      {{"p.txt", "-d"}, "depthseries: option needs a value: '-d'\n"},
      {{"p.txt", "-d", "abc:x.txt"}, "depthseries: not a depth: 'abc:x.txt'\n"},
      {{"p.txt", "-d", ",:x.txt"}, "depthseries: not a depth: ',:x.txt'\n"},
      {{"p.txt", "-d", ":x.txt"}, "depthseries: not a depth: ':x.txt'\n"},
      {{"p.txt", "-d", "0.5:"}, "depthseries: empty file name in '0.5:'\n"},
      // A depth is one number: no unit, no repeat count, no blank, no null value.
      {{"p.txt", "-d", "50 cm"}, "depthseries: not a depth: '50 cm'\n"},
      {{"p.txt", "-d", "1*0.5"}, "depthseries: not a depth: '1*0.5'\n"},
      {{"p.txt", "-d", "0.5,"}, "depthseries: not a depth: '0.5,'\n"},
      {{"p.txt", "-d", "0.5 "}, "depthseries: not a depth: '0.5 '\n"},
      {{"p.txt", "-d", "5e"}, "depthseries: not a depth: '5e'\n"},
      {{"p.txt", "-d", "1e999"}, "depthseries: not a depth: '1e999'\n"},
      {{"p.txt", "-d", "0.1,0.2:x.txt"},
       "depthseries: a FILE takes one depth, not a list: '0.1,0.2:x.txt'\n"},
      {{"p.txt", "q.txt", "-d", "1"}, "depthseries: more than one profile file: 'q.txt'\n"},
      {{"p.txt", "-d", "0.5:x.txt", "-d", "1:x.txt"},
       "depthseries: two outputs write the same file: 'x.txt'\n"},
      {{"p.txt", "-d", "0.5:p.txt"},
       "depthseries: an output would overwrite the profile file: 'p.txt'\n"},
  };
  for (const Case& c : cases) {
    ChildResult r = run(c.args);
    EXPECT_EQ(r.status, 3) << c.message;
    EXPECT_EQ(r.err, std::string(c.message) + "Try 'depthseries --help' for more information.\n");
    EXPECT_EQ(r.out, "");
  }
  // These checks run after all the cases, including the ones that name x.txt and p.txt as outputs,
  // so no refused command line may create or change a file.
  EXPECT_FALSE(file_exists(dir.file("x.txt")));
  EXPECT_EQ(read_file(dir.file("p.txt")), profile_text(3, 15, example_rows()));
}

TEST_F(CommandLine, MadeNamesAndDepthTexts) {
  write_file(dir.file("p.txt"), profile_text(3, 15, example_rows()));
  ASSERT_EQ(mkdir(dir.file("out").c_str(), 0755), 0);
  // Shows the depth forms that are accepted: an exponent ("5e-1" is 0.5), a value attached to -d
  // (0.25), and --depth= with a list that has a plus sign and a D exponent (0 and 0.1). Each depth
  // without a FILE gets a name made from the profile stem and the depth to three decimals, placed
  // under the -o folder.
  ChildResult r = run({"--depth", "5e-1", "-d.25", "--depth=0,+1D-1", "-o", "out", "p.txt"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "");  // no progress line when standard error is no terminal
  const std::string head = series_header("        15");
  EXPECT_EQ(read_file(dir.file("out/p_0.500m.txt")),
            head +
                " 2008   45    6   30   SM     0.500  284.000  0.4000E+00  0.5000E-01  0.4500E+00  "
                "0.3000E-04   B\r\n");
  EXPECT_TRUE(file_exists(dir.file("out/p_0.250m.txt")));
  EXPECT_TRUE(file_exists(dir.file("out/p_0.000m.txt")));
  EXPECT_TRUE(file_exists(dir.file("out/p_0.100m.txt")));
}

// The output folder is made with its parents; what cannot be made is an
// open failure that names it.
TEST_F(CommandLine, OutputFolderIsMadeWithItsParents) {
  write_file(dir.file("p.txt"), profile_text(3, 15, example_rows()));
  ChildResult r = run({"-d", "0.5", "-o", "a/b/c", "p.txt"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(file_exists(dir.file("a/b/c/p_0.500m.txt")));
  write_file(dir.file("plain"), "a file, not a folder");
  // plain is an ordinary file, so plain/sub cannot be created; the run ends with the open-failure
  // status 30 and a message naming the folder.
  r = run({"-d", "0.5", "-o", "plain/sub", "p.txt"});
  EXPECT_EQ(low_byte(r.status), 30);
  EXPECT_EQ(first_line(r.err).rfind("depthseries: cannot create the output folder: ", 0), 0u)
      << r.err;
}

// The number of depth series files --help states is the number a run can
// write: every one at the limit, one more refused before any file is made.
TEST_F(CommandLine, DepthLimitIsTheOpenFileLimit) {
  // When DEPTHSERIES_COMMAND is set the test is skipped, because its skip message says the limit
  // there is the host's.
  if (std::getenv("DEPTHSERIES_COMMAND")) GTEST_SKIP() << "the limit is the host's here";
  write_file(dir.file("p.txt"), profile_text(3, 15, example_rows()));
  auto limited = [&](const std::vector<std::string>& args) {
    // "sh" becomes $0, so the program and its arguments are "$@". exec replaces the shell, so the
    // program runs under the 64-descriptor limit that ulimit set.
    std::vector<std::string> argv{"/bin/sh", "-c", "ulimit -n 64 && exec \"$@\"", "sh"};
    for (const std::string& a : program_argv(args)) argv.push_back(a);
    return run_child(argv, StdinSource::null(), dir.path());
  };
  ChildResult help = limited({"--help"});
  // With 64 descriptors, the help text reports 32 depth series files.
  EXPECT_NE(help.out.find("the open-file limit allows 32 depth series files"), std::string::npos)
      << help.out;
  std::string list;
  // Builds "1e-3,2e-3,...,32e-3", which is exactly 32 depths; the last one is 0.032 m, hence
  // p_0.032m.txt.
  for (int k = 1; k <= 32; ++k) list += (k > 1 ? "," : "") + std::to_string(k) + "e-3";
  ChildResult r = limited({"-d", list, "-o", "many", "p.txt"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(file_exists(dir.file("many/p_0.032m.txt")));
  // A 33rd depth is refused with the usage status 3 before anything is made, including the output
  // folder "more".
  r = limited({"-d", list + ",0.033", "-o", "more", "p.txt"});
  EXPECT_EQ(r.status, 3);
  EXPECT_NE(r.err.find("too many depth series files, at most 32"), std::string::npos) << r.err;
  EXPECT_FALSE(file_exists(dir.file("more")));
}

TEST_F(CommandLine, FailuresEndLikeTheDialogue) {
  ChildResult r = run({"-d", "0.5:d.txt", "missing.txt"});
  EXPECT_EQ(low_byte(r.status), 29);
  EXPECT_EQ(r.err, "depthseries: " + shown_path(dir.file("missing.txt")) + ": file not found (" +
                       missing_file_reason() + ")\n");

  // The body is one good block of the example followed by a copy whose third row has the year "x".
  // The run should therefore keep the first block's records and then fail.
  std::vector<RowText> rows = example_rows();
  std::string body = profile_text(3, 15, rows);
  rows[2].year = "x";
  for (const RowText& row : rows) body += row_line(row) + "\r\n";
  write_file(dir.file("p.txt"), body);
  r = run({"-d", "0.5:a.txt", "-d", "0.25:b.txt", "p.txt"});
  ChildResult one = dialogue("0.5", "c.txt");
  EXPECT_EQ(low_byte(r.status), 64);
  // The scripted run must fail with the same status and the same first diagnostic line as a
  // dialogue run for one of its depths, and a.txt must equal the dialogue's c.txt.
  EXPECT_EQ(r.status, one.status);
  EXPECT_EQ(r.err.substr(0, r.err.find('\n')), one.err.substr(0, one.err.find('\n')));
  EXPECT_EQ(read_file(dir.file("a.txt")), read_file(dir.file("c.txt")));
}

// The records of a scripted run go out in large writes: a run that ends on a
// bad row after many blocks (several such writes and a part of one) still
// leaves every record made before it in every file, as the dialogue does.
TEST_F(CommandLine, BadRowAfterManyBlocksKeepsEveryRecordBefore) {
  // 1234 hourly blocks of the three example rows. Row 3001 is the second row of block 1000
  // (counting from 0), and its water text "0.3x" is a syntax error, status 59.
  std::vector<RowText> rows;
  for (int i = 0; i < 3 * 1234; ++i) {
    rows.push_back(example_rows()[i % 3]);
    step_time(&rows.back(), i / 3);
  }
  rows[3 * 1000 + 1].water = "0.3x";
  write_file(dir.file("p.txt"), profile_text(3, 15, rows));
  ChildResult r = run({"-d", "0.5:a.txt", "-d", "0.25:b.txt", "-d", "0.1:e.txt", "p.txt"});
  EXPECT_EQ(low_byte(r.status), 59);
  // Each depth is checked against its own dialogue run, which rewrites c.txt for every pair.
  for (auto [depth, file] : {std::pair{"0.5", "a.txt"}, {"0.25", "b.txt"}, {"0.1", "e.txt"}}) {
    ChildResult one = dialogue(depth, "c.txt");
    EXPECT_EQ(r.status, one.status);
    EXPECT_EQ(r.err.substr(0, r.err.find('\n')), one.err.substr(0, one.err.find('\n')));
    std::string got = read_file(dir.file(file));
    EXPECT_EQ(got, read_file(dir.file("c.txt"))) << file;
    // More than 98000 bytes means that at least the 1000 records before the bad block, at 98 bytes
    // a record, reached the file.
    EXPECT_GT(got.size(), std::size_t{98} * 1000) << file;
  }
}

// Standard error on a terminal: the progress line is drawn and cleared, and
// the file is the same as without it.
TEST_F(CommandLine, ProgressLineOnATerminal) {
  if (std::getenv("DEPTHSERIES_COMMAND")) GTEST_SKIP() << "the terminal is the host's here";
  std::vector<RowText> rows;
  for (int i = 0; i < 3000; ++i) {
    rows.push_back(example_rows()[i % 3]);
    step_time(&rows.back(), i / 3);
  }
  write_file(dir.file("p.txt"), profile_text(3, 15, rows));
  // O_CLOEXEC on both ends keeps the originals out of the program; the dup2 copy on descriptor 2
  // does not carry the flag, so it survives execv.
  int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0)
    GTEST_SKIP() << "no pseudo-terminal";
  int slave = open(ptsname(master), O_RDWR | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(slave, 0);
  std::vector<std::string> argv = program_argv({"-d", "0.5:t.txt", "p.txt"});
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  // In the child only standard error is the terminal; standard input and output go to /dev/null,
  // so the progress line is the only thing that can reach the master.
  if (pid == 0) {
    int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    dup2(slave, 2);
    if (chdir(dir.path().c_str()) != 0) _exit(126);
    std::vector<char*> args;
    for (std::string& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
  }
  // The parent must close its copy of the slave. Otherwise the master would never report the far
  // side closed, and the read loop would block after the child exits.
  close(slave);
  std::string shown;
  char buf[4096];
  for (;;) {
    ssize_t n = read(master, buf, sizeof buf);
    if (n <= 0) break;  // EIO once the child has closed its side
    shown.append(buf, static_cast<std::size_t>(n));
  }
  close(master);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << shown;
  // "\r\033[K" is a carriage return followed by erase-to-end-of-line, the sequence that clears the
  // progress line.
  EXPECT_NE(shown.find("\r\033[K"), std::string::npos);
  EXPECT_EQ(shown.find("depthseries: severe"), std::string::npos) << shown;
  // The same run with a non-terminal standard error must print nothing, and its file must equal
  // the one written under the terminal.
  ChildResult plain = run({"-d", "0.5:u.txt", "p.txt"});
  EXPECT_EQ(plain.err, "");
  EXPECT_EQ(read_file(dir.file("t.txt")), read_file(dir.file("u.txt")));
}

// Random profiles: node depths increasing with repeats, blocks cut short at
// the end, values in every field form the model writes.
std::string random_profile(std::mt19937& rng, std::vector<double>* node_depths, bool* cut) {
  // Each profile has 2 to 12 nodes and 0 to 15 blocks; zero blocks gives a profile with a header
  // and no rows.
  std::uniform_int_distribution<int> nodes_dist(2, 12), blocks_dist(0, 15);
  int nodes = nodes_dist(rng);
  int blocks = blocks_dist(rng);
  std::vector<RowText> rows;
  node_depths->clear();
  // The first node lies at 0, 0.05, 0.10 or 0.15 m.
  double depth = (rng() % 4) * 0.05;
  std::vector<double> depths;
  for (int i = 0; i < nodes; ++i) {
    depths.push_back(depth);
    // One time in five the next node repeats this depth; otherwise it is 0.01 to 0.40 m deeper, so
    // depths never decrease.
    if (rng() % 5) depth += (1 + rng() % 40) * 0.01;
  }
  *node_depths = depths;
  std::uniform_real_distribution<double> temp(250.0, 300.0), frac(0.0, 0.5);
  char buf[32];
  for (int b = 0; b < blocks; ++b) {
    for (int i = 0; i < nodes; ++i) {
      RowText t;
      // The day is 1 + b/24 and the hour is b%24, so block 25 is day 2, hour 1.
      t.day = std::to_string(1 + b / 24);
      t.hour = std::to_string(b % 24);
      t.node = std::to_string(i + 1);
      t.uscs = (i % 3) ? "SM" : "CL";
      std::snprintf(buf, sizeof buf, "%6.3f", depths[i]);
      t.depth = buf;
      std::snprintf(buf, sizeof buf, "%7.3f", temp(rng));
      t.grtemp = buf;
      std::snprintf(buf, sizeof buf, "%.4E", frac(rng));
      t.water = buf;
      t.ice = (rng() % 3) ? "0.0000E+00" : "0.1234E-01";
      std::snprintf(buf, sizeof buf, "%.3f", frac(rng));
      t.water_ice = buf;
      std::snprintf(buf, sizeof buf, "%.2e", frac(rng) / 1e4);
      t.vapour = buf;
      // The flag is one of F, T, P or a blank.
      t.flag = std::string(1, "FTP "[rng() % 4]);
      rows.push_back(t);
    }
  }
  *cut = blocks > 0 && rng() % 2;
  if (*cut) rows.resize(rows.size() - 1);  // ends inside a block
  // The header's count field takes a random value below 100000, and rows end in CR LF or LF at
  // random.
  return profile_text(nodes, static_cast<int>(rng() % 100000), rows, rng() % 2 ? "\r\n" : "\n");
}

TEST_F(CommandLine, OnePassWritesWhatTheDialogueWritesPerDepth) {
  // A fixed seed makes every round repeat the same profiles and depths.
  std::mt19937 rng(20261213);
  for (int round = 0; round < 12; ++round) {
    std::vector<double> nodes;
    bool cut = false;
    write_file(dir.file("p.txt"), random_profile(rng, &nodes, &cut));
    std::vector<std::string> depth_texts;
    int count = 1 + static_cast<int>(rng() % 6);
    for (int k = 0; k < count; ++k) {
      char buf[32];
      switch (rng() % 3) {
        case 0:  // a node's own depth
          std::snprintf(buf, sizeof buf, "%.3f", nodes[rng() % nodes.size()]);
          break;
        case 1:  // between or below the nodes (a negative depth is a usage error)
          // 0 to 1.4997 m in steps of 0.0003, written with four decimals.
          std::snprintf(buf, sizeof buf, "%.4f", (rng() % 5000) * 0.0003);
          break;
        default:
          // Exponent form such as "137e-2", which is 1.37 m; the range is 0 to 1.99 m.
          std::snprintf(buf, sizeof buf, "%de-2", static_cast<int>(rng() % 200));
      }
      depth_texts.push_back(buf);
    }
    std::vector<std::string> args{"p.txt"};
    for (int k = 0; k < count; ++k) {
      args.push_back("-d");
      args.push_back(depth_texts[k] + ":s" + std::to_string(k) + ".txt");
    }
    ChildResult r = run(args);
    // A depth that no step brackets leaves a file of three header lines, and
    // the run says so with status 4; so does a profile that ends inside a step.
    bool unbracketed = false;
    for (int k = 0; k < count; ++k) {
      // Each depth gets a dialogue run of its own, which writes i.txt; the scripted run's file for
      // that depth must equal it.
      ChildResult one = dialogue(depth_texts[k], "i.txt");
      ASSERT_EQ(one.status, 0) << one.err;
      std::string alone = read_file(dir.file("i.txt"));
      EXPECT_EQ(read_file(dir.file("s" + std::to_string(k) + ".txt")), alone)
          << "round " << round << " depth " << depth_texts[k];
      // A file with exactly three newlines holds only the header lines, so that depth had no
      // record.
      if (std::count(alone.begin(), alone.end(), '\n') == 3) unbracketed = true;
    }
    EXPECT_EQ(r.status, unbracketed || cut ? 4 : 0) << r.err;
  }
}

}  // namespace
