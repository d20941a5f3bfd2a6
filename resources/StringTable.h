#pragma once
// The program's string resources, compiled in from strings.inc.
#include <cstdint>

namespace vx::resources {

// The text of string resource `id`, or nullptr when the table has no such id.
const char* FindString(uint32_t id);

}  // namespace vx::resources
