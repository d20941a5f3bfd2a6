// The simulated tape's image files (SIMH-style ".tap" dumps of real tapes): any bytes load as
// a tape or are refused with a reason, and a loaded tape saved again loads as the same objects.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "platform/ScsiSimulator.h"

namespace {

using vx::platform::ScsiSimulator;

void AddWord(std::string& bytes, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes.push_back(char(value >> (8 * i)));
}

void AddRecord(std::string& bytes, const std::string& data, uint32_t flags = 0) {
  AddWord(bytes, uint32_t(data.size()) | flags);
  bytes += data;
  if (data.size() & 1) bytes.push_back('\0');
  AddWord(bytes, uint32_t(data.size()) | flags);
}

bool SameObjects(const std::vector<ScsiSimulator::TapeObject>& a,
                 const std::vector<ScsiSimulator::TapeObject>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i].filemark != b[i].filemark || a[i].bad != b[i].bad || a[i].data != b[i].data)
      return false;
  }
  return true;
}

}  // namespace

VX_FUZZ_SEEDS(seeds) {
  std::string labelled;
  AddRecord(labelled, std::string(80, 'V'));
  AddWord(labelled, 0);  // filemark
  AddRecord(labelled, std::string(1023, 'x'));
  AddRecord(labelled, std::string(7, 'e'), 0x80000000u);  // a record that reads as bad
  AddWord(labelled, 0xFFFFFFFEu);                         // erase gap
  AddWord(labelled, 0);
  AddWord(labelled, 0xFFFFFFFFu);  // end of medium
  seeds.Add("records", labelled);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vx::fuzz::InputFile input(data, size, ".tap");
  if (!input.IsReady()) return 0;
  const vx::platform::ScsiAddress tape{0, 1, 0};
  ScsiSimulator loaded;
  std::string error;
  if (!loaded.AddTapeFiles(tape, {input.Path()}, false, 1, 0xFFFFFF, {}, error)) {
    if (error.empty()) std::abort();
    return 0;
  }
  const std::string saved = vx::fuzz::ScratchPath("saved.tap");
  if (!loaded.SaveTape(tape, 0, saved)) std::abort();
  ScsiSimulator again;
  const bool reloaded = again.AddTapeFiles(tape, {saved}, false, 1, 0xFFFFFF, {}, error);
  std::remove(saved.c_str());
  if (!reloaded ||
      !SameObjects(*loaded.GetTapePartition(tape, 0), *again.GetTapePartition(tape, 0)))
    std::abort();
  return 0;
}
