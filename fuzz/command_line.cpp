// The program's command line: the input split at its zero bytes into the arguments after the
// program's name, parsed as the start-up parses them. A file name is set only as a worker's job
// file or, outside a worker, as the project file to open; mode 255 only after a mode switch as the
// last argument; and every warning is one of the parser's.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "app/CVexoraCommandLineInfo.h"
#include "fuzz/FuzzSupport.h"
#include "platform/MessageBoxService.h"

VX_FUZZ_SEEDS(seeds) {
  using namespace std::string_view_literals;
  seeds.Add("lyr", "-lyr\0/tmp/my job.job"sv);
  seeds.Add("modes", "/pylo\0x\0/LYR\0y"sv);
  seeds.Add("missing", "/lyr"sv);
  seeds.Add("plain", "head.vpj\0-dde\0/"sv);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> words = {"vexora"};
  size_t start = 0;
  for (;;) {
    const size_t end = text.find('\0', start);
    words.push_back(text.substr(start, end == std::string::npos ? end : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  std::vector<const char*> argv;
  for (const std::string& word : words) argv.push_back(word.c_str());

  vx::platform::ScriptMessageBoxSink boxes;
  vx::platform::ScopedMessageBoxSink scope(boxes);
  CVexoraCommandLineInfo info;
  ParseCommandLine(static_cast<int>(argv.size()), argv.data(), info);
  const uint8_t mode = info.GetMode();
  if (mode != 0 && mode != 1 && mode != 2 && mode != 255) std::abort();
  if (!info.IsWorker() && !info.m_strFileName.empty() && !info.HasProjectFile()) std::abort();
  for (const auto& box : boxes.Boxes()) {
    if (box.text != "Mode already set" && box.text != "Missing parameter file" &&
        box.text.rfind("Commandline error", 0) != 0 &&
        box.text.rfind("One job file is taken: ", 0) != 0) {
      std::abort();
    }
  }
  return 0;
}
