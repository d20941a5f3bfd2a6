#pragma once
// The window sides of the objects of surface/objects, attached to their classes: IVLabel gets
// LabelUi. The mesh objects (IVSTLData, IVSection, IVSTLBased, IVSrf, IVSTLLink) have no popup
// entries and no property dialog of their own and get none. The program's registry
// (ObjectUiRegistry::Global) holds them from start-up: the program links every library whole,
// and this file registers them from its static initialiser.
class LabelUi;
class ObjectUiRegistry;

// Registers the entries in `registry` → true when it holds them afterwards (also when they were
// registered before); false when another entry had a class already (that entry stays).
bool RegisterSurfaceObjectUi(ObjectUiRegistry& registry);
// The label entry shared by every registry it is registered in.
LabelUi& LabelEntry();
