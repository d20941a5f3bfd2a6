#pragma once
// A GE YMS optical disk as sectors of 256 bytes: the label, the directory sector with its
// chains of directory records, the study list "WR.STUDY.VR", one image file
// "IMG.<name>0.RA" per study and one data file "PIX.DATA<nnnn>.PX" per study holding the pixels
// of its images. The records and pixels come from the GE study reader's test writer, so that
// the joined study record, image record and pixels of an image are a study file that reader
// reads.
#include <cstdint>
#include <string>
#include <vector>

#include "import/testing/ByteBuilder.h"
#include "import/testing/ReaderFileWriters.h"
#include "import/testing/SparseDisk.h"

namespace vx::import::testing {

struct YmsImage {
  GeStudyFile file;  // its table position, pixel size and pixels; study texts come from the study
  std::string kind = "CT";
};

struct YmsStudy {
  std::string name = "HEAD";  // the study name, also the patient name the reader gives
  std::vector<YmsImage> images;
};

// Where the writer put things, in sectors of 256 bytes.
struct YmsLayout {
  uint32_t directorySector = 0;
  uint32_t studyList = 0;                  // its first sector (two per study)
  std::vector<uint32_t> imageFiles;        // per study (four sectors per image)
  std::vector<uint32_t> dataFiles;         // per study
  std::vector<uint32_t> directoryRecords;  // in the order of the chains
};

struct YmsDisk {
  static constexpr uint32_t kSectorBytes = 256;
  std::vector<YmsStudy> studies;
  // File entries per directory record (at most nine); more files chain further records.
  uint32_t filesPerRecord = 9;

  SparseDisk Disk(YmsLayout* layout = nullptr) const;
  // The blocks after the last written one that the disk still has.
  static constexpr uint64_t kSpareBlocks = 16;
  static uint64_t BlockCount(const SparseDisk& disk) { return disk.End() + kSpareBlocks; }
  // Adds `disk` to the simulator as a sparse optical memory disk of 512-byte blocks.
  static bool AddTo(const SparseDisk& disk, vx::platform::ScsiSimulator& simulator,
                    const vx::platform::ScsiAddress& address);
  bool AddTo(vx::platform::ScsiSimulator& simulator,
             const vx::platform::ScsiAddress& address) const {
    return AddTo(Disk(), simulator, address);
  }
};

}  // namespace vx::import::testing
