// The ways a surface worker ends when something outside stops it: a pipe closed early, a
// file-size limit, a signal, memory that runs out. Each ends with a status of the README's
// table, the previous output stays as it was and no temporary file is left.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "rapid/BatchJobFile.h"
#include "rapid/BatchWorker.h"
#include "rapid/MLyrMeshJob.h"
#include "rapid/tests/SurfaceVolumes.h"
#include "TestPaths.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

const std::string kPrevious = "the previous surface, which a stopped job keeps";

class WorkerEndingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(scratch_.IsReady());
    fs::create_directories(scratch_.File("out"));
    surface_volumes::VolumeSpec spec;
    spec.columns = 160;
    spec.rows = 160;
    spec.slices = 120;
    ASSERT_TRUE(surface_volumes::WriteMaskVolume(scratch_.File("ball.3dd"), spec,
                                                 surface_volumes::Sphere(80, 80, 60, 70, 1)));
    MLyrMeshJob job;
    job.inputs.emplace_back(scratch_.File("ball.3dd").c_str());
    job.outputs.emplace_back(Output().c_str());
    MLyrMeshConvParams& p = job.params;
    p.firstPosition = 10.0f;
    p.lastPosition = 10.0f + 0.5f * (spec.slices - 1);
    p.xyResolution = 0.5f;
    p.zResolution = 0.5f;
    p.reduce = 1;
    p.reductionTolerance = 100;
    p.reductionAngle = 300000;
    p.reductionBuffer = 1;
    p.reductionIterations = 15;
    MString error;
    ASSERT_TRUE(SaveJobFile(Job().c_str(), MBatchJob::kStl, job, error)) << error.c_str();
  }

  std::string Job() const { return scratch_.File("ball.job"); }
  std::string Output() const { return scratch_.File("out/ball.stl"); }
  std::vector<std::string> OutputEntries() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(scratch_.File("out")))
      names.push_back(entry.path().filename().string());
    return names;
  }
  // Runs `command` with $P the program (this build's unless given) and $J the job file → its
  // exit status.
  int Shell(const std::string& command, const std::string& program = VX_PROGRAM) const {
    const std::string line = "P='" + program + "' J='" + Job() + "' bash -c '" + command +
                             "' >/dev/null 2>" + scratch_.File("err");
    const int status = std::system(line.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  // Starts the worker on the job → its process id.
  pid_t Start() const {
    std::vector<std::string> words = {VX_PROGRAM, "-lyr", Job()};
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
  }
  // Waits until the job is part-way, with files of its own beside the output → false when it
  // made none within a minute.
  bool WaitUntilPartWay() const {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (OutputEntries().size() < 2 && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return OutputEntries().size() >= 2;
  }
  void ExpectPreviousOutputOnly() const {
    EXPECT_EQ(test_files::ReadAll(Output()), kPrevious);
    EXPECT_EQ(OutputEntries(), std::vector<std::string>{"ball.stl"});
  }

  test_files::ScratchDirectory scratch_;
};

// The STL is complete: its count is what its size says.
void ExpectComplete(const std::string& path) {
  const surface_volumes::StlCounts counts = surface_volumes::ReadCounts(path);
  EXPECT_GT(counts.size, 84);
  EXPECT_EQ(counts.header, counts.fromSize);
}

TEST_F(WorkerEndingsTest, AProgressLineThatCannotBeWrittenIsDropped) {
  EXPECT_EQ(Shell("\"$P\" -lyr \"$J\" | head -c 1 >/dev/null; exit ${PIPESTATUS[0]}"), kWorkerDone)
      << test_files::ReadAll(scratch_.File("err"));
  ExpectComplete(Output());
  EXPECT_EQ(OutputEntries(), std::vector<std::string>{"ball.stl"});
}

TEST_F(WorkerEndingsTest, AWriteBeyondTheFileSizeLimitFailsTheJob) {
  ASSERT_TRUE(test_files::WriteAll(Output(), kPrevious));
  EXPECT_EQ(Shell("ulimit -f 200; exec \"$P\" -lyr \"$J\""), kWorkerFailed)
      << test_files::ReadAll(scratch_.File("err"));
  ExpectPreviousOutputOnly();
}

TEST_F(WorkerEndingsTest, ASignalStopsTheJobAndLeavesNoTemporary) {
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(signal);
    ASSERT_TRUE(test_files::WriteAll(Output(), kPrevious));
    const pid_t pid = Start();
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(WaitUntilPartWay()) << "the job made no file";
    ::kill(pid, signal);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status)) << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), kWorkerStopped);
    ExpectPreviousOutputOnly();
  }
}

TEST_F(WorkerEndingsTest, AKilledJobKeepsThePreviousOutput) {
  ASSERT_TRUE(test_files::WriteAll(Output(), kPrevious));
  const pid_t pid = Start();
  ASSERT_GT(pid, 0);
  WaitUntilPartWay();
  ::kill(pid, SIGKILL);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  EXPECT_EQ(test_files::ReadAll(Output()), kPrevious);
}

// The program an address-space limit is tried on: this build's, or under AddressSanitizer
// (whose shadow memory no such limit leaves room for) the program of the build without it that
// VEXORA_PLAIN_BUILD names, such as the build/release tools/run makes; empty when there is none.
std::string ProgramForAnAddressLimit() {
#if defined(__SANITIZE_ADDRESS__)
  const char* plain = std::getenv("VEXORA_PLAIN_BUILD");
  if (plain == nullptr || *plain == '\0') return {};
  return std::string(plain) + "/app/program/vexora";
#else
  return VX_PROGRAM;
#endif
}

// The address-space limit leaves too little for the thread pool or the surface: the worker
// runs on fewer threads, or ends with a warning and the fatal status, never an abort; no
// temporary.
TEST_F(WorkerEndingsTest, MemoryThatRunsOutEndsWithTheFatalStatus) {
  const std::string program = ProgramForAnAddressLimit();
  if (program.empty())
    GTEST_SKIP() << "under AddressSanitizer: set VEXORA_PLAIN_BUILD to a build without it";
  ASSERT_TRUE(fs::exists(program)) << program;
  ASSERT_TRUE(test_files::WriteAll(Output(), kPrevious));
  const int status = Shell("exec prlimit --as=100000000 \"$P\" -lyr \"$J\"", program);
  const std::string err = test_files::ReadAll(scratch_.File("err"));
  EXPECT_TRUE(status == kWorkerDone || status == kWorkerFatal) << status << "\n" << err;
  if (status == kWorkerFatal) {
    ExpectPreviousOutputOnly();
  } else {
    ExpectComplete(Output());
    EXPECT_EQ(OutputEntries(), std::vector<std::string>{"ball.stl"});
  }
}

}  // namespace
