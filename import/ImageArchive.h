#pragma once
// Image archives: files of 512-byte member blocks laid out as tar headers, each followed by one
// keyword-header image (its size as octal text at byte 124 of the block), or one block that
// holds exactly "*** data_file :" in front of a single image covering the whole file.
//
// The walks move strictly forward (at least one block per step) and stop at the end of the
// file; a size is read from at most the 12 bytes of its field into 64 bits, and a member whose
// data would end past the end of the file ends the walk.
#include <cstdint>
#include <vector>

class MBinaryFile;

namespace vx::import {

constexpr uint32_t kArchiveBlock = 512;

// The octal number of a size field (leading blanks skipped, digits 0-7 up to the first other
// byte, at most `count` bytes) → false when no digit is there.
bool ParseArchiveSize(const uint8_t* field, uint32_t count, uint64_t& size);

// True when the first block holds the text "*** data_file :", or some member block reached by
// the walk holds "IM." or "VS." (texts up to the block's first zero byte).
bool IsImageArchive(MBinaryFile& file);

struct ArchiveMember {
  uint64_t blockPosition = 0;  // where the member's block starts
  bool wholeFile = false;      // the single image of a "*** data_file :" file
};
// The image members of the archive in file order → false when there is none.
bool ListArchiveMembers(MBinaryFile& file, std::vector<ArchiveMember>& members);

}  // namespace vx::import
