#include "imaging/MUpdateMouseEdit.h"

#include <new>

#include "imaging/MMaskTable.h"

MDynClass MUpdateMouseEdit::classMUpdateMouseEdit =
    MDynClass::Register("MUpdateMouseEdit", &MUpdateMouseEdit::Create, "MUpdateMouse");

MDynBase* MUpdateMouseEdit::Create() { return new (std::nothrow) MUpdateMouseEdit; }

bool MUpdateMouseEdit::TakeCurrentMask(MMaskTable& table) {
  MMask* current = table.GetMask(table.GetCurrent());
  mask = current != nullptr && current->IsUsed() ? current : nullptr;
  return mask != nullptr;
}

MDynBase* MUpdateMouseEdit::CreateNew() const {
  return CreateFilledCopy<MUpdateMouseEdit>(&classMUpdateMouseEdit,
                                            [this](MUpdateMouseEdit& copy) { copy = *this; });
}

const MDynClass* MUpdateMouseEdit::GetDynClass() const { return &classMUpdateMouseEdit; }

void* MUpdateMouseEdit::Cast(const MDynClass* descriptor) {
  return descriptor == &classMUpdateMouseEdit ? static_cast<MUpdateMouseEdit*>(this)
                                              : MUpdateMouse::Cast(descriptor);
}
