#pragma once
// Hint 13 (object created) for a new object and its record, with the sender and document of
// the source (an engine, another hint): the document files the pair and the views draw it.
#include "foundation/MDynBase.h"
#include "objects/MUpdateInfo.h"

template <class Source>
void AnnounceCreated(Source& source, MDynBase* object, MDynBase* record) {
  MUpdateInfo hint(source);
  hint.SetCode(MUpdateInfo::kObjectCreated);
  hint.SetObject(0, object);
  hint.SetObject(1, record);
  hint.Send();
}
