#pragma once
// The window sides of the objects of implant/, attached to their classes: IVCylImplant gets
// ImplantUi, IVDentalPolyline gets DentalPolylineUi, IVReslice gets ResliceUi. The program's
// registry (ObjectUiRegistry::Global) holds them from start-up: the program links every library
// whole, and this file registers them from its static initialiser.
class ObjectUiRegistry;

// Registers the entries in `registry` → true when it holds them afterwards (also when they were
// registered before); false when another entry had a class already (that entry stays).
bool RegisterImplantObjectUi(ObjectUiRegistry& registry);
