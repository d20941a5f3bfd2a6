#include "platform/ReplacingFile.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

namespace {

namespace fs = std::filesystem;
using vx::platform::ReplacingFile;

class ReplacingFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "replacing-XXXXXX").string();
    dir_ = mkdtemp(pattern.data());
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string PathOf(const std::string& name) const { return (fs::path(dir_) / name).string(); }
  void Put(const std::string& name, const std::string& contents) const {
    std::ofstream file(PathOf(name), std::ios::binary | std::ios::trunc);
    file << contents;
  }
  std::string Contents(const std::string& name) const {
    std::ifstream file(PathOf(name), std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  }
  std::set<std::string> Entries(const std::string& folder = "") const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(fs::path(dir_) / folder))
      names.insert(entry.path().filename().string());
    return names;
  }
  static mode_t PermissionsOf(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
  }
  static void Write(ReplacingFile& file, const std::string& text) {
    ASSERT_EQ(std::fwrite(text.data(), 1, text.size(), file.Stream()), text.size());
  }

  // Writes 4000 bytes under a file size limit of 100 and commits → Commit's result. The
  // stream's buffer takes the data; the system refuses it when it is flushed.
  static bool CommitBeyondSizeLimit(ReplacingFile& file) {
    rlimit old;
    if (getrlimit(RLIMIT_FSIZE, &old) != 0) return true;
    rlimit small = old;
    small.rlim_cur = 100;
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    if (setrlimit(RLIMIT_FSIZE, &small) != 0) return true;
    std::fwrite(std::string(4000, 'x').data(), 1, 4000, file.Stream());
    const bool committed = file.Commit();
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, previous);
    return committed;
  }

  std::string dir_;
};

TEST_F(ReplacingFileTest, CommitPutsTheCompleteNewFileInTheTargetsPlace) {
  Put("scan.stl", "old");
  ReplacingFile file;
  ASSERT_TRUE(file.Open(PathOf("scan.stl").c_str(), true));
  EXPECT_STREQ(file.Path(), PathOf("scan.stl").c_str());
  const std::string written = file.WritePath();
  EXPECT_EQ(fs::path(written).parent_path(), fs::path(dir_));
  EXPECT_EQ(written.rfind(PathOf("scan.stl.tmp-"), 0), 0u) << written;
  Write(file, "new contents");
  ASSERT_EQ(std::fflush(file.Stream()), 0);
  EXPECT_EQ(Contents("scan.stl"), "old");
  EXPECT_EQ(Entries().size(), 2u);

  EXPECT_TRUE(file.Commit());
  EXPECT_FALSE(file.IsOpen());
  EXPECT_STREQ(file.WritePath(), "");
  EXPECT_STREQ(file.SystemError(), "");
  EXPECT_EQ(Contents("scan.stl"), "new contents");
  EXPECT_EQ(Entries(), (std::set<std::string>{"scan.stl"}));
  EXPECT_FALSE(file.Commit());
}

TEST_F(ReplacingFileTest, EachOpenFileWritesANewFileOfItsOwn) {
  ReplacingFile first, second;
  ASSERT_TRUE(first.Open(PathOf("a.ini").c_str(), false));
  ASSERT_TRUE(second.Open(PathOf("a.ini").c_str(), false));
  EXPECT_STRNE(first.WritePath(), second.WritePath());
  Write(first, "first");
  Write(second, "second");
  EXPECT_TRUE(first.Commit());
  EXPECT_TRUE(second.Commit());
  EXPECT_EQ(Contents("a.ini"), "second");
  EXPECT_EQ(Entries(), (std::set<std::string>{"a.ini"}));
}

TEST_F(ReplacingFileTest, AbandoningLeavesTheTargetAsItWas) {
  struct Case {
    const char* what;
    bool previous;
    void (*end)(ReplacingFile&);
  } const cases[] = {
      {"Abandon over an old file", true, [](ReplacingFile& f) { f.Abandon(); }},
      {"Abandon of a new file", false, [](ReplacingFile& f) { f.Abandon(); }},
      {"another Open", true,
       [](ReplacingFile& f) {
         const std::string other = fs::path(f.Path()).replace_filename("other.txt").string();
         ASSERT_TRUE(f.Open(other.c_str(), true));
         f.Abandon();
       }},
  };
  for (const Case& c : cases) {
    fs::remove(PathOf("t.txt"));
    if (c.previous) Put("t.txt", "keep");
    ReplacingFile file;
    ASSERT_TRUE(file.Open(PathOf("t.txt").c_str(), true)) << c.what;
    Write(file, "discarded");
    c.end(file);
    EXPECT_FALSE(file.IsOpen()) << c.what;
    EXPECT_EQ(fs::exists(PathOf("t.txt")), c.previous) << c.what;
    if (c.previous) {
      EXPECT_EQ(Contents("t.txt"), "keep") << c.what;
    }
    EXPECT_EQ(Entries().size(), c.previous ? 1u : 0u) << c.what;
  }

  Put("t.txt", "keep");
  {
    ReplacingFile dropped;
    ASSERT_TRUE(dropped.Open(PathOf("t.txt").c_str(), true));
    Write(dropped, "discarded");
  }
  EXPECT_EQ(Contents("t.txt"), "keep");
  EXPECT_EQ(Entries(), (std::set<std::string>{"t.txt"}));
}

TEST_F(ReplacingFileTest, OpenFailsWithoutCreatingAnything) {
  fs::create_directory(PathOf("folder"));
  struct Case {
    std::string path;
    ReplacingFile::SpecialTarget special;
  } const cases[] = {
      {"", ReplacingFile::SpecialTarget::kWriteInPlace},
      {PathOf("missing/x.stl"), ReplacingFile::SpecialTarget::kWriteInPlace},
      {PathOf("folder"), ReplacingFile::SpecialTarget::kWriteInPlace},
      {"/dev/null", ReplacingFile::SpecialTarget::kRefuse},
  };
  for (const Case& c : cases) {
    ReplacingFile file;
    EXPECT_FALSE(file.Open(c.path.c_str(), true, 0666, c.special)) << c.path;
    EXPECT_FALSE(file.IsOpen()) << c.path;
    EXPECT_STRNE(file.SystemError(), "") << c.path;
    EXPECT_STREQ(file.WritePath(), "") << c.path;
    EXPECT_FALSE(file.Commit()) << c.path;
  }
  ReplacingFile file;
  EXPECT_FALSE(file.Open(nullptr, true));
  EXPECT_EQ(Entries(), (std::set<std::string>{"folder"}));
  EXPECT_TRUE(fs::is_empty(PathOf("folder")));
}

TEST_F(ReplacingFileTest, AFileBeyondTheSizeLimitIsNotCommitted) {
  Put("big.img", "good old file");
  ReplacingFile file;
  ASSERT_TRUE(file.Open(PathOf("big.img").c_str(), true));
  EXPECT_FALSE(CommitBeyondSizeLimit(file));
  EXPECT_STRNE(file.SystemError(), "");
  EXPECT_EQ(Contents("big.img"), "good old file");
  EXPECT_EQ(Entries(), (std::set<std::string>{"big.img"}));
}

TEST_F(ReplacingFileTest, ADeferredSyncStillPutsTheFileInPlaceAndReportsFailedWrites) {
  ReplacingFile file;
  ASSERT_TRUE(file.Open(PathOf("a.txt").c_str(), true));
  file.DeferSync();
  Write(file, "first");
  EXPECT_TRUE(file.Commit());
  EXPECT_EQ(Contents("a.txt"), "first");

  Put("big.img", "good old file");
  ASSERT_TRUE(file.Open(PathOf("big.img").c_str(), true));
  file.DeferSync();
  EXPECT_FALSE(CommitBeyondSizeLimit(file));
  EXPECT_EQ(Contents("big.img"), "good old file");
  EXPECT_EQ(Entries(), (std::set<std::string>{"a.txt", "big.img"}));
}

TEST_F(ReplacingFileTest, ASpecialFileIsWrittenInPlaceAndItsFailureReported) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  ReplacingFile file;
  ASSERT_TRUE(file.Open("/dev/full", true));
  EXPECT_STREQ(file.WritePath(), "/dev/full");
  std::fputs("data", file.Stream());
  EXPECT_FALSE(file.Commit());
  EXPECT_STRNE(file.SystemError(), "");
  EXPECT_TRUE(fs::is_character_file("/dev/full"));

  ASSERT_TRUE(file.Open("/dev/null", true));
  std::fputs("data", file.Stream());
  EXPECT_TRUE(file.Commit());
  EXPECT_TRUE(fs::is_character_file("/dev/null"));
}

TEST_F(ReplacingFileTest, TheNewFileTakesTheOldPermissionsOrTheCreationMode) {
  const mode_t umask = ::umask(022);
  Put("old.ini", "old");
  // Bits the umask would clear show that they were copied, not created.
  ASSERT_EQ(::chmod(PathOf("old.ini").c_str(), 0666), 0);
  struct Case {
    const char* name;
    mode_t creationMode;
    mode_t expected;
  } const cases[] = {
      {"old.ini", 0600, 0666},
      {"new.ini", 0666, 0644},
      {"private.ini", 0600, 0600},
  };
  for (const Case& c : cases) {
    ReplacingFile file;
    ASSERT_TRUE(file.Open(PathOf(c.name).c_str(), false, c.creationMode)) << c.name;
    EXPECT_EQ(PermissionsOf(file.WritePath()), c.expected) << c.name;
    ASSERT_TRUE(file.Commit()) << c.name;
    EXPECT_EQ(PermissionsOf(PathOf(c.name)), c.expected) << c.name;
  }
  ::umask(umask);
}

TEST_F(ReplacingFileTest, ALinkedTargetIsReplacedInItsOwnDirectory) {
  fs::create_directory(PathOf("real"));
  Put("real/data.prj", "old");
  fs::create_symlink(PathOf("real/data.prj"), PathOf("link.prj"));

  ReplacingFile file;
  ASSERT_TRUE(file.Open(PathOf("link.prj").c_str(), true));
  EXPECT_TRUE(fs::equivalent(fs::path(file.WritePath()).parent_path(), PathOf("real")));
  Write(file, "new");
  ASSERT_TRUE(file.Commit());
  EXPECT_TRUE(fs::is_symlink(PathOf("link.prj")));
  EXPECT_EQ(Contents("link.prj"), "new");
  EXPECT_EQ(Entries(), (std::set<std::string>{"link.prj", "real"}));
  EXPECT_EQ(Entries("real"), (std::set<std::string>{"data.prj"}));
}

TEST_F(ReplacingFileTest, CommitKeepsThePreviousFileUnderTheBackupName) {
  struct Case {
    const char* what;
    const char* previous;  // null: no file at the target
    const char* olderBackup;
    const char* backupAfter;  // null: no backup afterwards
  } const cases[] = {
      {"first backup", "version 1", nullptr, "version 1"},
      {"older backup replaced", "version 2", "version 1", "version 2"},
      {"nothing to keep", nullptr, nullptr, nullptr},
      {"nothing to keep, older backup stays", nullptr, "version 1", "version 1"},
  };
  for (const Case& c : cases) {
    fs::remove(PathOf("p.prj"));
    fs::remove(PathOf("p.bak"));
    if (c.previous) Put("p.prj", c.previous);
    if (c.olderBackup) Put("p.bak", c.olderBackup);
    ReplacingFile file;
    ASSERT_TRUE(file.Open(PathOf("p.prj").c_str(), true)) << c.what;
    Write(file, "saved");
    ASSERT_TRUE(file.Commit(PathOf("p.bak").c_str())) << c.what;
    EXPECT_EQ(Contents("p.prj"), "saved") << c.what;
    EXPECT_EQ(fs::exists(PathOf("p.bak")), c.backupAfter != nullptr) << c.what;
    if (c.backupAfter) {
      EXPECT_EQ(Contents("p.bak"), c.backupAfter) << c.what;
    }
    EXPECT_EQ(Entries().size(), c.backupAfter ? 2u : 1u) << c.what;
  }
}

TEST_F(ReplacingFileTest, AFailedCommitWithBackupLeavesThePreviousFileInPlace) {
  // The backup cannot be made: nothing is replaced.
  Put("p.prj", "previous");
  ReplacingFile file;
  ASSERT_TRUE(file.Open(PathOf("p.prj").c_str(), true));
  Write(file, "saved");
  EXPECT_FALSE(file.Commit(PathOf("missing/p.bak").c_str()));
  EXPECT_STRNE(file.SystemError(), "");
  EXPECT_EQ(Contents("p.prj"), "previous");
  EXPECT_EQ(Entries(), (std::set<std::string>{"p.prj"}));

  // The new file vanished before it could take the target's place: the previous file returns.
  ASSERT_TRUE(file.Open(PathOf("p.prj").c_str(), true));
  Write(file, "saved");
  ASSERT_TRUE(fs::remove(file.WritePath()));
  EXPECT_FALSE(file.Commit(PathOf("p.bak").c_str()));
  EXPECT_EQ(Contents("p.prj"), "previous");
  EXPECT_EQ(Entries(), (std::set<std::string>{"p.prj"}));
}

}  // namespace

namespace {

// In a sticky directory everybody may write, a link that another user made at the target is
// refused (the kernel's rule for such directories), and the file it points to stays; the
// user's own link there is followed. Run as root with the link made by nobody.
TEST_F(ReplacingFileTest, ALinkThatAnotherUserPutInASharedDirectoryIsRefused) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to make a link as another user";
  if (::access("/usr/bin/setpriv", X_OK) != 0) GTEST_SKIP() << "no setpriv";
  ASSERT_EQ(::chmod(dir_.c_str(), 0755), 0);
  fs::create_directory(PathOf("shared"));
  ASSERT_EQ(::chmod(PathOf("shared").c_str(), 01777), 0);
  Put("secret", "root's own");
  ASSERT_EQ(::chmod(PathOf("secret").c_str(), 0600), 0);
  const std::string command = "setpriv --reuid=65534 --regid=65534 --clear-groups ln -s " +
                              PathOf("secret") + " " + PathOf("shared/x.cli");
  ASSERT_EQ(std::system(command.c_str()), 0);
  struct stat link;
  ASSERT_EQ(::lstat(PathOf("shared/x.cli").c_str(), &link), 0);
  ASSERT_EQ(link.st_uid, 65534u);

  ReplacingFile file;
  EXPECT_FALSE(file.Open(PathOf("shared/x.cli").c_str(), true));
  EXPECT_STREQ(file.SystemError(), std::strerror(EACCES));
  EXPECT_EQ(Contents("secret"), "root's own");
  EXPECT_EQ(Entries("shared"), (std::set<std::string>{"x.cli"}));

  // The user's own link in the same directory is followed.
  fs::create_symlink(PathOf("secret"), PathOf("shared/own.cli"));
  ASSERT_TRUE(file.Open(PathOf("shared/own.cli").c_str(), true));
  Write(file, "new");
  ASSERT_TRUE(file.Commit());
  EXPECT_EQ(Contents("secret"), "new");
}

// A read-only target is refused, also for a user the system lets write it (root), and stays.
TEST_F(ReplacingFileTest, AReadOnlyTargetIsRefused) {
  Put("kept.stl", "old");
  ASSERT_EQ(::chmod(PathOf("kept.stl").c_str(), 0444), 0);
  ReplacingFile file;
  EXPECT_FALSE(file.Open(PathOf("kept.stl").c_str(), true));
  EXPECT_STREQ(file.SystemError(), std::strerror(EACCES));
  EXPECT_EQ(Contents("kept.stl"), "old");
  EXPECT_EQ(Entries(), (std::set<std::string>{"kept.stl"}));
}

// The new file is a registered temporary until it is committed or abandoned: a program ended
// by a signal removes it.
TEST_F(ReplacingFileTest, TheNewFileIsRegisteredUntilItIsInPlace) {
  ReplacingFile file;
  ASSERT_TRUE(file.Open(PathOf("a.stl").c_str(), true));
  const std::string written = file.WritePath();
  vx::platform::RemoveRegisteredTemporaries();
  EXPECT_FALSE(fs::exists(written));
  file.Abandon();
  ASSERT_TRUE(file.Open(PathOf("a.stl").c_str(), true));
  Write(file, "new");
  ASSERT_TRUE(file.Commit());
  vx::platform::RemoveRegisteredTemporaries();
  EXPECT_EQ(Contents("a.stl"), "new");
}

}  // namespace
