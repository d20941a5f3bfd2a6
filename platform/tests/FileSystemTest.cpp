#include "platform/FileSystem.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;
using vx::platform::CreateResult;

class FileSystemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "vx-fs-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }
  std::string Path(const std::string& relative) const { return root_ + "/" + relative; }
  void Write(const std::string& relative, const std::string& bytes) const {
    std::ofstream(Path(relative), std::ios::binary) << bytes;
  }

  std::string root_;
};

// Sets an environment variable for one scope and puts the previous value back.
class ScopedEnvironment {
 public:
  ScopedEnvironment(const char* name, const char* value) : name_(name) {
    const char* previous = std::getenv(name);
    had_ = previous != nullptr;
    if (had_) previous_ = previous;
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  ~ScopedEnvironment() {
    if (had_)
      setenv(name_, previous_.c_str(), 1);
    else
      unsetenv(name_);
  }

 private:
  const char* name_;
  bool had_ = false;
  std::string previous_;
};

TEST(FileSystem, TemporaryDirectoryComesFromTmpdirElseTmp) {
  struct Case {
    const char* tmpdir;
    const char* expected;
  };
  const Case cases[] = {
      {"/var/scratch", "/var/scratch/"},
      {"/var/scratch/", "/var/scratch/"},
      {"", "/tmp/"},
      {nullptr, "/tmp/"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tmpdir ? c.tmpdir : "(unset)");
    ScopedEnvironment environment("TMPDIR", c.tmpdir);
    char buffer[64];
    ASSERT_TRUE(vx::platform::GetTempDirectory(buffer, sizeof buffer));
    EXPECT_STREQ(buffer, c.expected);
  }
  ScopedEnvironment environment("TMPDIR", "/var/scratch");
  char small[13];
  EXPECT_FALSE(vx::platform::GetTempDirectory(small, sizeof small));
  char exact[14];
  EXPECT_TRUE(vx::platform::GetTempDirectory(exact, sizeof exact));
}

TEST(FileSystem, ProgramPathAndCurrentDirectoryRefuseToBeCut) {
  char buffer[4096];
  ASSERT_TRUE(vx::platform::GetProgramPath(buffer, sizeof buffer));
  EXPECT_EQ(fs::path(buffer).filename(), "platform_tests");
  const size_t length = std::strlen(buffer);
  char exact[4096];
  EXPECT_TRUE(vx::platform::GetProgramPath(exact, length + 2));
  EXPECT_FALSE(vx::platform::GetProgramPath(exact, length + 1));
  EXPECT_STREQ(exact, "");

  ASSERT_TRUE(vx::platform::GetCurrentDirectory(buffer, sizeof buffer));
  EXPECT_EQ(fs::path(buffer), fs::current_path());
  EXPECT_FALSE(vx::platform::GetCurrentDirectory(exact, 2));
}

TEST_F(FileSystemTest, CreateFileExclusiveNeverTouchesWhatExists) {
  EXPECT_EQ(vx::platform::CreateFileExclusive(Path("a").c_str()), CreateResult::Created);
  EXPECT_EQ(fs::file_size(Path("a")), 0u);
  Write("b", "data");
  EXPECT_EQ(vx::platform::CreateFileExclusive(Path("b").c_str()), CreateResult::Exists);
  EXPECT_EQ(fs::file_size(Path("b")), 4u);
  fs::create_directory(Path("d"));
  EXPECT_EQ(vx::platform::CreateFileExclusive(Path("d").c_str()), CreateResult::Exists);
  EXPECT_EQ(vx::platform::CreateFileExclusive(Path("none/x").c_str()), CreateResult::Failed);
  EXPECT_EQ(vx::platform::CreateFileExclusive(""), CreateResult::Failed);
}

TEST_F(FileSystemTest, OnlyRegularFilesAreRegular) {
  Write("f", "x");
  fs::create_directory(Path("d"));
  ASSERT_EQ(::mkfifo(Path("p").c_str(), 0600), 0);
  EXPECT_TRUE(vx::platform::IsRegularFile(Path("f").c_str()));
  EXPECT_FALSE(vx::platform::IsRegularFile(Path("d").c_str()));
  EXPECT_FALSE(vx::platform::IsRegularFile(Path("p").c_str()));
  EXPECT_FALSE(vx::platform::IsRegularFile("/dev/null"));
  EXPECT_FALSE(vx::platform::IsRegularFile(Path("missing").c_str()));
  EXPECT_FALSE(vx::platform::IsRegularFile(""));
}

TEST_F(FileSystemTest, DirectoriesAreMadeTestedAndRemoved) {
  EXPECT_TRUE(vx::platform::MakeDirectory(Path("d").c_str()));
  EXPECT_TRUE(vx::platform::MakeDirectory(Path("d").c_str()));  // a directory already
  EXPECT_TRUE(vx::platform::IsDirectory(Path("d").c_str()));
  Write("f", "x");
  EXPECT_FALSE(vx::platform::MakeDirectory(Path("f").c_str()));  // a file is in the way
  EXPECT_FALSE(vx::platform::IsDirectory(Path("f").c_str()));
  EXPECT_TRUE(vx::platform::PathExists(Path("f").c_str()));
  EXPECT_FALSE(vx::platform::PathExists(Path("g").c_str()));
  EXPECT_FALSE(vx::platform::MakeDirectory(Path("g/h").c_str()));

  Write("d/inside", "x");
  EXPECT_FALSE(vx::platform::RemoveDirectory(Path("d").c_str()));  // not empty
  EXPECT_FALSE(vx::platform::RemoveFile(Path("d").c_str()));       // not a file
  EXPECT_TRUE(vx::platform::RemoveFile(Path("d/inside").c_str()));
  EXPECT_TRUE(vx::platform::RemoveDirectory(Path("d").c_str()));
  EXPECT_FALSE(vx::platform::PathExists(Path("d").c_str()));
  EXPECT_FALSE(vx::platform::RemoveFile(Path("d/inside").c_str()));
}

TEST_F(FileSystemTest, RenameReplacesTheTarget) {
  Write("from", "new");
  Write("to", "old");
  EXPECT_TRUE(vx::platform::RenameFile(Path("from").c_str(), Path("to").c_str()));
  EXPECT_FALSE(vx::platform::PathExists(Path("from").c_str()));
  std::ifstream in(Path("to"));
  std::string text;
  in >> text;
  EXPECT_EQ(text, "new");
  EXPECT_FALSE(vx::platform::RenameFile(Path("from").c_str(), Path("to").c_str()));
}

TEST_F(FileSystemTest, OpenFileRefusesADirectory) {
  fs::create_directory(Path("d"));
  EXPECT_EQ(vx::platform::OpenFile(Path("d").c_str(), "rb"), nullptr);
  Write("f", "x");
  FILE* stream = vx::platform::OpenFile(Path("f").c_str(), "rb");
  ASSERT_NE(stream, nullptr);
  EXPECT_EQ(std::fgetc(stream), 'x');
  std::fclose(stream);
  EXPECT_EQ(vx::platform::OpenFile(Path("missing").c_str(), "rb"), nullptr);
}

TEST_F(FileSystemTest, OpenReadWriteCreateKeepsExistingData) {
  Write("f", "abc");
  FILE* stream = vx::platform::OpenReadWriteCreate(Path("f").c_str());
  ASSERT_NE(stream, nullptr);
  EXPECT_EQ(std::fgetc(stream), 'a');
  std::fseek(stream, 0, SEEK_END);
  std::fputc('d', stream);
  EXPECT_EQ(std::fclose(stream), 0);
  EXPECT_EQ(fs::file_size(Path("f")), 4u);

  stream = vx::platform::OpenReadWriteCreate(Path("new").c_str());
  ASSERT_NE(stream, nullptr);
  std::fclose(stream);
  EXPECT_TRUE(fs::exists(Path("new")));
  EXPECT_EQ(vx::platform::OpenReadWriteCreate(Path("d/none").c_str()), nullptr);
}

}  // namespace
