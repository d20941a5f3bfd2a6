#include "imaging/MUpdateMouseRegGrow.h"

#include <new>

#include "imaging/MMaskTable.h"

MDynClass MUpdateMouseRegGrow::classMUpdateMouseRegGrow =
    MDynClass::Register("MUpdateMouseRegGrow", &MUpdateMouseRegGrow::Create, "MUpdateMouse");

void PrepareToolMasks(MMaskTable& table, uint32_t& source, uint32_t& target) {
  if (table.GetSource() != table.GetCurrent()) {
    table.SetSource(table.GetCurrent());
    table.SetTarget(MMaskTable::kNoMask);
  }
  table.CheckSource();
  table.CheckTarget();
  source = table.GetSource();
  target = table.GetTarget();
}

MDynBase* MUpdateMouseRegGrow::Create() { return new (std::nothrow) MUpdateMouseRegGrow; }

MDynBase* MUpdateMouseRegGrow::CreateNew() const {
  return CreateFilledCopy<MUpdateMouseRegGrow>(
      &classMUpdateMouseRegGrow, [this](MUpdateMouseRegGrow& copy) { copy = *this; });
}

const MDynClass* MUpdateMouseRegGrow::GetDynClass() const { return &classMUpdateMouseRegGrow; }

void* MUpdateMouseRegGrow::Cast(const MDynClass* descriptor) {
  return descriptor == &classMUpdateMouseRegGrow ? static_cast<MUpdateMouseRegGrow*>(this)
                                                 : MUpdateMouse::Cast(descriptor);
}
