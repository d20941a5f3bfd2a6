#pragma once
// MDumpParams: what a raw dump of a volume copies (the record of the Dumping Parameters
// dialog): the sector range, and a search text with its switch that are kept with the record
// but not used by the dump.
#include <cstdint>

#include "foundation/MString.h"

struct MDumpParams {
  // The highest sector either end of the range may name.
  static constexpr int32_t kMaxSector = 64000;
  // The longest search text.
  static constexpr int32_t kMaxSearchText = 128;

  int32_t startingSector = 0;
  int32_t endingSector = 1;
  MString searchText;
  bool textSearch = false;

  // Both sectors within 0..kMaxSector and the text within kMaxSearchText characters → false,
  // with the reason in `error` when given, otherwise. A start above the end is valid (it dumps
  // nothing).
  bool IsValid(MString* error) const;
};
