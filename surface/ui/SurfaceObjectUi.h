#pragma once
// The window sides of the objects of surface/objects, attached to their classes: IVLabel gets
// LabelUi. The mesh objects (IVSTLData, IVSection, IVSTLBased, IVSrf, IVSTLLink) have no popup
// entries and no property dialog of their own and get none. Called once at start-up, after
// which LabelEntry() is the entry the registry holds.
class LabelUi;
class ObjectUiRegistry;

// Registers the entries in `registry` → false when a class had an entry already (that entry
// stays).
bool RegisterSurfaceObjectUi(ObjectUiRegistry& registry);
// The label entry shared by every registry it is registered in.
LabelUi& LabelEntry();
