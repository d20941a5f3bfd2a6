#pragma once
// MMaskTable: the 16 mask slots of a project with the current mask and the source and target
// masks of region growing and cavity fill. The voxels of the masks are not here: they live in
// the run-length mask volume that derives from this table, where mask n is bit n of a run's
// 32-bit set.
//
// Mask indices are u16. Slots are 0..15; 0xFFFF (kCurrentMask) stands for the current mask
// and 0xFFFE (kNoMask) for no mask, or a new mask in the first free slot. The current index is
// always a slot. Indices that come from callers and files are checked: an index that names no
// slot gives null, false or an empty bit set, never a read beyond the table.
//
// Stream form: u32 mask count (written 16; read and ignored: exactly 16 masks follow), the 16
// masks in MMask's stream form, then for minor version >= 1 the current index (u16), the table
// colour as a COLORREF (u32) and 28 reserved zero bytes.
#include <cstdint>

#include "imaging/MMask.h"
#include "objects/MColor.h"

class MBinaryFile;

class MMaskTable {
 public:
  static constexpr uint16_t kMaskCount = 16;
  static constexpr uint16_t kCurrentMask = 0xFFFF;
  static constexpr uint16_t kNoMask = 0xFFFE;
  static constexpr uint16_t kLastSlot = kMaskCount - 1;
  static constexpr int32_t kReservedBytes = 28;

  // Current mask 0, source kCurrentMask, target kNoMask, both multiple-layer switches 1, every
  // slot with its default name and colour (DefaultName, DefaultColor); the table colour
  // becomes black.
  MMaskTable();
  virtual ~MMaskTable() = default;

  // The default name and colour of a slot: "Green" (128, 255, 128), "Yellow", "Cyan",
  // "Purple", ... "Light Blue" for slots 0..10 and "Untitled" in five colours for 11..15.
  // Null / black for an index that is not a slot.
  static const char* DefaultName(uint16_t index);
  static MColor DefaultColor(uint16_t index);

  // The slot of `index` (kCurrentMask: the current mask); null for any other index above 15.
  MMask* GetMask(uint16_t index);
  const MMask* GetMask(uint16_t index) const;
  // 1 << index for a slot (kCurrentMask: the current one); 0 for any other index.
  uint32_t GetMaskBit(uint16_t index) const;
  // The lowest slot not in use; kNoMask when all 16 are in use.
  uint16_t FindFreeMask() const;
  // FindFreeMask, with the slot found marked used; kNoMask, nothing changed, when none is free.
  uint16_t AllocateMask();
  // Marks the slot (kCurrentMask: the current one) used → the slot; null for another index.
  MMask* UseMask(uint16_t index);
  // The table part of deleting a mask (kCurrentMask: the current one): a source naming the
  // slot (directly or through kCurrentMask) becomes kCurrentMask, such a target kNoMask; the slot
  // is no longer used, gets its default pairs and its default name and colour back. False, nothing
  // changed, for an index that names no slot.
  bool ResetMask(uint16_t index);

  // A source of kCurrentMask or kNoMask becomes the current index; then a source slot not in
  // use becomes the current index.
  void CheckSource();
  // A target of kCurrentMask becomes the current index, one of kNoMask the first free slot (15
  // when none is free); then a target slot not in use becomes the first free slot (15 when
  // none is free). So a target slot not in use always stands for a new mask in the first free
  // slot.
  void CheckTarget();

  uint16_t GetCurrent() const { return current_; }
  // False, nothing changed, for an index that is not a slot.
  bool SetCurrent(uint16_t index);
  uint16_t GetSource() const { return source_; }
  uint16_t GetTarget() const { return target_; }
  // A slot, kCurrentMask or kNoMask; false, nothing changed, for any other index.
  bool SetSource(uint16_t index);
  bool SetTarget(uint16_t index);
  uint8_t GetCavityMultiLayer() const { return cavityMultiLayer_; }
  void SetCavityMultiLayer(uint8_t flag) { cavityMultiLayer_ = flag; }
  uint8_t GetGrowMultiLayer() const { return growMultiLayer_; }
  void SetGrowMultiLayer(uint8_t flag) { growMultiLayer_ = flag; }

  // The one table colour shared by all tables: (0, 0, 128) at start-up, black after each
  // table's construction, saved and loaded with a table.
  static const MColor& GetTableColor() { return tableColor_; }
  static void SetTableColor(const MColor& colour) { tableColor_ = colour; }

  // The stream form → true when every item was written. `major` is not looked at; `minor`
  // decides whether the trailing part is written.
  bool Write(MBinaryFile& file, uint8_t major, uint8_t minor) const;
  // Reads the stream form → true when every item was read. False when an item falls short or
  // the stored current index is not a slot; the table (and the table colour) is then left as
  // it was. For minor 0 the current index and the table colour keep their values.
  bool Read(MBinaryFile& file, uint8_t major, uint8_t minor);

 private:
  static bool IsSlot(uint16_t index) { return index < kMaskCount; }
  // kCurrentMask replaced by the current index.
  uint16_t Resolve(uint16_t index) const { return index == kCurrentMask ? current_ : index; }
  // FindFreeMask, or the last slot when none is free.
  uint16_t FreeSlotOrLast() const;

  static MColor tableColor_;

  uint16_t current_ = 0;
  uint16_t source_ = kCurrentMask;
  uint16_t target_ = kNoMask;
  uint8_t cavityMultiLayer_ = 1;
  uint8_t growMultiLayer_ = 1;
  MMask masks_[kMaskCount];
};
