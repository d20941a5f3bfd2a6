/*
 * Tests for no rows before several, and writes `one` only on success, so a refusal leaves the
 * caller's value unchanged.
 */
#include "project/PageSelection.h"

#include "foundation/MessageBoxes.h"

bool SelectOne(const std::vector<uint32_t>& selected, const char* none, const char* several,
               uint32_t& one) {
  if (selected.empty()) {
    WarningBox("%s", none);
    return false;
  }
  if (selected.size() > 1) {
    WarningBox("%s", several);
    return false;
  }
  one = selected.front();
  return true;
}
