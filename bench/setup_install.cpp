// A 10,000-file installation (100 directories of 100 files of 4 KB, copied by one directory
// command, with the uninstall log written entry by entry, the file system synced once at the
// end) beside `cp -a` of the same tree in the same run, and beside `cp -a` followed by
// `sync -f` of the copy (what the install does at its end). Prints the best of three runs of
// each and the ratios.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "setup/InstallWizard.h"
#include "setup/UninstallLog.h"

namespace {

namespace fs = std::filesystem;

double Seconds(const std::chrono::steady_clock::time_point& start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main() {
  std::string pattern = (fs::temp_directory_path() / "bench-setup-XXXXXX").string();
  const std::string root = mkdtemp(pattern.data());
  const std::string source = root + "/source", home = root + "/home";
  setenv("HOME", home.c_str(), 1);
  setenv("XDG_DATA_HOME", (home + "/.local/share").c_str(), 1);
  setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
  const std::string block(4096, 'x');
  for (int d = 0; d < 100; ++d) {
    const std::string dir = source + "/tree/d" + std::to_string(d);
    fs::create_directories(dir);
    for (int f = 0; f < 100; ++f) std::ofstream(dir + "/f" + std::to_string(f)) << block;
  }
  double best[3] = {1e9, 1e9, 1e9};
  for (int run = 0; run < 3; ++run) {
    const std::string main = home + "/prefix" + std::to_string(run);
    std::ofstream(source + "/Install.ini", std::ios::trunc)
        << "[General]\nName=Bench\nStep1=MainDir,,1\nStep2=Copy,,\n[MainDir]\nDefault=" << main
        << "\nDir1=tree\n";
    auto start = std::chrono::steady_clock::now();
    {
      vx::setup::CInstallWizard wizard;
      wizard.Context().sourceDir = source;
      wizard.Context().scriptPath = source + "/Install.ini";
      if (!wizard.Init() || !wizard.Next() || !wizard.Installed()) {
        std::fprintf(stderr, "the install failed\n");
        return 1;
      }
    }
    best[0] = std::min(best[0], Seconds(start));
    vx::setup::UninstallLogContents log;
    if (!vx::setup::ReadUninstallLog(main + "/UnInstall.ini", log) || log.files.size() != 10000) {
      std::fprintf(stderr, "the log holds %zu files\n", log.files.size());
      return 1;
    }
    for (int synced = 0; synced < 2; ++synced) {
      const std::string target = root + "/copy" + std::to_string(run) + "-" +
                                 std::to_string(synced);
      std::string copy = "cp -a '" + source + "/tree' '" + target + "'";
      if (synced) copy += " && sync -f '" + target + "'";
      start = std::chrono::steady_clock::now();
      if (std::system(copy.c_str()) != 0) return 1;
      best[1 + synced] = std::min(best[1 + synced], Seconds(start));
    }
  }
  std::printf("install of 10000 files: %.3f s, cp -a: %.3f s, ratio %.2f; "
              "cp -a and sync -f: %.3f s, ratio %.2f\n",
              best[0], best[1], best[0] / best[1], best[2], best[0] / best[2]);
  fs::remove_all(root);
  return 0;
}
