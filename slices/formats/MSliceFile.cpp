/*
 * Holds the state and the finish step that the layer formats share. A factory picks the format
 * object, the open and close slots reset the recorded layer positions, and failures become a
 * stored reason plus false. While layers are written, MarkLayerStart notes where each begins.
 * Finishing adds one more position for the end of the last layer, then a callback fills a
 * replacement file with the header and the layers in reverse; file_ moves from the old data to the
 * new only after a successful commit.
 */
#include "slices/formats/MSliceFile.h"

#include <cstdarg>
#include <new>

#include "app/MProgress.h"
#include "foundation/MFileName.h"
#include "platform/ReplacingFile.h"
#include "slices/formats/MCliFile.h"
#include "slices/formats/MFsFile.h"
#include "slices/formats/MSlcFile.h"
#include "slices/formats/MSliceScanInfo.h"
#include "slices/formats/MSliFile.h"
#include "slices/formats/MSslFile.h"

std::unique_ptr<MSliceFile> MSliceFile::Create(uint16_t type) {
  switch (type) {
    case kCli:
      return std::unique_ptr<MSliceFile>(new (std::nothrow) MCliFile);
    case kSli:
      return std::unique_ptr<MSliceFile>(new (std::nothrow) MSliFile);
    case kSlc:
      return std::unique_ptr<MSliceFile>(new (std::nothrow) MSlcFile);
    case kSsl:
      return std::unique_ptr<MSliceFile>(new (std::nothrow) MSslFile);
    case kFs:
      return std::unique_ptr<MSliceFile>(new (std::nothrow) MFsFile);
    default:
      return nullptr;
  }
}

MSliceFile::MSliceFile(const char* formatName)
    : params_(MSliceParams::kPartKind), formatName_(formatName) {}

MSliceFile::~MSliceFile() = default;

bool MSliceFile::Close() {
  if (!file_.IsOpen()) return Fail("The %s file is not open", formatName_);
  return CloseFile(true);
}

bool MSliceFile::OpenRead(const MFileName& name) {
  // Name, flag and positions are reset before the open is tried, so a failed open has already
  // dropped the positions of the previous file.
  fileName_ = name;
  writing_ = 0;
  ClearLayerOffsets();
  if (!file_.OpenRead(name)) return Fail("Cannot open %s for reading", name.GetPath());
  return true;
}

bool MSliceFile::OpenWrite(const MFileName& name) {
  fileName_ = name;
  writing_ = 1;
  ClearLayerOffsets();
  // "wb" creates or empties the work file, so it holds exactly what is written into it.
  if (!file_.OpenWrite(name) || !file_.Reopen(MBinaryFile::ModeReadWrite)) {
    // Either call may have failed; after a good OpenWrite and a failed Reopen the file could still
    // be open, hence the close here.
    file_.Close();
    return Fail("Cannot open %s for writing", name.GetPath());
  }
  return true;
}

bool MSliceFile::CheckScan(uint16_t fileIndex) {
  if (!file_.IsReadable()) return Fail("The %s file is not open for reading", formatName_);
  if (fileIndex >= MSliceScanInfo::kSlots)
    return Fail("A scan has slots 0 to %u, not %u", MSliceScanInfo::kSlots - 1u, fileIndex);
  return true;
}

void MSliceFile::BeginScanStep(int32_t start) {
  ProgressBeginStep(double(start), double(file_.GetLength()), "Scanning file %s",
                    fileName_.GetPath());
}

bool MSliceFile::CloseFile(bool ok) {
  // Copied now because the message is built after file_ has been closed.
  const MString name("%s", file_.GetName() ? file_.GetName() : "");
  // The close is tried even when ok is already false; testing ok last keeps the reason of the
  // earlier failure from being overwritten.
  if (file_.IsOpen() && !file_.Close() && ok) ok = Fail("Cannot close %s", name.c_str());
  ClearLayerOffsets();
  writing_ = 0;
  return ok;
}

bool MSliceFile::Fail(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  error_.FormatV(format, arguments);
  va_end(arguments);
  return false;
}

bool MSliceFile::MarkLayerStart() {
  const int32_t position = file_.Tell();
  if (position < 0) return Fail("The position in the layer file cannot be told");
  // Grows by the count once past 20 entries, so a long run of layers costs linear time.
  const uint32_t count = offsets_.GetCount();
  if (!offsets_.Insert(position, 0, count < 20 ? 20 : count))
    return Fail("Out of memory for the layer positions");
  return true;
}

bool MSliceFile::CopyLayersReversed(MBinaryFile& target) {
  if (!file_.IsOpen()) return Fail("The layer file is not open");
  const uint32_t n = offsets_.GetCount();
  const int32_t* positions = offsets_.GetData();
  std::unique_ptr<char[]> block(new (std::nothrow) char[kCopyBlockSize]);
  if (block == nullptr) return Fail("Out of memory for copying the layers");
  // Each pass copies the bytes between two neighbouring positions, the last pair first. With four
  // positions i runs 3, 2, 1 and copies p2..p3, p1..p2, p0..p1, so the last position only marks an
  // end. With one position or none the body never runs and the result is true.
  for (uint32_t i = n; i-- > 1;) {
    const int32_t start = positions[i - 1];
    const int32_t end = positions[i];
    if (end < start) return Fail("The recorded layer positions do not ascend");
    if (!file_.Seek(start, 0)) return Fail("Cannot seek to the layer at byte %d", start);
    for (int32_t at = start; at < end;) {
      // A layer of 150000 bytes goes over in pieces of 65536, 65536 and 18928.
      const int32_t size = end - at < kCopyBlockSize ? end - at : kCopyBlockSize;
      if (file_.Read(block.get(), size, 1) != size)
        return Fail("The layer at byte %d cannot be read back", start);
      if (target.Write(block.get(), size, 1) != size)
        return Fail("The layers of %s cannot be written into the finished file", file_.GetName());
      at += size;
    }
  }
  return true;
}

bool MSliceFile::FinishWorkFile(FinishPosition position) {
  if (!file_.IsWritable() || file_.GetName() == nullptr)
    return Fail("The layer file is not open for writing");
  // Without this closing position CopyLayersReversed would have no end for the last layer and
  // would leave it out. It relies on file_ standing at the end of that layer.
  if (!MarkLayerStart()) return false;
  return ReplaceWorkFile(
      [this](MBinaryFile& target) {
        return WriteFinishedHeader(target) && CopyLayersReversed(target);
      },
      position);
}

bool MSliceFile::ReplaceWorkFileWith(void* context, bool (*write)(void*, MBinaryFile&),
                                     FinishPosition position) {
  if (!file_.IsWritable() || file_.GetName() == nullptr)
    return Fail("The layer file is not open for writing");
  // The callback may move file_ while reading layers back, so the position is kept for the failure
  // path.
  const int32_t workPosition = file_.Tell();
  // What was written must be in the work file before it is copied out of it.
  if (workPosition < 0 || !file_.Flush())
    return Fail("The layers cannot be written to %s", file_.GetName());
  const MString path("%s", file_.GetName());
  vx::platform::ReplacingFile finished;
  if (!finished.Open(path, true, 0666, vx::platform::ReplacingFile::SpecialTarget::kRefuse))
    return Fail("Cannot create the finished file for %s: %s", path.c_str(), finished.SystemError());
  bool written;
  {
    MBinaryFile target;
    target.Attach(finished.Stream());
    // Cleared so that an empty error_ below means the callback gave no reason of its own and the
    // general message is used.
    error_.Empty();
    written = write(context, target);
  }
  // Commit runs only after a complete write, and after target has gone out of scope.
  if (written && !finished.Commit()) {
    Fail("The finished file %s cannot be written: %s", path.c_str(), finished.SystemError());
    written = false;
  }
  if (!written) {
    if (error_.GetLength() == 0) Fail("The finished file for %s cannot be written", path.c_str());
    // The work file stays as it was, open where it stood.
    file_.Seek(workPosition, 0);
    return false;
  }
  // The work file's data now lies in the finished file, which took its name.
  file_.Close();
  if (position == FinishPosition::kClosed) return true;
  if (!file_.OpenReadWrite(MFileName(path)))
    return Fail("The finished file %s cannot be opened again", path.c_str());
  if (!(position == FinishPosition::kStart ? file_.Seek(0, 0) : file_.Seek(0, 2)))
    return Fail("Cannot seek in the finished file %s", path.c_str());
  return true;
}
