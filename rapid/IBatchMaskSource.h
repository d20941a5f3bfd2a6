#pragma once
// IBatchMaskSource: what the conversion wizard needs of the open project to take its masks as
// inputs: the mask table and the export of one mask as a 3DD file. The project document
// implements it.
#include <cstdint>

class MFileName;
class MMaskTable;

class IBatchMaskSource {
 public:
  virtual ~IBatchMaskSource() = default;

  // The project's mask table; null when the project holds none.
  virtual const MMaskTable* BatchMaskTable() const = 0;
  // Writes mask `mask` (a slot) as the 3DD file `file`; with `withoutImages` only its header,
  // labels and slice positions → false, with the reason shown, when the mask cannot be
  // exported or the file was not written completely.
  virtual bool ExportBatchMask(uint16_t mask, const MFileName& file, bool withoutImages) = 0;
};
