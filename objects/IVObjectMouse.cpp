/*
 * Gives the calls of the mouse interface neutral defaults, so a subclass overrides just what it
 * reacts to. HitTest is the key: its 0 means not hit, so until a subclass overrides it the
 * dispatcher does not reach the button, drag and menu handlers. Cast and From connect the class to
 * the registry's run-time type check.
 */
#include "objects/IVObjectMouse.h"

MDynClass IVObjectMouse::classIVObjectMouse =
    MDynClass::Register("IVObjectMouse", nullptr, "IVObject");

bool IVObjectMouse::AppendPopupMenu(IVPar*, CMenu&, uint32_t) { return true; }

uint32_t IVObjectMouse::HitTest(IVPar*, IVEngine&, float, float, float, uint32_t) { return 0; }

void IVObjectMouse::SetCursor(IVPar*, IVEngine&, float, float, float, uint32_t) {}

bool IVObjectMouse::LButtonDown(IVPar*, IVEngine&, uint32_t, float, float, float, uint32_t) {
  return false;
}

void IVObjectMouse::LButtonUp(IVPar*, IVEngine&, uint32_t, float, float, float, uint32_t) {}

void IVObjectMouse::LButtonDblClk(IVPar*, IVEngine&, uint32_t, float, float, float, uint32_t) {}

bool IVObjectMouse::RButtonDown(IVPar*, IVEngine&, uint32_t, float, float, float, uint32_t) {
  return false;
}

void IVObjectMouse::RButtonUp(IVPar*, IVEngine&, uint32_t, float, float, float, uint32_t) {}

void IVObjectMouse::LDragMove(IVPar*, IVEngine&, uint32_t, float, float, float, uint32_t) {}

void IVObjectMouse::RDragMove(IVPar*, IVEngine&, uint32_t, float, float, float, uint32_t) {}

bool IVObjectMouse::OnPopupCommand(uint32_t, IVPar*, IVEngine&) { return false; }

bool IVObjectMouse::OnUpdatePopupCommand(CCmdUI&, IVPar*, IVEngine&) { return false; }

const MDynClass* IVObjectMouse::GetDynClass() const { return &classIVObjectMouse; }

// From turns the void pointer straight back into an IVObjectMouse pointer, so this must return
// exactly that type; with virtual bases another subobject can lie at a different address.
void* IVObjectMouse::Cast(const MDynClass* descriptor) {
  return descriptor == &classIVObjectMouse ? static_cast<IVObjectMouse*>(this)
                                           : IVObject::Cast(descriptor);
}

IVObjectMouse* IVObjectMouse::From(MDynBase* object) {
  return object != nullptr ? static_cast<IVObjectMouse*>(object->Cast(&classIVObjectMouse))
                           : nullptr;
}
