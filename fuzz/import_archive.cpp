// The image archive splitter: the archive test and the member walk on a memory file, and the
// split of a disk file into keyword images with their headers read.
#include <vector>

#include "foundation/MFileName.h"
#include "fuzz/FuzzSupport.h"
#include "fuzz/ImportReaders.h"
#include "import/ImageArchive.h"
#include "import/MDiskFileEntry.h"
#include "import/testing/ReaderFileWriters.h"

using namespace vx::import::testing;

VX_FUZZ_SEEDS(seeds) {
  KeywordFile keyword;
  keyword.pixels = Pixels::Pattern(8, 8);
  const Bytes image = keyword.Write();
  Bytes archive;
  for (int i = 0; i < 3; ++i) {
    Bytes block(512, 0);
    std::snprintf(reinterpret_cast<char*>(block.data()), 100, "%s.%04d", i == 1 ? "VS" : "IM", i);
    std::snprintf(reinterpret_cast<char*>(block.data()) + 124, 12, "%011o", unsigned(image.size()));
    archive.insert(archive.end(), block.begin(), block.end());
    archive.insert(archive.end(), image.begin(), image.end());
  }
  seeds.Add("members", vx::fuzz::AsText(archive));
  Bytes whole(512, 0);
  const char text[] = "*** data_file :";
  std::copy(text, text + sizeof text, whole.begin());
  whole.insert(whole.end(), image.begin(), image.end());
  seeds.Add("whole", vx::fuzz::AsText(whole));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool silenced = (vx::fuzz::SilenceStandardOutput(), true);
  (void)silenced;
  {
    vx::fuzz::InputMemory input(data, size);
    vx::import::IsImageArchive(input.file);
    std::vector<vx::import::ArchiveMember> members;
    if (vx::import::ListArchiveMembers(input.file, members)) {
      uint64_t previous = 0;
      for (size_t i = 0; i < members.size(); ++i) {
        // A "*** data_file :" block ends the walk with the whole file as one more member.
        if (members[i].wholeFile) {
          if (i + 1 != members.size()) __builtin_trap();
          continue;
        }
        const uint64_t at = members[i].blockPosition;
        // Strictly forward, whole blocks inside the input.
        if ((i > 0 && at <= previous) || at + vx::import::kArchiveBlock > size) __builtin_trap();
        previous = at;
      }
    }
  }
  vx::fuzz::InputFile input(data, size);
  if (!input.IsReady()) return 0;
  MDiskFileEntry entry(input.Path().c_str());
  MBinaryFile file;
  if (!file.OpenRead(MFileName(input.Path().c_str()))) return 0;
  if (entry.SplitArchive(file) && entry.GetChildCount() == 0) __builtin_trap();
  return 0;
}
