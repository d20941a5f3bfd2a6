#pragma once
// MMask: one of the 16 mask slots of the mask table. Three grey-value threshold pairs on the
// 12-bit scale (pair 0 is the mask's own range, pairs 1 and 2 the alternatives that the local
// thresholding of the drawing tools lists beside it), the thresholded, used and check-mark
// flags, the display colour and the name.
//
// Stream form (multi-byte items in the file's byte order): low0, high0, low1, high1, low2,
// high2 as u16; thresholded u8; used u8; the name as an MString; the colour as four bytes. The
// check mark belongs to the Masks page and is never stored.
#include <cstdint>

#include "foundation/MString.h"
#include "objects/MColor.h"

class MBinaryFile;

class MMask {
 public:
  static constexpr uint16_t kPairCount = 3;
  // The default pairs: (1250, 4095), (1187, 4095), (1375, 4095).
  static constexpr uint16_t kDefaultLow[kPairCount] = {1250, 1187, 1375};
  static constexpr uint16_t kDefaultHigh = 4095;

  // Default pairs, all three flags 0, black colour, empty name.
  MMask() = default;
  virtual ~MMask() = default;

  // Stores (low, high) as `pair`. For pair 0 also stores `flag` as the thresholded flag and
  // derives pair 1 = (trunc(low × 0.95f), high) and pair 2 = (trunc(low × 1.1f), high), each
  // product formed in double precision from the single-precision factor and kept in 16 bits;
  // no range check (a derived low may pass 4095 or the high value). A low of 1250 gives 1187
  // and 1375. False, nothing changed, for a pair above 2.
  bool SetThreshold(uint16_t low, uint16_t high, uint16_t pair, uint8_t flag);
  // The stored values of `pair`; 0 for a pair above 2.
  uint16_t GetLow(uint16_t pair) const;
  uint16_t GetHigh(uint16_t pair) const;

  // Stores the used flag. Clearing it (0) also restores the three default pairs and clears the
  // thresholded flag; name and colour stay.
  void SetUsed(uint8_t flag);
  bool IsUsed() const { return used_ != 0; }
  // The thresholded flag: the mask's voxels follow its pair 0.
  uint8_t GetFlag() const { return thresholded_; }
  void SetCheckFlag(uint8_t flag) { checkMark_ = flag; }
  uint8_t GetCheckFlag() const { return checkMark_; }

  const MColor& GetColor() const { return colour_; }
  void SetColor(const MColor& colour) { colour_ = colour; }
  const MString& GetName() const { return name_; }
  // The name becomes `name` (text, not a format).
  void SetName(const char* name) { name_ = name; }
  void SetName(const MString& name) { name_ = name; }

  // Copies the thresholded and used flags, the colour, the name and the six threshold values;
  // the check mark stays.
  void CopyFrom(const MMask& other);

  // The stream form → true when every item was written.
  bool Write(MBinaryFile& file) const;
  // Reads the stream form → true when every item was read; false at the first item that falls
  // short, with the mask left as it was.
  bool Read(MBinaryFile& file);

 private:
  struct ThresholdPair {
    uint16_t low;
    uint16_t high;
  };

  ThresholdPair pairs_[kPairCount] = {{kDefaultLow[0], kDefaultHigh},
                                      {kDefaultLow[1], kDefaultHigh},
                                      {kDefaultLow[2], kDefaultHigh}};
  uint8_t thresholded_ = 0;
  uint8_t used_ = 0;
  uint8_t checkMark_ = 0;
  MColor colour_;
  MString name_;
};
