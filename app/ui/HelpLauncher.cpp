/*
 * Shows a help page in the desktop's own viewer. OpenHelpPage joins page and anchor into one name;
 * ShowHtmlPage splits it again, finds the file, and hands a file URI to xdg-open through
 * StartDetached. A starter set with SetProgramStarter takes the place of the real process start.
 */
#include "app/ui/HelpLauncher.h"

#include <wx/utils.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "platform/MessageBoxService.h"

namespace vx::app {
namespace {

namespace fs = std::filesystem;

ProgramStarter& Starter() {
  static ProgramStarter starter;
  return starter;
}

bool StartDetached(const std::vector<std::string>& arguments) {
  if (Starter()) return Starter()(arguments);
  std::vector<const char*> argv;
  for (const std::string& argument : arguments) argv.push_back(argument.c_str());
  // The list must end with null, and its pointers borrow from arguments, which outlives the call.
  // A positive result is a process id: it tells that the program started, not that the page was
  // shown.
  argv.push_back(nullptr);
  // wxWidgets starts the process from the vector and reaps it when it ends.
  return wxExecute(argv.data(), wxEXEC_ASYNC) > 0;
}

std::string ProgramFolder() {
  std::error_code error;
  const fs::path program = fs::read_symlink("/proc/self/exe", error);
  // On an error the folder is empty, and ShowHtmlPage then builds a path relative to the working
  // directory.
  return error ? std::string() : program.parent_path().string();
}

// A file URI of the path: bytes outside the unreserved set and "/" are percent-encoded.
std::string FileUri(const std::string& path, const std::string& anchor) {
  static const char* const kHex = "0123456789ABCDEF";
  std::string uri = "file://";
  for (unsigned char c : path) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
        c == '.' || c == '_' || c == '~' || c == '/') {
      uri += char(c);
    } else {
      uri += '%';
      uri += kHex[c >> 4];
      uri += kHex[c & 15];
    }
  }
  if (!anchor.empty()) uri += "#" + anchor;
  return uri;
}

}  // namespace

ProgramStarter SetProgramStarter(ProgramStarter starter) {
  // The previous starter is returned so that a caller can put it back later.
  ProgramStarter previous = std::move(Starter());
  Starter() = std::move(starter);
  return previous;
}

}  // namespace vx::app

BOOL OpenHelpPage(const char* page, const char* anchor) {
  if (page == nullptr) return FALSE;
  std::string name = page;
  if (anchor != nullptr) name += std::string("#") + anchor;
  return ShowHtmlPage(name.c_str(), 1);
}

BOOL ShowHtmlPage(const char* name, int location) {
  if (name == nullptr || *name == '\0') return FALSE;
  std::string file = name, anchor;
  // The anchor is cut off before the path is built, because the file check must see the bare file
  // name: "general.htm#top" looks for "general.htm".
  const size_t hash = file.find('#');
  if (hash != std::string::npos) {
    anchor = file.substr(hash + 1);
    file.resize(hash);
  }
  const std::string folder = vx::app::ProgramFolder();
  std::filesystem::path path;
  if (location == 0) {
    path = std::filesystem::path(folder) / file;
  } else if (location == 1) {
    path = std::filesystem::path(folder) / "help" / "pages" / file;
  } else {
    path = file;
  }
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) {
    const std::string message = "The help page " + path.string() + " cannot be found.";
    vx::platform::ShowMessageBox(message.c_str(), MB_OK | MB_ICONINFORMATION);
    return FALSE;
  }
  // A file URI needs a full path, and the path may still be relative here.
  const std::string absolute = std::filesystem::absolute(path, error).string();
  return vx::app::StartDetached({"xdg-open", vx::app::FileUri(absolute, anchor)}) ? TRUE : FALSE;
}
