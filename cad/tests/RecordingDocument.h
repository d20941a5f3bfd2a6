#pragma once
// A document for the creation modes' tests: it holds a CAD model and keeps a reference to the
// object and the record of every object-created hint (13) it receives, as the project document
// files them.
#include <vector>

#include "cad/MCadModel.h"
#include "cad/MCadModelSource.h"
#include "foundation/MObjectRef.h"
#include "objects/HintRouting.h"
#include "objects/MUpdateInfo.h"

class RecordingDocument : public MHintDocument, public MCadModelSource {
 public:
  void SendUpdate(MUpdateBase& hint) override {
    auto* info = static_cast<MUpdateInfo*>(hint.Cast(&MUpdateInfo::classMUpdateInfo));
    if (info == nullptr || info->GetCode() != MUpdateInfo::kObjectCreated) return;
    created.emplace_back().AssignObject(info->GetObject(0));
    records.emplace_back().AssignObject(info->GetObject(1));
  }
  MCadModel* GetModel() const override { return const_cast<MCadModel*>(&model); }

  MCadModel model;
  std::vector<MObjectRef> created;
  std::vector<MObjectRef> records;
};
