// The program `vexora` as a user, a script or the batch list runs it.
#include <gtest/gtest.h>
#include <signal.h>
#include <wx/uiaction.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "app/ui/CVexoraNTApp.h"
#include "platform/RegistryStore.h"
#include "rapid/BatchJobFile.h"
#include "rapid/MBatchQueue.h"
#include "rapid/MLyrFormatParams.h"
#include "rapid/MLyrJob.h"
#include "rapid/MLyrMeshJob.h"
#include "rapid/tests/SurfaceVolumes.h"
#include "TestPaths.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

struct ProgramRun {
  int status = -1;
  std::string out, err;
};

// Starts the program with `arguments` in `directory`, without a display unless `display` names
// one, its output and errors going to ".out" and ".err" there → its process id, or 0.
pid_t StartProgram(const std::vector<std::string>& arguments, const std::string& directory,
                   const char* display) {
  const std::string out = directory + "/.out", err = directory + "/.err";
  std::vector<std::string> words = {VX_PROGRAM};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  std::vector<std::string> variables;
  for (char** v = environ; *v != nullptr; ++v) {
    const std::string variable = *v;
    if (variable.rfind("DISPLAY=", 0) == 0 || variable.rfind("WAYLAND_DISPLAY=", 0) == 0) continue;
    variables.push_back(variable);
  }
  if (display) variables.push_back(std::string("DISPLAY=") + display);
  // Message boxes on the display answer themselves and say so on standard error.
  variables.push_back("VEXORA_ANSWER_BOXES=1");
  std::vector<char*> envp;
  for (std::string& variable : variables) envp.push_back(variable.data());
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t pid = 0;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) pid = 0;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

// The run of a program StartProgram started, once it has ended (`wait`: waits for it; else
// status −1 while it still runs), with its output and errors.
ProgramRun EndOfProgram(pid_t pid, const std::string& directory, bool wait = true) {
  ProgramRun run;
  int status = 0;
  if (pid != 0 && waitpid(pid, &status, wait ? 0 : WNOHANG) == pid)
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  if (run.status == -1 && !wait) return run;
  const std::string out = directory + "/.out", err = directory + "/.err";
  run.out = test_files::ReadAll(out);
  run.err = test_files::ReadAll(err);
  fs::remove(out);
  fs::remove(err);
  return run;
}

// Runs the program with `arguments` in `directory` (see StartProgram) until it ends.
ProgramRun RunProgram(const std::vector<std::string>& arguments, const std::string& directory,
                      const char* display = nullptr) {
  return EndOfProgram(StartProgram(arguments, directory, display), directory);
}

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(scratch_.File("jobs"));
    volume_ = scratch_.File("ball.3dd");
    ASSERT_TRUE(surface_volumes::WriteMaskVolume(volume_, surface_volumes::VolumeSpec(),
                                                 surface_volumes::Sphere(16, 16, 12, 8, 1)));
  }

  // A CLI job of the ball into `output` → the request.
  MBatchRequest Request(const std::string& output) const {
    MBatchRequest request;
    request.inputs.emplace_back(volume_.c_str());
    request.outputs.emplace_back(output.c_str());
    request.outputKind = MBatchJob::kCli;
    return request;
  }
  static MLyrFormatParams Format() {
    MLyrFormatParams format;
    format.firstSlice = 10.0f;
    format.lastSlice = 21.5f;
    format.layerThickness = 0.5f;
    return format;
  }
  // Writes the job converting the ball (or, once made, `input`) into `output` as the job
  // file `path`.
  void WriteJob(const std::string& path, const std::string& output,
                const std::string& input = "") const {
    std::unique_ptr<MLyrJob> job =
        MBatchQueue::CreateLayerJob(Request(output), Format(), MBatchJob::kCli);
    ASSERT_NE(job, nullptr);
    if (!input.empty()) job->inputs[0] = input.c_str();
    MString error;
    ASSERT_TRUE(SaveJobFile(path.c_str(), MBatchJob::kCli, *job, error)) << error.c_str();
  }

  test_files::ScratchDirectory scratch_;
  std::string volume_;
};

TEST_F(ProgramTest, TheCommandLineAsAUserTypesIt) {
  const std::string good = scratch_.File("jobs/my head.job");
  WriteJob(good, scratch_.File("head.cli"));
  WriteJob(scratch_.File("jobs/lost.job"), scratch_.File("lost.cli"), scratch_.File("none.3dd"));
  test_files::WriteAll(scratch_.File("jobs/damaged.job"), std::string("\x00\x05", 2));
  const std::string windows = "Vexora needs a display for its windows.";
  struct Case {
    std::vector<std::string> arguments;
    int status;
    std::vector<std::string> errors;  // each found in standard error
    const char* display = nullptr;
  };
  const Case cases[] = {
      {{}, 2, {windows, "-lyr JOBFILE"}},
      {{"/lyr"}, 2, {"Warning: Missing parameter file", windows}},
      {{"lyr", "jobs/my head.job"}, 2, {"Warning: Commandline error", windows}},
      // A project file opens the workstation, which needs a display.
      {{"/home/user/head.vpj"}, 2, {"Vexora needs a display to show the project /home/user/head.vpj."}},
      {{"-lyr", good}, 0, {}},
      {{"/LYR", good}, 0, {}},
      // Relative to the current directory.
      {{"-lyr", "jobs/my head.job"}, 0, {}},
      // A display that cannot be reached: the worker never opens one.
      {{"-lyr", good}, 0, {}, ":97"},
      {{"-lyr", "jobs/none.job"}, 2, {"Warning: The job file jobs/none.job cannot be opened."}},
      {{"-lyr", "jobs/damaged.job"}, 2, {"Warning: The job file jobs/damaged.job cannot be run:"}},
      {{"-lyr", "jobs/lost.job"}, 1, {"Unable to open 3D File"}},
      {{"-pylo", good}, 2, {"the job kind 0 is not one this worker runs"}},
      {{"/pylo", "x", "/lyr", good}, 2, {"Warning: Mode already set", "One job file is taken"}},
      {{"/lyr", "/pylo", good}, 0, {"Warning: Mode already set"}},
      // One job file is taken; with two no job runs.
      {{"-lyr", "jobs/my head.job", "a"},
       2,
       {"Warning: One job file is taken: \"a\" follows the job file \"jobs/my head.job\"."}},
  };
  for (const Case& c : cases) {
    std::string line;
    for (const std::string& a : c.arguments) line += " " + a;
    fs::remove(scratch_.File("head.cli"));
    const ProgramRun run = RunProgram(c.arguments, scratch_.File(""), c.display);
    EXPECT_EQ(run.status, c.status) << line << "\n" << run.err;
    for (const std::string& error : c.errors) {
      EXPECT_TRUE(Contains(run.err, error)) << line << ": " << run.err;
    }
    // Every warning on one line; a plain argument without a mode gives one "Commandline error".
    size_t errors = 0;
    for (size_t at = run.err.find("Commandline error"); at != std::string::npos;
         at = run.err.find("Commandline error", at + 1))
      ++errors;
    EXPECT_LE(errors, 1u) << line << ": " << run.err;
    if (c.status == 0) {
      EXPECT_TRUE(fs::exists(scratch_.File("head.cli"))) << line;
      if (c.errors.empty()) {
        EXPECT_EQ(run.err, "") << line;
      }
      // Output to a file: one plain line per status text, no redrawn line.
      EXPECT_TRUE(Contains(run.out, "Converting to Cli\n")) << line << ": " << run.out;
      EXPECT_FALSE(Contains(run.out, "\r")) << line;
    }
  }
  // A worker started by hand leaves its job file.
  EXPECT_TRUE(fs::exists(good));
}

TEST_F(ProgramTest, TheInteractiveStartOpensTheMainWindowUntilFileExit) {
  const char* display = getenv("DISPLAY");
  if (display == nullptr || *display == '\0') GTEST_SKIP() << "no display";
  const std::string example = scratch_.File("example");
  const std::string make = std::string("'") + VX_MAKE_EXAMPLE + "' --project '" + example + "'";
  ASSERT_EQ(std::system((make + " > /dev/null").c_str()), 0);
  // The main window opens at the screen's origin (no window manager places it), alone or with
  // the example project; File/Exit, chosen with the real mouse and keys, ends the program.
  ProgramRun run;
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{}, std::vector<std::string>{example + "/head.vpj"}}) {
    const pid_t pid = StartProgram(arguments, scratch_.File(""), display);
    ASSERT_NE(pid, 0);
    wxUIActionSimulator input;
    run = ProgramRun();
    for (int attempt = 0; attempt < 60 && run.status == -1; ++attempt) {
      std::this_thread::sleep_for(std::chrono::milliseconds(500));
      input.MouseMove(14, 12);
      input.MouseClick();
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      input.Char(WXK_UP);
      input.Char(WXK_RETURN);
      run = EndOfProgram(pid, scratch_.File(""), false);
    }
    if (run.status == -1) {
      kill(pid, SIGKILL);
      run = EndOfProgram(pid, scratch_.File(""));
      FAIL() << "the program did not end by File/Exit: " << run.err;
    }
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_FALSE(Contains(run.err, "cannot be found")) << run.err;
    EXPECT_FALSE(Contains(run.err, "cannot be opened")) << run.err;
    EXPECT_FALSE(Contains(run.err, "is missing or malformed")) << run.err;
    EXPECT_FALSE(Contains(run.err, "Message box:")) << run.err;
  }
  // A display that cannot be opened is reported, on the terminal only.
  run = RunProgram({}, scratch_.File(""), ":97");
  EXPECT_EQ(run.status, 2) << run.err;
  EXPECT_TRUE(Contains(run.err, "The display cannot be opened.")) << run.err;
  EXPECT_TRUE(Contains(run.err, "Vexora needs a display for its windows.")) << run.err;
  EXPECT_FALSE(Contains(run.err, "Message box:")) << run.err;
}

// The open descriptors of process `pid` that name `path`.
int DescriptorsNaming(pid_t pid, const std::string& path) {
  int count = 0;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error)) {
    std::error_code ignored;
    if (fs::read_symlink(entry.path(), ignored) == path) ++count;
  }
  return count;
}

TEST_F(ProgramTest, TheBatchListRunsItsJobsOneAfterTheOtherInWorkers) {
  // A file the list holds open without close-on-exec: no worker may hold it.
  const std::string held = scratch_.File("held");
  test_files::WriteAll(held, "x");
  const int descriptor = open(held.c_str(), O_RDONLY);
  ASSERT_GE(descriptor, 0);

  MBatchQueue queue;
  queue.SetWorkerProgram(VX_PROGRAM);
  const MLyrFormatParams format = Format();
  ASSERT_TRUE(queue.CreateJob(Request(scratch_.File("first.cli")), format, MLyrMeshParams()));
  ASSERT_TRUE(queue.CreateJob(Request(scratch_.File("second.cli")), format, MLyrMeshParams()));

  EXPECT_EQ(queue.RunNextJob(), 1);
  ASSERT_TRUE(queue.HasWorker());
  const pid_t first = queue.WorkerId();
  const std::string firstJob = queue.WorkerJobFile();
  EXPECT_EQ(queue.QueuedJobs(), 1u);
  EXPECT_EQ(fs::status(firstJob).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(DescriptorsNaming(first, held), 0);

  // The second job waits while the first runs.
  pid_t second = 0;
  for (int i = 0; i < 3000 && second == 0; ++i) {
    queue.RunNextJob();
    if (queue.QueuedJobs() == 0) {
      second = queue.WorkerId();
      // The first ended before: reaped, its status kept and its job file removed.
      EXPECT_EQ(queue.LastWorkerStatus(), 0);
      EXPECT_FALSE(fs::exists(firstJob));
      EXPECT_TRUE(fs::exists(scratch_.File("first.cli")));
      EXPECT_EQ(waitpid(first, nullptr, WNOHANG), -1);
      EXPECT_FALSE(fs::exists("/proc/" + std::to_string(first)));
    } else {
      EXPECT_EQ(queue.WorkerId(), first);
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  ASSERT_NE(second, 0);
  EXPECT_NE(second, first);
  const std::string secondJob = queue.WorkerJobFile();
  // The list polls while a worker is known, with the queue empty.
  for (int i = 0; i < 3000 && queue.HasWorker(); ++i) {
    queue.RunNextJob();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_FALSE(queue.HasWorker());
  EXPECT_EQ(queue.LastWorkerStatus(), 0);
  EXPECT_FALSE(fs::exists(secondJob));
  EXPECT_TRUE(fs::exists(scratch_.File("second.cli")));
  EXPECT_FALSE(fs::exists("/proc/" + std::to_string(second)));
  close(descriptor);
}

// A 2 MB tmpfs mounted at `directory` for the time of a test, filled to the last byte; empty
// when it cannot be mounted (not root, no tmpfs).
class FullTmpfs {
 public:
  explicit FullTmpfs(const std::string& directory) : directory_(directory) {
    fs::create_directories(directory);
    if (mount("tmpfs", directory.c_str(), "tmpfs", 0, "size=2m") != 0) return;
    mounted_ = true;
    FILE* filler = std::fopen((directory + "/filler").c_str(), "wb");
    if (filler == nullptr) return;
    const std::string block(4096, 'x');
    while (std::fwrite(block.data(), 1, block.size(), filler) == block.size()) {
    }
    for (size_t n = 512; n > 0; n /= 2)
      while (std::fwrite(block.data(), 1, n, filler) == n && std::fflush(filler) == 0) {
      }
    std::fclose(filler);
  }
  ~FullTmpfs() {
    if (mounted_) umount2(directory_.c_str(), MNT_DETACH);
  }
  FullTmpfs(const FullTmpfs&) = delete;
  FullTmpfs& operator=(const FullTmpfs&) = delete;
  bool Mounted() const { return mounted_; }

 private:
  std::string directory_;
  bool mounted_ = false;
};

TEST_F(ProgramTest, EveryFailureIsOneLineNamingTheJobTheFileAndTheReason) {
  // The job of `kind` converting `input` (the ball when empty) into `output`.
  const auto writeJob = [&](const std::string& path, uint32_t kind, const std::string& output,
                            const std::string& input = "") {
    MBatchRequest request = Request(output);
    request.outputKind = kind;
    std::unique_ptr<MBatchJob> job;
    if (kind == MBatchJob::kStl || kind == MBatchJob::kVrml) {
      MLyrMeshParams mesh;
      mesh.firstSlice = 10.0f;
      mesh.lastSlice = 21.5f;
      mesh.xyResolution = 0.5f;
      mesh.zResolution = 0.5f;
      mesh.outputType = kind == MBatchJob::kVrml ? 1 : 0;
      job = MBatchQueue::CreateMeshJob(request, mesh, kind);
    } else {
      job = MBatchQueue::CreateLayerJob(request, Format(), kind);
    }
    ASSERT_NE(job, nullptr);
    if (!input.empty()) job->inputs[0] = input.c_str();
    MString error;
    ASSERT_TRUE(SaveJobFile(path.c_str(), kind, *job, error)) << error.c_str();
  };
  struct Kind {
    uint32_t kind;
    const char* extension;
    const char* text;  // the decided text before the file
  };
  const Kind kinds[] = {
      {MBatchJob::kStl, ".stl", "Cannot write stl file. ("},
      {MBatchJob::kVrml, ".stl", "Cannot write stl file. ("},
      {MBatchJob::kCli, ".cli", "Unable to "},
      {MBatchJob::kIges, ".igs", "Unable to "},
  };
  const std::string full = scratch_.File("full");
  const FullTmpfs tmpfs(full);
  struct Case {
    std::string job, file, reason, text;
  };
  std::vector<Case> cases;
  const std::string lost = scratch_.File("none.3dd");
  writeJob(scratch_.File("jobs/lost.job"), MBatchJob::kCli, scratch_.File("lost.cli"), lost);
  cases.push_back({"jobs/lost.job", lost, "No such file or directory", "Unable to open 3D File ("});
  for (const Kind& k : kinds) {
    const std::string name = std::string("k") + std::to_string(k.kind);
    const std::string nowhere = scratch_.File("nowhere/" + name + k.extension);
    writeJob(scratch_.File("jobs/nowhere-" + name + ".job"), k.kind, nowhere);
    cases.push_back(
        {"jobs/nowhere-" + name + ".job", nowhere, "No such file or directory", k.text});
    if (!tmpfs.Mounted()) continue;
    const std::string filled = full + "/" + name + k.extension;
    writeJob(scratch_.File("jobs/full-" + name + ".job"), k.kind, filled);
    cases.push_back({"jobs/full-" + name + ".job", filled, "No space left on device", k.text});
  }
  for (const Case& c : cases) {
    const ProgramRun run = RunProgram({"-lyr", c.job}, scratch_.File(""));
    EXPECT_EQ(run.status, 1) << c.job << "\n" << run.err;
    // One line: the job file, the decided text, the file and the reason.
    const std::string begin = c.job + ": Warning: ";
    EXPECT_EQ(run.err.rfind(begin, 0), 0u) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_TRUE(Contains(run.err, ": Warning: " + c.text)) << run.err;
    const size_t file = run.err.find(c.file + ": ");
    EXPECT_NE(file, std::string::npos) << run.err;
    EXPECT_NE(run.err.find(c.reason, file), std::string::npos) << run.err;
    EXPECT_FALSE(fs::exists(c.file)) << c.job;
  }
  if (!tmpfs.Mounted()) GTEST_SKIP() << "no tmpfs can be mounted here: the full disk is not tried";
}

TEST_F(ProgramTest, ASuccessfulJobWritesNothingToStandardErrorAtTheDefaultThreadCount) {
  // A ball large enough for its reduction to run in chunks on the worker threads.
  surface_volumes::VolumeSpec spec;
  spec.columns = 64;
  spec.rows = 64;
  spec.slices = 40;
  const std::string volume = scratch_.File("large ball.3dd");
  ASSERT_TRUE(
      surface_volumes::WriteMaskVolume(volume, spec, surface_volumes::Sphere(32, 32, 20, 24, 1)));
  MBatchRequest request = Request(scratch_.File("large ball.stl"));
  request.inputs[0] = volume.c_str();
  request.outputKind = MBatchJob::kStl;
  MLyrMeshParams mesh;
  mesh.firstSlice = 10.0f;
  mesh.lastSlice = 29.5f;
  mesh.xyResolution = 0.5f;
  mesh.zResolution = 0.5f;
  mesh.reduce = 1;
  mesh.reductionBuffer = 1;
  const std::unique_ptr<MLyrMeshJob> job =
      MBatchQueue::CreateMeshJob(request, mesh, MBatchJob::kStl);
  ASSERT_NE(job, nullptr);
  MString error;
  ASSERT_TRUE(SaveJobFile(scratch_.File("jobs/ball.job").c_str(), MBatchJob::kStl, *job, error))
      << error.c_str();

  const char* saved = getenv("VEXORA_THREADS");
  const std::string previous = saved ? saved : "";
  unsetenv("VEXORA_THREADS");
  const ProgramRun run = RunProgram({"-lyr", "jobs/ball.job"}, scratch_.File(""));
  if (saved) setenv("VEXORA_THREADS", previous.c_str(), 1);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_TRUE(Contains(run.out, "Triangle Reduction")) << run.out;
  EXPECT_FALSE(Contains(run.out, "VEXORA_THREADS")) << run.out;
  EXPECT_GT(fs::file_size(scratch_.File("large ball.stl")), 84u);

  // Asking for more threads than the machine gives is said on the progress output alone.
  setenv("VEXORA_THREADS", "256", 1);
  const ProgramRun asked = RunProgram({"-lyr", "jobs/ball.job"}, scratch_.File(""));
  if (saved) {
    setenv("VEXORA_THREADS", previous.c_str(), 1);
  } else {
    unsetenv("VEXORA_THREADS");
  }
  EXPECT_EQ(asked.status, 0) << asked.err;
  EXPECT_EQ(asked.err, "");
  if (std::thread::hardware_concurrency() < 256) {
    EXPECT_TRUE(Contains(asked.out, "VEXORA_THREADS asks for 256 threads; the machine gives "))
        << asked.out;
  }
}

TEST(Program, TheProfileLivesUnderTheCompanysKey) {
  if (AfxGetApp() != nullptr) GTEST_SKIP() << "another application object exists";
  test_files::ScratchDirectory scratch;
  const char* saved = getenv("XDG_CONFIG_HOME");
  const std::string previous = saved ? saved : "";
  setenv("XDG_CONFIG_HOME", scratch.File("config").c_str(), 1);
  {
    CVexoraNTApp app;
    const char* argv[] = {"vexora", "-lyr", "/nonexistent/job.job"};
    app.SetCommandLine(3, argv);
    EXPECT_FALSE(app.InitInstance());
    EXPECT_EQ(app.ExitStatus(), 2);
    EXPECT_STREQ(app.m_pszAppName, "Vexora");
    EXPECT_STREQ(app.m_pszRegistryKey, "Quorvandeel");
    EXPECT_TRUE(app.WriteProfileString("Settings", "Check", "1"));
    std::string value;
    EXPECT_TRUE(vx::platform::ReadRegistryValue(
        HKEY_CURRENT_USER, "Software\\Quorvandeel\\Vexora\\Settings", "Check", value));
    EXPECT_EQ(value, "1");
  }
  if (saved) {
    setenv("XDG_CONFIG_HOME", previous.c_str(), 1);
  } else {
    unsetenv("XDG_CONFIG_HOME");
  }
}

}  // namespace
