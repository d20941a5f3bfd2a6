#include "import/MDumpParams.h"

#include <cinttypes>
#include <cstring>

bool MDumpParams::IsValid(MString* error) const {
  const auto refuse = [&](const char* what, int32_t value) {
    if (error != nullptr)
      error->Format("The %s sector %" PRId32 " lies outside 0 to %" PRId32 ".", what, value,
                    kMaxSector);
    return false;
  };
  if (startingSector < 0 || startingSector > kMaxSector) return refuse("starting", startingSector);
  if (endingSector < 0 || endingSector > kMaxSector) return refuse("ending", endingSector);
  if (std::strlen(searchText.c_str()) > size_t(kMaxSearchText)) {
    if (error != nullptr)
      error->Format("The search text is longer than %" PRId32 " characters.", kMaxSearchText);
    return false;
  }
  return true;
}
