#pragma once
// MMaskBatchEntry: one row of the conversion wizard's mask page: the mask and the temporary 3DD
// file exported from it.
#include <cstdint>

#include "foundation/MFileName.h"

struct MMaskBatchEntry {
  int16_t mask = -2;  // the mask's slot; -2 until set
  MFileName file;     // the temporary 3DD file
};
