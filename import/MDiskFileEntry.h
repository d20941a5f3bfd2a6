#pragma once
// MDiskFileEntry: an image file on disk in the import tree (or, after splitting, a file that
// holds several images, shown as a directory of one entry per image).
//
// DetectImageFileType tries every vendor reader in a fixed order on the file and keeps the one
// that accepts it, with the file's header fields read into the entry's header. Only regular
// files are opened: a FIFO or a device node gets code 0 without blocking. The file is closed
// again when detection returns; Convert opens it anew.
//
// Splits make only the images the file really holds, each a checked child labelled
// "<ID> (<position>)".
#include <cstdint>

#include "foundation/MBinaryFile.h"
#include "import/MMediumEntry.h"

class MReaderImg;
class MReaderMultiImage;

class MDiskFileEntry final : public MMediumFileEntry {
 public:
  // File-type codes of DetectImageFileType.
  enum FileType : int32_t {
    kUnknown = 0,
    kPhilips = 1,
    kGEStudy = 2,
    kGEStudyPrefixed = 3,
    kGEAdvantage = 4,
    kGEDat = 5,
    kElite2400 = 6,
    k9800 = 7,
    kSiemens = 8,
    kTextHeader = 9,
    kImgSlices = 10,
    kGeneric = 11,
    kImageArchive = 12,
  };

  // The file's full path becomes the source name.
  explicit MDiskFileEntry(const char* path);
  MDiskFileEntry(const MDiskFileEntry& other) = default;

  std::unique_ptr<MTreeNode> Clone() const override;

  // The code of the first reader that accepts the file (see the enum); 10 and 12 turn the entry
  // into a directory of the split images. 0: no reader, or the file is not a regular file or
  // cannot be opened.
  int32_t DetectImageFileType();
  // The manual conversion: opens the file with `reader` attached (taking it) → false, without a
  // reader, when the file cannot be opened. A multi-image reader splits the file into its
  // images (the entry becomes a directory when there are two or more); any other reader reads
  // the header.
  bool OpenWithReader(std::unique_ptr<MImageReader> reader);
  // label = "<ID> (<SLICE_POS, %+04.2f>)".
  void UpdateLabel();

  // True for a disk file.
  bool Identify() override;
  // Converts the checked image into "<target>/<outputName>" → converted once it is written;
  // failed with the reason, nothing written, when the entry is not checked, has no reader, its
  // file cannot be opened, its reader cannot convert the image or the write fails.
  MConvertResult Convert(const char* targetDirectory) override;

  // The splits, on the open file.
  bool SplitImgSlices(MBinaryFile& file, MReaderImg& accepted);
  bool SplitMultiImage(MBinaryFile& file, MReaderMultiImage& first);
  bool SplitArchive(MBinaryFile& file);

 private:
  // Opens the source name for reading when it is a regular file.
  bool OpenSource(MBinaryFile& file) const;
  // Becomes a directory of its split images.
  void BecomeDirectory();
  // Adds a checked child with `reader` (bound to the open file), which reads the child's header
  // → the child, or null (nothing added) when the header cannot be read.
  MDiskFileEntry* AddSplit(std::unique_ptr<MImageReader> reader);
};
