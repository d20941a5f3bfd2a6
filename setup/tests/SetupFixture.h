#pragma once
// A temporary directory with HOME and the XDG variables inside it, so that menu entries, links
// and the registry store of a test land there; helpers to build trees and to compare them.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "platform/MessageBoxService.h"
#include "setup/SetupMonitor.h"

namespace vx::setup::test {

namespace fs = std::filesystem;

inline void Put(const std::string& path, const std::string& contents, mode_t mode = 0644) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream(path, std::ios::binary | std::ios::trunc) << contents;
  chmod(path.c_str(), mode);
}

inline std::string Contents(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// Every entry below `root` (not following links): type, permission bits, size and contents of
// files, the target of links.
inline std::map<std::string, std::string> Snapshot(const std::string& root) {
  std::map<std::string, std::string> entries;
  if (!fs::exists(fs::symlink_status(root))) return entries;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator();
       ++it) {
    std::string path = it->path().string();
    struct stat info;
    lstat(path.c_str(), &info);
    std::string value = std::to_string(info.st_mode);
    if (S_ISLNK(info.st_mode)) value += " -> " + fs::read_symlink(path).string();
    else if (S_ISREG(info.st_mode)) value += " " + Contents(path);
    entries[path.substr(root.size())] = value;
  }
  return entries;
}

class SetupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "setup-XXXXXX").string();
    root_ = mkdtemp(pattern.data());
    home_ = root_ + "/home";
    fs::create_directories(home_);
    Save("HOME", home_);
    Save("XDG_DATA_HOME", home_ + "/.local/share");
    Save("XDG_CONFIG_HOME", home_ + "/.config");
    previousSink_ = SetMonitorSink(&monitor_);
    SetMonitorDebug(true);
    MONITOR_INIT(1, 2);
    boxes_ = std::make_unique<vx::platform::ScopedMessageBoxSink>(answers_);
  }
  void TearDown() override {
    boxes_.reset();
    MONITOR_CLEANUP();
    SetMonitorDebug(false);
    SetMonitorSink(previousSink_);
    for (auto& [name, value] : saved_) {
      if (value.first) setenv(name.c_str(), value.second.c_str(), 1);
      else unsetenv(name.c_str());
    }
    std::error_code ignored;
    fs::permissions(root_, fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(root_, ignored);
  }
  void Save(const std::string& name, const std::string& value) {
    const char* old = std::getenv(name.c_str());
    if (!saved_.count(name)) saved_[name] = {old != nullptr, old ? old : ""};
    setenv(name.c_str(), value.c_str(), 1);
  }
  // True when a monitor line contains `text`.
  bool Traced(const std::string& text) const {
    for (const std::string& line : monitor_.lines)
      if (line.find(text) != std::string::npos) return true;
    return false;
  }
  // The texts of the boxes shown so far, joined.
  std::string BoxTexts() const {
    std::string texts;
    for (const auto& box : answers_.Boxes()) texts += box.text + "\n";
    return texts;
  }

  std::string root_, home_;
  RecordingMonitorSink monitor_;
  vx::platform::ScriptMessageBoxSink answers_;

 private:
  MonitorSink* previousSink_ = nullptr;
  std::unique_ptr<vx::platform::ScopedMessageBoxSink> boxes_;
  std::map<std::string, std::pair<bool, std::string>> saved_;
};

}  // namespace vx::setup::test
