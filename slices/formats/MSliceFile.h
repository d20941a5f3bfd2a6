#pragma once
// MSliceFile: the one interface through which the layer-file formats (CLI, SLI, SLC, SSL, F&S)
// are written and read, and the factory that makes one object per format by its type code.
//
// Writing: Create → SetParameters → OpenWrite → WriteHeader → WriteLayer per layer in the order
// the layers are produced → Finish → WriteEnd → Close → delete. The file opened for writing is
// the work file: it holds the layers in production order. Finish builds the finished file (the
// format's header, then the layers in the order the format wants, reversed) under the work
// file's own name through a replacing file, so one rename commits it; until then, and whenever
// Finish fails, the work file stays byte for byte as written.
//
// Reading: Create → OpenRead → Scan (every layer's height, file position and box into a height
// list) → GetParameters (carrying the file's resolution) → for each wanted layer: seek File()
// to the recorded position and ReadLayer → Close → delete.
//
// Failures are results: false, with the reason in GetError(). A slot called on a closed object
// returns false. Scans also show their warning boxes, as their formats say.
#include <cstdint>
#include <memory>

#include "foundation/MArray.h"
#include "foundation/MBinaryFile.h"
#include "foundation/MFileName.h"
#include "foundation/MString.h"
#include "slices/MSliceBox.h"
#include "slices/MSliceParams.h"

class MSortedList;
struct MSliceLayer;

class MSliceFile {
 public:
  // The type codes of the formats.
  enum TypeCode : uint16_t {
    kCli = 0,
    kSli = 3,
    kSlc = 4,
    kSsl = 5,
    kFs = 6,
  };
  // Bytes the reversed copy moves at a time.
  static constexpr int32_t kCopyBlockSize = 65536;

  // A new object of the format `type`; null for a code without a format (1, 2, above 6) and
  // when memory ran out.
  static std::unique_ptr<MSliceFile> Create(uint16_t type);

  // A closed file, an empty layer-offset list, part parameters ('p'), scale 10000.
  // `formatName` ("CLI", "F&S", ...) names the format in the messages of failures.
  explicit MSliceFile(const char* formatName);
  // Closes the binary file (without the format's Close).
  virtual ~MSliceFile();
  MSliceFile(const MSliceFile&) = delete;
  MSliceFile& operator=(const MSliceFile&) = delete;

  // Appends the binary file's current position to the layer-offset list → false when the
  // position cannot be told or memory ran out.
  virtual bool MarkLayerStart();
  // Copies the recorded layers into `target` (at its position) in reverse order: with
  // positions p0 < p1 < ... < p(n-1), the bytes p(n-2)..p(n-1) first and p0..p1 last; nothing
  // before p0. → false on a short read, a failed write or positions that do not ascend.
  virtual bool CopyLayersReversed(MBinaryFile& target);

  // Opens the file for reading → true when it opened. What every format does (a format that
  // keeps more state resets it, then calls this): remembers the name, forgets the recorded
  // layer positions and clears the writing flag.
  virtual bool OpenRead(const MFileName& name);
  // Opens the work file for reading and writing, created or emptied → true when it opened (on
  // a failure it is closed again). Remembers the name, forgets the layer positions and sets
  // the writing flag.
  virtual bool OpenWrite(const MFileName& name);
  // The format's closing steps, then closes the binary file → false when a step failed or the
  // file was not open. By default only CloseFile, after the check that the file is open.
  virtual bool Close();
  // The format's header at the current position.
  virtual bool WriteHeader() = 0;
  // Reads and checks the format's header.
  virtual bool ReadHeader() = 0;
  // MarkLayerStart, then the layer's contours and hatches in the format; `startRecord` asks
  // for the layer's start record (its height), `first` is passed on as each format says.
  virtual bool WriteLayer(const MSliceLayer& layer, bool first, bool startRecord) = 0;
  // Reads the layer at the current position into `layer` (its height, polylines, and hatches
  // when `loadHatches`; otherwise they are passed over), then its boxes → true when a layer
  // was read. What a failed read leaves in the layer is what was read whole before it.
  virtual bool ReadLayer(MSliceLayer& layer, bool loadHatches) = 0;
  // The format's trailer, where it has one.
  virtual bool WriteEnd() = 0;
  virtual bool ReadEnd() = 0;
  // The finish step (see the top of this file).
  virtual bool Finish() = 0;
  // Reads the header, then the whole file once; records every layer in `list` (slot
  // `fileIndex`, below 256: marks, the layer's file position and box) and stores the box of
  // all layers in `box` as minX, minY, maxX, maxY (the empty box, maxima INT32_MIN and minima
  // INT32_MAX, when no layer has contours) → true when the whole file was read.
  virtual bool Scan(ZeroQuad& box, MSortedList& list, uint16_t fileIndex) = 0;

  virtual void SetParameters(const MSliceParams& params) { params_ = params; }
  virtual void GetParameters(MSliceParams& params) const { params = params_; }

  const MSliceParams& Parameters() const { return params_; }
  // The binary file every slot reads and writes through.
  MBinaryFile& File() { return file_; }
  // The recorded layer positions.
  const MArray<int32_t>& LayerOffsets() const { return offsets_; }
  int32_t Scale() const { return scale_; }
  // Why the last slot that failed failed; empty while none has.
  const char* GetError() const { return error_.c_str(); }
  // The name the file was last opened under.
  const MFileName& FileName() const { return fileName_; }

 protected:
  // Where the rewritten file is left: open for update at its start or at its end, or closed.
  enum class FinishPosition { kStart, kEnd, kClosed };

  // The finish protocol: records the end of the last layer, writes into a replacing file at
  // the work file's name the format's finished header (WriteFinishedHeader) and the recorded
  // layers reversed, commits it, and opens the finished file for update at `position`. Every
  // failure before the commit leaves the work file as written and open; → false with the
  // reason in GetError().
  bool FinishWorkFile(FinishPosition position);
  // What FinishWorkFile does after recording the end: `write` fills a replacing file at the
  // work file's name (its target, with this object's file still open on the old data), one
  // rename commits it, and the new file is left at `position`. A failed `write` (which says
  // why through Fail) or commit leaves the work file as it was, open at the position it had.
  template <class Write>
  bool ReplaceWorkFile(Write&& write, FinishPosition position) {
    return ReplaceWorkFileWith(
        &write, [](void* w, MBinaryFile& t) { return (*static_cast<Write*>(w))(t); }, position);
  }
  // The header that starts the finished file, written into `target`; formats whose finished
  // file starts without one write nothing.
  virtual bool WriteFinishedHeader(MBinaryFile& target) = 0;
  bool ReplaceWorkFileWith(void* context, bool (*write)(void*, MBinaryFile&),
                           FinishPosition position);
  // Forgets the recorded layer positions.
  void ClearLayerOffsets() { offsets_.Free(); }
  // What every Scan checks first: the file is open for reading (else "The <format> file is
  // not open for reading") and `fileIndex` is a slot of MSliceScanInfo → false with the reason.
  bool CheckScan(uint16_t fileIndex);
  // Begins the scan's progress step "Scanning file <name>" from `start` (a file position) to
  // the file's length.
  void BeginScanStep(int32_t start);
  // Closes the binary file when it is open, forgets the layer positions and clears the writing
  // flag → `ok`, made false (with the reason) when the close failed and `ok` was true.
  bool CloseFile(bool ok);
  // Records why a slot failed → false, for `return Fail(...)`.
  bool Fail(const char* format, ...) __attribute__((format(printf, 2, 3)));

  MBinaryFile file_;
  MFileName fileName_;
  MArray<int32_t> offsets_;
  MSliceParams params_;
  uint8_t writing_ = 0;  // 1 while open for writing, in the formats that use it
  int32_t scale_ = 10000;
  MString error_;
  const char* formatName_;
};
