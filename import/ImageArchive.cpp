/*
 * Recognises image archives and lists their image members by walking from block to block.
 * NextBlock finds each following block from the octal size that ParseArchiveSize reads.
 * IsImageArchive stops at the first sign of an image, while ListArchiveMembers goes on to collect
 * every member block it reaches.
 */
#include "import/ImageArchive.h"

#include <cstring>

#include "import/ReaderInput.h"

namespace vx::import {
namespace {

constexpr const char* kDataFileText = "*** data_file :";
constexpr uint32_t kSizeField = 124;
constexpr uint32_t kSizeLength = 12;

// True when `text` occurs in the block's text (up to its first zero byte).
bool BlockContains(const uint8_t* block, const char* text) {
  // The block need not contain a zero byte, so the search is bounded by the block size.
  const size_t length = strnlen(reinterpret_cast<const char*>(block), kArchiveBlock);
  const size_t wanted = std::strlen(text);
  if (wanted > length) return false;
  for (size_t i = 0; i + wanted <= length; ++i) {
    if (std::memcmp(block + i, text, wanted) == 0) return true;
  }
  return false;
}

bool IsMemberBlock(const uint8_t* block) {
  return BlockContains(block, "IM.") || BlockContains(block, "VS.");
}

// The position after the member whose block starts at `position` (a size field without digits
// counts as 0) → false when its data would end past `length`.
bool NextBlock(const uint8_t* block, uint64_t position, uint64_t length, uint64_t& next) {
  uint64_t size = 0;
  if (!ParseArchiveSize(block + kSizeField, kSizeLength, size)) size = 0;
  const uint64_t dataStart = position + kArchiveBlock;
  // Subtracting after the first test avoids an overflowing sum. With length 2048, position 512 and
  // size 1024 the data starts at 1024 and ends exactly at 2048, which is allowed.
  if (size > length || dataStart > length - size) return false;
  next = dataStart + size;
  return true;
}

}  // namespace

bool ParseArchiveSize(const uint8_t* field, uint32_t count, uint64_t& size) {
  uint32_t i = 0;
  while (i < count && (field[i] == ' ' || field[i] == '\t')) ++i;
  uint64_t value = 0;
  bool digits = false;
  for (; i < count && field[i] >= '0' && field[i] <= '7'; ++i) {
    // The shift would lose the top three bits, so a value that uses them is refused. For "17" the
    // value goes from 1 to 15.
    if (value > (UINT64_MAX >> 3)) return false;
    value = value << 3 | uint64_t(field[i] - '0');
    digits = true;
  }
  if (digits) size = value;
  return digits;
}

bool IsImageArchive(MBinaryFile& file) {
  const int64_t length = SourceLength(file);
  uint8_t block[kArchiveBlock];
  if (length < int64_t(kArchiveBlock) || !ReadBytesAt(file, 0, block, kArchiveBlock)) {
    return false;
  }
  if (BlockContains(block, kDataFileText)) return true;
  uint64_t position = 0;
  for (;;) {
    if (IsMemberBlock(block)) return true;
    uint64_t next = 0;
    if (!NextBlock(block, position, uint64_t(length), next)) return false;
    position = next;
    // NextBlock never returns a position past the length, so this subtraction cannot wrap.
    if (uint64_t(length) - position < kArchiveBlock ||
        !ReadBytesAt(file, position, block, kArchiveBlock)) {
      return false;
    }
  }
}

bool ListArchiveMembers(MBinaryFile& file, std::vector<ArchiveMember>& members) {
  members.clear();
  const int64_t length = SourceLength(file);
  if (length < 0) return false;
  uint8_t block[kArchiveBlock];
  for (uint64_t position = 0; uint64_t(length) - position >= kArchiveBlock;) {
    if (!ReadBytesAt(file, position, block, kArchiveBlock)) break;
    const size_t textLength = std::strlen(kDataFileText);
    // Stricter than IsImageArchive: the text must open the block and be followed by a zero byte.
    if (std::memcmp(block, kDataFileText, textLength) == 0 && block[textLength] == 0) {
      members.push_back(ArchiveMember{0, true});
      break;
    }
    uint64_t next = 0;
    const bool ends = NextBlock(block, position, uint64_t(length), next);
    // A member whose data runs past the end of the file is left out.
    if (ends && IsMemberBlock(block)) members.push_back(ArchiveMember{position, false});
    // Members found before a broken one stay in the list.
    if (!ends) break;
    position = next;
  }
  return !members.empty();
}

}  // namespace vx::import
