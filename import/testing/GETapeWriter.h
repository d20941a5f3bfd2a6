#pragma once
// A GE tape as the simulator's tape partitions: the medium text, the exam, series and image
// index files and one tape file per image, each ended by a filemark, on a labelled tape (one
// partition: label file, index, images seven filemarks after the start) or an unlabelled one
// (images in partition 0, the index in partition 1). Files are cut into records of at most
// 8192 bytes. Image numbers with no image get a small filler file, so that image n is always
// the tape file n filemarks after the images' position.
#include <cstdint>
#include <string>
#include <vector>

#include "import/testing/ByteBuilder.h"
#include "platform/ScsiSimulator.h"

namespace vx::import::testing {

struct GETapeImage {
  int16_t number = 0;
  Bytes data;  // the image's tape file (a GE DAT image)
};

struct GETapeSeries {
  uint16_t number = 1;
  std::vector<GETapeImage> images;  // in the order of the index chain
};

struct GETapeExam {
  std::string text = "EXAM 4711";
  std::string modality = "CT";
  std::vector<GETapeSeries> series;
};

struct GETape {
  using Partition = std::vector<vx::platform::ScsiSimulator::TapeObject>;
  static constexpr uint32_t kRecordBytes = 8192;

  bool labelled = false;
  std::string mediumText = "Advantage";
  // The length of the label and medium-text blocks.
  uint32_t textBlockBytes = 512;
  // Index and image files padded with zeros to whole records, for a drive that gives no data
  // for a read longer than its record.
  bool wholeRecords = false;
  std::vector<GETapeExam> exams;

  // The exam, series and image index files of `exams` (records in exam order, linked in
  // chains, the last link -1).
  std::vector<Bytes> IndexFiles() const;
  // The tape with the given index files (IndexFiles() unless a test alters them).
  std::vector<Partition> Partitions(const std::vector<Bytes>& indexFiles) const;
  std::vector<Partition> Partitions() const { return Partitions(IndexFiles()); }
  // A read-only tape drive with these partitions.
  bool AddTo(vx::platform::ScsiSimulator& simulator, const vx::platform::ScsiAddress& address,
             const std::vector<Partition>& partitions) const;
  bool AddTo(vx::platform::ScsiSimulator& simulator,
             const vx::platform::ScsiAddress& address) const {
    return AddTo(simulator, address, Partitions());
  }

  // A file's bytes as records of at most kRecordBytes (padded to whole ones with `whole`), then
  // a filemark.
  static void AppendFile(Partition& partition, const Bytes& file, bool whole = false);
};

}  // namespace vx::import::testing
