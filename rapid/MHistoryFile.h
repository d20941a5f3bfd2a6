#pragma once
// MHistoryFile: the input layer store of a support job. It opens the job's input layer files
// (any of the formats of MSliceFile) in numbered slots, scans them into one list of layer
// heights (an MSortedList of MSliceScanInfo records: per height, each slot's file position and
// box of its layer there) and delivers their layers by height.
//
// Slots are numbered in order of addition from 0, at most 256; the store holds only the slots
// added. Every input stays open in its slot until the slot is reset or the store goes, so no
// input is held in memory whole. The store also keeps a scratch file of its own under a unique
// name in the temporary directory, made at construction and by Reset and removed with the store;
// it is empty (its header line is emptied when the store opens it again).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/MFileName.h"
#include "foundation/MString.h"
#include "slices/MSliceBox.h"
#include "slices/formats/MSliceFile.h"
#include "slices/formats/MSortedList.h"

class MPyloParams;
struct MSliceLayer;

class MHistoryFile {
 public:
  static constexpr uint16_t kMaxSlots = MSliceScanInfo::kSlots;
  // What an empty slot reports.
  static constexpr uint16_t kEmptyType = 3;
  static constexpr uint16_t kEmptyResolution = 200;
  static constexpr int32_t kEmptyThickness = 2500;
  // The thickness of a file with fewer than two layers.
  static constexpr int32_t kSingleLayerThickness = 1250;

  MHistoryFile();
  // Resets every slot, closes and removes the scratch file.
  ~MHistoryFile();
  MHistoryFile(const MHistoryFile&) = delete;
  MHistoryFile& operator=(const MHistoryFile&) = delete;

  // Opens the layer file at `path` as format `type` in the next slot and scans it into the
  // height list: the slot's box, z range, layer thickness (the distance of its two lowest
  // layers, 1250 for a single layer), hatch spacings and resolution from the file → false,
  // with the reason in Error(), when 256 slots are in use, the format is unknown, the file
  // cannot be opened, the scan fails (the list then holds nothing of this file) or the file
  // has no layer; the slot count then stays.
  bool AddInputFile(const char* path, uint16_t type);
  bool AddInputFile(const MFileName& path, uint16_t type);

  // Reads the layer of `slot` at the height of `entry` into `layer` (its z the entry's) →
  // false, with the reason in Error(), for a slot not in use, an entry without a layer of the
  // slot, or a layer that cannot be read.
  bool GetLayer(const MSliceScanInfo* entry, uint16_t slot, MSliceLayer* layer);

  uint16_t Count() const { return uint16_t(slots_.size()); }
  // The slot's values; an empty slot's for a slot not in use.
  uint16_t GetResolution(uint16_t slot) const;
  int32_t GetThickness(uint16_t slot) const;
  uint16_t GetType(uint16_t slot) const;
  int32_t GetHatchSpacingX(uint16_t slot) const;
  int32_t GetHatchSpacingY(uint16_t slot) const;
  MSliceBox GetBox(uint16_t slot) const;
  int32_t GetMinZ(uint16_t slot) const;
  int32_t GetMaxZ(uint16_t slot) const;
  // 1 for a slot in use, 0 otherwise.
  uint8_t GetSlotFlag(uint16_t slot) const;
  // The input path of the slot (empty for a slot not in use).
  MFileName GetSlotName(uint16_t slot) const;
  // Sets the slot's input path → false for a slot not in use.
  bool SetSlotName(uint16_t slot, const char* path);

  // Closes and deletes the slot's file, empties its values and takes its layers out of the
  // height list (records no slot has a layer in go); the overall box and z range are formed
  // again. The slot keeps its number; a slot not in use is left alone.
  void ResetSlot(uint16_t slot);
  // Closes the slot's file (→ its Close result; false for a slot not in use), then ResetSlot.
  bool CloseSlot(uint16_t slot);
  // Every slot goes, the height list is emptied, the scratch file is removed and made anew.
  void Reset();

  // Support generation: writes the supports of the part in `slot` into
  // the layer file `output` of params.outputType, one support layer at the height of every
  // part layer at or below params.endHeight, from the top down, and the base below the lowest
  // (BuildSupports: walls along both grid directions, perforated and clear of the part by
  // xyOffset; BuildSupportsSsl: walls along x as continuous paths, for SSL). The layer file is
  // written as a work file beside `output` and takes its place only once it is complete, so a
  // failure leaves no file behind and the file that stood at `output` as it was. `params` gets
  // the grid origins, layer thickness and the settings the path derives for this input.
  // → false, with the reason in Error(), for a slot not in use, fewer than two part layers at
  // or below endHeight, unusable parameters (grid spacings ≤ 0, an angle outside (0°, 90°],
  // a distance beyond the int32 range, a base of more than kMaxBaseLayers layers), a layer
  // that can no longer be read, or an output that cannot be written.
  static constexpr int64_t kMaxBaseLayers = 100000;
  bool BuildSupports(MPyloParams& params, uint16_t slot, const MFileName& output);
  bool BuildSupportsSsl(MPyloParams& params, uint16_t slot, const MFileName& output);

  // The heights of all slots, ascending.
  MSortedList& Layers() { return layers_; }
  const MSliceBox& Box() const { return box_; }
  int32_t MinZ() const { return minZ_; }
  int32_t MaxZ() const { return maxZ_; }
  // The scratch file's path; empty when it could not be made.
  const std::string& ScratchPath() const { return scratch_; }
  const char* Error() const { return error_.c_str(); }

 private:
  struct Slot {
    std::unique_ptr<MSliceFile> file;
    MFileName path;
    uint16_t type = kEmptyType;
    uint16_t resolution = kEmptyResolution;
    int32_t thickness = kEmptyThickness;
    MSliceBox box;
    int32_t minZ = INT32_MAX;
    int32_t maxZ = INT32_MIN;
    int32_t hatchSpacingX = -1;
    int32_t hatchSpacingY = -1;
    uint8_t inUse = 0;
  };

  const Slot* SlotAt(uint16_t slot) const;
  // Takes the slot's entries out of every record and drops records left without a layer.
  void ForgetLayersOf(uint16_t slot);
  void Recount();
  void MakeScratchFile();
  void RemoveScratchFile();
  bool Fail(const MString& why);

  std::vector<Slot> slots_;
  MSortedList layers_;
  MSliceBox box_;
  int32_t minZ_ = INT32_MAX;
  int32_t maxZ_ = INT32_MIN;
  std::string scratch_;
  MString error_;
};
