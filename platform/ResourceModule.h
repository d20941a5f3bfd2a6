#pragma once
// Resources by type and id, as a program module carries them: the program's own (compiled in
// and installed at start-up) and any other set a caller passes as the module. A bitmap resource
// (RT_BITMAP) is a packed DIB: the 40-byte header, its colour table and the pixel rows.
#include <cstdint>

inline constexpr uint32_t RT_BITMAP = 2;
// A menu and a dialog template (XRC layouts of the window layer), and a toolbar's button list.
inline constexpr uint32_t RT_MENU = 4;
inline constexpr uint32_t RT_DIALOG = 5;
inline constexpr uint32_t RT_TOOLBAR = 241;
// An icon: a PNG picture whose alpha channel says where it is transparent.
inline constexpr uint32_t RT_GROUP_ICON = 14;

namespace vx::platform {

class ResourceModule {
 public:
  virtual ~ResourceModule() = default;
  // The bytes of resource `id` of `type` → true; false when the module has none. The bytes
  // stay valid as long as the module.
  virtual bool Find(uint32_t type, uint32_t id, const uint8_t*& data, uint32_t& size) const = 0;
};

}  // namespace vx::platform

// A module handle; null is the program's own module.
using HMODULE = const vx::platform::ResourceModule*;

namespace vx::platform {

// The resource of `module` (null: the program's) → true with its bytes; false when there is
// none, or the module is null and the program installed no resources.
bool FindResource(HMODULE module, uint32_t id, uint32_t type, const uint8_t*& data, uint32_t& size);
// Installs the program's resources (not owned; null removes them) → the previous set.
HMODULE SetProgramResources(HMODULE resources);

}  // namespace vx::platform
