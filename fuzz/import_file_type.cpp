// The file-type detection of disk files: every reader in turn on one file, with the splits of
// ".img" volumes and image archives; the entries made are walked.
#include <string>

#include "fuzz/FuzzSupport.h"
#include "fuzz/ImportReaders.h"
#include "import/MDiskFileEntry.h"
#include "import/testing/ReaderFileWriters.h"

using namespace vx::import::testing;

VX_FUZZ_SEEDS(seeds) {
  const Pixels pixels = Pixels::Pattern(8, 8);
  PhilipsFile philips;
  philips.pixels = pixels;
  seeds.Add("philips", vx::fuzz::AsText(philips.Write()));
  GeStudyFile study;
  study.pixels = pixels;
  study.prefix = 256;
  seeds.Add("ge_study", vx::fuzz::AsText(study.Write()));
  GeImageFile ge;
  ge.pixels = pixels;
  seeds.Add("ge_advantage", vx::fuzz::AsText(ge.Write()));
  ge.layout = GeImageFile::kDat;
  seeds.Add("ge_dat", vx::fuzz::AsText(ge.Write()));
  Elite2400File elite;
  elite.pixels = pixels;
  seeds.Add("elite", vx::fuzz::AsText(elite.Write()));
  File9800 file9800;
  file9800.pixels = pixels;
  seeds.Add("9800", vx::fuzz::AsText(file9800.Write()));
  SiemensFile siemens;
  siemens.pixels = pixels;
  seeds.Add("siemens", vx::fuzz::AsText(siemens.Write()));
  seeds.Add("generic", vx::fuzz::AsText(TagDirectoryFile::Standard(pixels).Write()));
  KeywordFile keyword;
  keyword.pixels = pixels;
  keyword.memberBlock = true;
  Bytes member = keyword.Write();
  member[0] = 'I';
  member[1] = 'M';
  member[2] = '.';
  seeds.Add("archive", vx::fuzz::AsText(member));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool silenced = (vx::fuzz::SilenceStandardOutput(), true);
  (void)silenced;
  vx::fuzz::InputFile input(data, size, ".hdr");
  if (!input.IsReady()) return 0;
  MDiskFileEntry entry(input.Path().c_str());
  const int32_t code = entry.DetectImageFileType();
  if (code < 0 || code > MDiskFileEntry::kImageArchive) __builtin_trap();
  size_t characters = entry.label.GetLength();
  for (size_t i = 0; i < entry.GetChildCount(); ++i) {
    auto* child = static_cast<MDiskFileEntry*>(entry.GetChild(i));
    if (child->reader == nullptr || child->checked != 1) __builtin_trap();
    characters += std::string(child->label.c_str()).size();
  }
  return characters == size_t(-1) ? 1 : 0;
}
