#pragma once
// ObjectUiRegistry: the one place a view asks for an object's popup menu and property dialog.
// It maps object classes (their MDynClass descriptors) to the IVObjectUi entries of the window
// layer, so that the objects of the core folders carry no window code.
//
// Lookup: the entry of the object's class, else of its nearest registered base in the walk of
// MDynClass::Find with kSearchBases (the class, then each base in declaration order, depth
// first, the first hit wins); null when no class on that walk has an entry.
//
// Registration: one entry per class. A second registration of a class is refused (false) and
// the first entry stays: entries register from start-up code in several folders, whose order
// is not fixed, so "the later one wins" would depend on link order.
//
// Global() is the registry of the program; it holds the entries of this folder's objects from
// its first use (IVPoint: PointUi), and folders above register their own at start-up. Entries
// are not owned and must outlive the registry (static objects do). Window thread only.
#include <cstdint>
#include <utility>
#include <vector>

class CMenu;
class CWnd;
class IVEngine;
class IVObjectMouse;
class IVObjectUi;
class MUpdateBase;
class IVPar;
class MDynClass;

class ObjectUiRegistry {
 public:
  ObjectUiRegistry() = default;
  ObjectUiRegistry(const ObjectUiRegistry&) = delete;
  ObjectUiRegistry& operator=(const ObjectUiRegistry&) = delete;

  // The program's registry, with this folder's entries.
  static ObjectUiRegistry& Global();

  // Attaches `entry` to `descriptor` → false (nothing changed) when the class has an entry.
  bool Register(const MDynClass& descriptor, const IVObjectUi& entry);
  // The entry of the class or its nearest registered base (see above), null when none.
  const IVObjectUi* Find(const MDynClass* descriptor) const;

  // --- What the views call ---------------------------------------------------------------
  // The entry's items when the object's class has one; else the object's own
  // IVObjectMouse::AppendPopupMenu (by default nothing, true). → false cancels the menu.
  bool AppendPopupMenu(IVObjectMouse& object, IVPar* record, CMenu& menu, uint32_t part) const;
  // The entry's property dialog → false when the class has none or the user cancelled.
  bool EditProperties(IVObjectMouse& object, const MUpdateBase& source, CWnd* parent) const;
  // A command of the object's popup menu: a command the class's entry answers itself
  // (IVObjectUi::HandlesCommand) runs there → the entry's answer; else "&Properties" (0x4002)
  // opens the entry's property dialog over `parent` when the class has an entry (→ true,
  // handled, whatever the user answered); every other command, and "&Properties" of a class
  // without an entry, goes to the object's OnPopupCommand → whether the object handled it.
  bool RunPopupCommand(IVObjectMouse& object, uint32_t command, IVPar* record, IVEngine& engine,
                       CWnd* parent) const;

 private:
  const IVObjectUi* FindExact(const MDynClass* descriptor) const;

  std::vector<std::pair<const MDynClass*, const IVObjectUi*>> entries_;
};
