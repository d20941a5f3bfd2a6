#pragma once
// The popup commands the CAD objects share: 0x4001 announces the object's deletion (hint 18,
// IVObject::AnnounceDeletion) and 0x4002 runs its properties dialog (EditProperties, whatever
// it answers); both are handled (true); any other command is not (false).
#include <cstdint>

class IVEngine;

inline constexpr uint32_t kCadDeleteCommand = 0x4001;
inline constexpr uint32_t kCadPropertiesCommand = 0x4002;

template <class Object>
bool RunCadPopupCommand(Object& object, uint32_t commandId, IVEngine& engine) {
  if (commandId == kCadDeleteCommand) {
    object.AnnounceDeletion(engine);
    return true;
  }
  if (commandId == kCadPropertiesCommand) {
    object.EditProperties();
    return true;
  }
  return false;
}
