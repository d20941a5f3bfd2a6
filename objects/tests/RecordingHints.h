#pragma once
// What the tests of bars and panels share to watch the hint traffic: a document that records
// every hint delivered to it, and a main window (installed with MUpdateBase::SetMainWindow while
// it lives) that records every hint and hands it on to the receivers the test adds, as the main
// frame hands hints to its bars.
#include <cstdint>
#include <functional>
#include <vector>

#include "objects/HintRouting.h"
#include "objects/MUpdateInfo.h"
#include "objects/MUpdateMouse.h"
#include "objects/MUpdateSTLBased.h"

namespace hint_testing {

// One delivered hint, by its kind.
struct Recorded {
  enum Kind { kInfo, kMouse, kSurface, kOther } kind = kOther;
  const void* sender = nullptr;
  MHintDocument* document = nullptr;
  // MUpdateInfo: code, sub-code and the slots (numbers as integers, pointers as addresses).
  int32_t code = 0;
  int32_t subCode = 0;
  bool set[MUpdateInfo::kSlots] = {};
  int32_t ints[MUpdateInfo::kSlots] = {};
  const void* pointers[MUpdateInfo::kSlots] = {};
  // MUpdateMouse.
  uint32_t modeId = 0;
  uint8_t temporary = 0;
  // MUpdateSurface.
  int32_t requestKind = 0;
  uint8_t load = 0;
  const MDynBase* object = nullptr;
};

inline Recorded Record(MUpdateBase& hint) {
  Recorded r;
  r.sender = hint.GetSender();
  r.document = hint.GetDocument();
  if (auto* info = static_cast<MUpdateInfo*>(hint.Cast(&MUpdateInfo::classMUpdateInfo))) {
    r.kind = Recorded::kInfo;
    r.code = info->GetCode();
    r.subCode = info->GetSubCode();
    for (int i = 0; i < MUpdateInfo::kSlots; ++i) {
      r.set[i] = info->IsSet(i);
      if (!r.set[i]) continue;
      if (info->GetType(i) == MUpdateInfo::kPointer)
        r.pointers[i] = info->GetPointer(i);
      else
        r.ints[i] = info->GetInt(i);
    }
  } else if (auto* surface =
                 static_cast<MUpdateSurface*>(hint.Cast(&MUpdateSurface::classMUpdateSurface))) {
    r.kind = Recorded::kSurface;
    r.requestKind = surface->requestKind;
    r.load = surface->load;
    r.object = surface->object.GetObject();
  } else if (auto* mouse = static_cast<MUpdateMouse*>(hint.Cast(&MUpdateMouse::classMUpdateMouse))) {
    r.kind = Recorded::kMouse;
    r.modeId = mouse->modeId;
    r.temporary = mouse->temporaryFlag;
  }
  return r;
}

class RecordingDocument : public MHintDocument {
 public:
  void SendUpdate(MUpdateBase& hint) override { hints.push_back(Record(hint)); }
  std::vector<Recorded> hints;
};

class RecordingMainWindow : public MHintWindow {
 public:
  RecordingMainWindow() : previous_(MUpdateBase::GetMainWindow()) {
    MUpdateBase::SetMainWindow(this);
  }
  ~RecordingMainWindow() { MUpdateBase::SetMainWindow(previous_); }
  RecordingMainWindow(const RecordingMainWindow&) = delete;
  RecordingMainWindow& operator=(const RecordingMainWindow&) = delete;

  void OnHint(MUpdateBase& hint) override {
    hints.push_back(Record(hint));
    for (const auto& receiver : receivers) receiver(hint);
  }
  MHintDocument* GetActiveDocument() override { return active; }

  std::vector<std::function<void(MUpdateBase&)>> receivers;
  MHintDocument* active = nullptr;
  std::vector<Recorded> hints;

 private:
  MHintWindow* previous_;
};

}  // namespace hint_testing
