#include "platform/TemporaryFiles.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>
#include <atomic>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>
#include <thread>

namespace {

namespace fs = std::filesystem;
using vx::platform::RemoveTemporariesBeforeEnd;
using vx::platform::TemporaryCreation;
using vx::platform::TemporaryRegistration;

class TemporaryFilesTest : public ::testing::Test {
 protected:
  // The child of a death test must see this fixture's folder, so it is forked, not started anew.
  void SetUp() override {
    style_ = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "fast");
    std::string pattern = (fs::temp_directory_path() / "temporaries-XXXXXX").string();
    dir_ = ::mkdtemp(pattern.data());
    path_ = (fs::path(dir_) / "~vx1.tmp").string();
  }
  void TearDown() override {
    fs::remove_all(dir_);
    GTEST_FLAG_SET(death_test_style, style_);
  }

  void Create() const { ::close(::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600)); }

  std::string style_;
  std::string dir_;
  std::string path_;
};

extern "C" void EndOnSignal(int) {
  RemoveTemporariesBeforeEnd();
  ::_exit(4);
}

// A signal between the creation of a file and its registration waits for the registration, and
// the file goes with the program.
TEST_F(TemporaryFilesTest, ASignalBetweenCreationAndRegistrationRemovesTheFile) {
  EXPECT_EXIT(
      {
        std::signal(SIGTERM, EndOnSignal);
        TemporaryRegistration registration;
        ASSERT_FALSE(fs::exists(path_));
        {
          TemporaryCreation creation;
          Create();
          std::raise(SIGTERM);
          registration.Set(path_.c_str());
        }
        ::_exit(0);
      },
      testing::ExitedWithCode(4), "");
  EXPECT_FALSE(fs::exists(path_));
}

// A handler running on another thread waits for a creation under way.
TEST_F(TemporaryFilesTest, TheEndWaitsForACreationOnAnotherThread) {
  EXPECT_EXIT(
      {
        std::atomic<bool> created{false};
        TemporaryRegistration registration;
        std::thread creator([&] {
          TemporaryCreation creation;
          Create();
          created = true;
          std::this_thread::sleep_for(std::chrono::milliseconds(100));
          registration.Set(path_.c_str());
        });
        while (!created) std::this_thread::yield();
        RemoveTemporariesBeforeEnd();
        ::_exit(0);
      },
      testing::ExitedWithCode(0), "");
  EXPECT_FALSE(fs::exists(path_));
}

// Outside a creation the thread's signal mask is what it was.
TEST_F(TemporaryFilesTest, TheSignalMaskComesBackAfterACreation) {
  sigset_t before;
  sigset_t during;
  sigset_t after;
  ::pthread_sigmask(SIG_BLOCK, nullptr, &before);
  {
    TemporaryCreation creation;
    ::pthread_sigmask(SIG_BLOCK, nullptr, &during);
  }
  ::pthread_sigmask(SIG_BLOCK, nullptr, &after);
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
    EXPECT_EQ(::sigismember(&during, signal), 1) << signal;
    EXPECT_EQ(::sigismember(&after, signal), ::sigismember(&before, signal)) << signal;
  }
}

}  // namespace
