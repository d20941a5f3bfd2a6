#pragma once
// ProjectPageSource: the document and the model that a page of the project management panel
// lists, as hint 31 (project opened) gives them and hint 8 (document closing) takes them away;
// nothing of a closed project stays for the next one.
#include "cad/MCadModel.h"
#include "foundation/MHandle.h"
#include "objects/HintRouting.h"
#include "objects/MUpdateInfo.h"

struct ProjectPageSource {
  // Hint 31: its document and the model of slot 0 become the page's.
  void Open(const MUpdateInfo& hint) {
    document = hint.GetDocument();
    model = static_cast<MCadModel*>(hint.GetPointer(0));
  }
  // Hint 8 → true when it names the page's document, which is then dropped with the model.
  bool Close(const MUpdateBase& hint) {
    if (document == nullptr || hint.GetDocument() != document) return false;
    document = nullptr;
    model.Release();
    return true;
  }
  MCadModel* GetModel() const { return model.GetPtr(); }

  MHintDocument* document = nullptr;
  MHandle<MCadModel> model;
};
