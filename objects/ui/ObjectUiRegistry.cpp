/*
 * Keeps a flat list of class and entry pairs and searches it for the object's dynamic class on
 * each view call. When an entry is found, the call goes to it; otherwise menu and commands fall
 * back to the object, and the property dialog is answered with false.
 */
#include "objects/ui/ObjectUiRegistry.h"

#include "foundation/MDynClass.h"
#include "objects/IVEngine.h"
#include "objects/IVObjectMouse.h"
#include "objects/IVPoint.h"
#include "objects/ui/IVObjectUi.h"
#include "objects/ui/PointUi.h"

ObjectUiRegistry& ObjectUiRegistry::Global() {
  // Filled on first use rather than by static initialisers in the entries' files: a static
  // library drops an object file nothing refers to, and with it such an initialiser.
  static ObjectUiRegistry registry;
  // The initialiser runs once, before the first caller gets the reference, so a later Register for
  // IVPoint is refused.
  static const bool filled = [] {
    static const PointUi point;
    registry.Register(IVPoint::classIVPoint, point);
    return true;
  }();
  (void)filled;
  return registry;
}

bool ObjectUiRegistry::Register(const MDynClass& descriptor, const IVObjectUi& entry) {
  // Checks the exact class and not Find, so a class can get its own entry although one of its
  // bases already has one.
  if (FindExact(&descriptor) != nullptr) return false;
  entries_.emplace_back(&descriptor, &entry);
  return true;
}

const IVObjectUi* ObjectUiRegistry::FindExact(const MDynClass* descriptor) const {
  for (const auto& [registered, entry] : entries_) {
    if (registered == descriptor) return entry;
  }
  return nullptr;
}

// One base's whole branch is searched before the next base, so an entry on a distant ancestor
// through the first base beats one directly on the second.
const IVObjectUi* ObjectUiRegistry::Find(const MDynClass* descriptor) const {
  if (descriptor == nullptr) return nullptr;
  if (const IVObjectUi* entry = FindExact(descriptor)) return entry;
  for (uint32_t i = 0; i < descriptor->GetBaseCount(); ++i) {
    if (const IVObjectUi* entry = Find(descriptor->GetBase(i))) return entry;
  }
  return nullptr;
}

bool ObjectUiRegistry::AppendPopupMenu(IVObjectMouse& object, IVPar* record, CMenu& menu,
                                       uint32_t part) const {
  const IVObjectUi* entry = Find(object.GetDynClass());
  if (entry == nullptr) return object.AppendPopupMenu(record, menu, part);
  return entry->AppendPopupMenu(object, record, menu, part);
}

bool ObjectUiRegistry::EditProperties(IVObjectMouse& object, const MUpdateBase& source,
                                      CWnd* parent) const {
  const IVObjectUi* entry = Find(object.GetDynClass());
  return entry != nullptr && entry->EditProperties(object, source, parent);
}

// HandlesCommand is asked first, so an entry can take over even kPropertiesCommand before the
// dialog is considered.
bool ObjectUiRegistry::RunPopupCommand(IVObjectMouse& object, uint32_t command, IVPar* record,
                                       IVEngine& engine, CWnd* parent) const {
  const IVObjectUi* entry = Find(object.GetDynClass());
  if (entry != nullptr && entry->HandlesCommand(command))
    return entry->RunCommand(object, command, record, engine, parent);
  if (entry == nullptr || command != IVPoint::kPropertiesCommand)
    return object.OnPopupCommand(command, record, engine);
  entry->EditProperties(object, engine, parent);
  return true;
}
