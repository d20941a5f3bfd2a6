// The name the old-project import takes from the first line of "lyrdat.inf": the input is that
// file, beside the opened "old.vxr" and a "zed.vxr" that the line "Zed" (no line end) names. The
// chosen parameter file must lie in the same directory, end in ".vxr", exist and have a plain
// name of at most 8 lower-case letters, digits and '_'; the name of the input's first bytes read
// as a line must be of that alphabet too. Seeds: patient names as the older generation wrote
// them, and the lines the import falls back on.
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "foundation/MFileName.h"
#include "fuzz/FuzzSupport.h"
#include "project/MDocument.h"

namespace {

const std::string& SetDirectory() {
  static const std::string directory = [] {
    const std::string path = vx::fuzz::ScratchPath("oldprojectname") + "/";
    mkdir(path.c_str(), 0700);
    for (const char* name : {"old.vxr", "zed.vxr"})
      if (std::FILE* file = std::fopen((path + name).c_str(), "w")) std::fclose(file);
    return path;
  }();
  return directory;
}

bool IsPlainName(const char* name, size_t limit) {
  const size_t length = std::strlen(name);
  if (length > limit) return false;
  for (size_t i = 0; i < length; ++i) {
    const char c = name[i];
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) return false;
  }
  return true;
}

}  // namespace

VX_FUZZ_SEEDS(seeds) {
  seeds.Add("patient", "Doe^John\n");
  seeds.Add("point", "Patient.01\n");
  seeds.Add("separators", "A B/C-12\r\n");
  seeds.Add("named", "Zed");
  seeds.Add("hidden", ".vxr\n");
  seeds.Add("empty", "");
  seeds.Add("long", std::string(120, 'z') + "\n");
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vx::fuzz::SilenceMessageBoxes();
  const std::string& directory = SetDirectory();
  const std::string infoPath = directory + "lyrdat.inf";
  std::FILE* file = std::fopen(infoPath.c_str(), "wb");
  if (file == nullptr) return 0;
  const bool written = size == 0 || std::fwrite(data, 1, size, file) == size;
  std::fclose(file);
  if (!written) return 0;

  const std::string line(reinterpret_cast<const char*>(data), size < 79 ? size : 79);
  if (!IsPlainName(OldProjectName(line.c_str()).c_str(), 8)) std::abort();

  const MFileName opened((directory + "old.vxr").c_str());
  MFileName parameters, info;
  if (!OldProjectParameterFile(opened, parameters, info)) std::abort();
  if (std::strcmp(info.GetPath(), infoPath.c_str()) != 0) std::abort();
  if (std::strcmp(parameters.GetDirectoryPath(true), opened.GetDirectoryPath(true)) != 0)
    std::abort();
  if (std::strcmp(parameters.GetExtension(), ".vxr") != 0) std::abort();
  const char* name = parameters.GetName();
  if (name[0] == '\0' || !IsPlainName(name, 8) || !parameters.Exists()) std::abort();
  return 0;
}
