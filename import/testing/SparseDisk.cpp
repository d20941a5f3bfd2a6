/*
 * Keeps a disk as a map from block number to 512 bytes, so that only touched blocks take memory.
 * Put fills the map from byte positions, whatever sector size the caller counts in. The other
 * methods walk the map in ascending block order to feed a simulator, a stream of numbered blocks
 * or an image file.
 */
#include "import/testing/SparseDisk.h"

#include <algorithm>
#include <cstring>
#include <fstream>

namespace vx::import::testing {

void SparseDisk::Put(uint64_t sector, uint32_t sectorSize, const Bytes& bytes) {
  uint64_t position = sector * sectorSize;
  size_t at = 0;
  while (at < bytes.size()) {
    // The lookup creates the block on first touch and the assign blanks it, so a partial write has
    // zeros around it. With sectors of 256 bytes, sector 9 starts at byte 2304, which is block 4,
    // offset 256.
    Bytes& block = blocks_[position / kBlockBytes];
    if (block.empty()) block.assign(kBlockBytes, 0);
    const size_t offset = size_t(position % kBlockBytes);
    const size_t n = std::min(bytes.size() - at, kBlockBytes - offset);
    std::memcpy(block.data() + offset, bytes.data() + at, n);
    at += n;
    position += n;
  }
}

bool SparseDisk::AddTo(vx::platform::ScsiSimulator& simulator,
                       const vx::platform::ScsiAddress& address,
                       vx::platform::ScsiSimulator::Kind kind, uint64_t blockCount) const {
  if (!simulator.AddSparseDisk(address, kind, kBlockBytes, blockCount)) return false;
  for (const auto& [block, bytes] : blocks_) {
    if (!simulator.WriteBlocks(address, block, bytes.data(), bytes.size())) return false;
  }
  return true;
}

Bytes SparseDisk::Pairs() const {
  ByteBuilder b;
  size_t at = 0;
  for (const auto& [block, bytes] : blocks_) {
    b.U32LE(at, uint32_t(block));
    b.Raw(at + 4, bytes);
    at += 4 + kBlockBytes;
  }
  return b.Data();
}

bool SparseDisk::WriteFile(const std::string& path, uint64_t blockCount) const {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  for (const auto& [block, bytes] : blocks_) {
    // The map is sorted, so every later block lies beyond the end too.
    if (block >= blockCount) break;
    out.seekp(std::streamoff(block * kBlockBytes));
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }
  // One byte at the very end gives the file its full length. When the last block was written the
  // length is already right, and the byte would overwrite data.
  if (End() < blockCount) {  // the file reaches its last block
    out.seekp(std::streamoff(blockCount * kBlockBytes - 1));
    out.put('\0');
  }
  out.close();
  return !out.fail();
}

}  // namespace vx::import::testing
