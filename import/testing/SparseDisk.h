#pragma once
// A disk medium under construction as blocks of 512 bytes: the medium writers put their records
// at sectors of the medium's own size, the blocks never written are blank. The disk goes to the
// simulator as a sparse disk, or becomes (u32 little-endian block, 512 bytes) pairs, the input
// of the disk media's fuzz targets.
#include <cstdint>
#include <map>
#include <string>

#include "import/testing/ByteBuilder.h"
#include "platform/ScsiSimulator.h"

namespace vx::import::testing {

class SparseDisk {
 public:
  static constexpr uint32_t kBlockBytes = 512;

  // `bytes` from the start of `sector` (sectors of `sectorSize` bytes); the bytes of a block
  // that they do not cover stay as they were.
  void Put(uint64_t sector, uint32_t sectorSize, const Bytes& bytes);

  // The written blocks, each kBlockBytes long.
  const std::map<uint64_t, Bytes>& Blocks() const { return blocks_; }
  // One past the last written block (0 for an empty disk).
  uint64_t End() const { return blocks_.empty() ? 0 : blocks_.rbegin()->first + 1; }
  // Adds a sparse disk of `blockCount` blocks of kBlockBytes to the simulator and writes the
  // blocks → false when the simulator refuses either.
  bool AddTo(vx::platform::ScsiSimulator& simulator, const vx::platform::ScsiAddress& address,
             vx::platform::ScsiSimulator::Kind kind, uint64_t blockCount) const;
  Bytes Pairs() const;
  // The disk as an image file of `blockCount` blocks of kBlockBytes (sparse where the file
  // system allows: only the written blocks are written) → false when a write fails.
  bool WriteFile(const std::string& path, uint64_t blockCount) const;

 private:
  std::map<uint64_t, Bytes> blocks_;
};

}  // namespace vx::import::testing
