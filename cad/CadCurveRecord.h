#pragma once
// The drawing record the CAD curves give objects entered by keyboard: a new record of
// `recordClass` (an IVParBaseLine kind) with the line colour yellow, pen style 0, mix mode 13
// and width 1; the fits keep the class's own white record.
#include "foundation/MObjectRef.h"
#include "objects/IVParParts.h"

inline MObjectRef CreateKeyboardCurveRecord(const char* recordClass) {
  MObjectRef record(recordClass);
  if (IVParBaseLine* line = IVParBaseLine::From(record.GetObject())) {
    line->color = MColor(255, 255, 0);
    line->penStyle = 0;
    line->mixMode = 13;
    line->penWidth = 1;
  }
  return record;
}
