/*
 * Looks up a text by its numeric id in a constant array that the preprocessor builds from
 * strings.inc. A compile-time check proves the ascending order that the binary search depends on.
 */
#include "resources/StringTable.h"

#include <algorithm>
#include <iterator>

namespace vx::resources {
namespace {

struct Entry {
  uint32_t id;
  const char* text;
};

// strings.inc holds one VX_STRING(id, "text") line per resource, in ascending id order.
#define VX_STRING(id, text) {id, text},
constexpr Entry kStrings[] = {
#include "resources/strings.inc"
};
#undef VX_STRING

constexpr bool IsSorted() {
  for (size_t i = 1; i < std::size(kStrings); ++i)
    if (kStrings[i - 1].id >= kStrings[i].id) return false;
  return true;
}
static_assert(IsSorted(), "strings.inc must list ids in ascending order, each once");

}  // namespace

const char* FindString(uint32_t id) {
  auto it = std::lower_bound(std::begin(kStrings), std::end(kStrings), id,
                             [](const Entry& e, uint32_t key) { return e.id < key; });
  // lower_bound stops at the first entry not below id, so an absent id ends either past the table
  // or on a larger id.
  return (it != std::end(kStrings) && it->id == id) ? it->text : nullptr;
}

}  // namespace vx::resources
