#pragma once
// A document that records the hints it is sent (the tests' stand-in for the project document):
// for generic hints the code, sub-code and the integer, float and pointer value of each set
// slot; for mode hints the mode id and the sender. Shared by the bar and dialog tests with and
// without windows.
#include <cstdint>
#include <vector>

#include "objects/HintRouting.h"
#include "objects/MUpdateInfo.h"
#include "objects/MUpdateMouse.h"

class HintRecorder : public MHintDocument {
 public:
  struct Seen {
    int32_t code = -1;  // -1 for a mode hint
    int32_t subCode = 0;
    uint32_t modeId = 0;
    const void* sender = nullptr;
    int32_t ints[MUpdateInfo::kSlots] = {};
    float floats[MUpdateInfo::kSlots] = {};
    const void* pointers[MUpdateInfo::kSlots] = {};
    bool set[MUpdateInfo::kSlots] = {};
  };

  void SendUpdate(MUpdateBase& hint) override {
    Seen seen;
    seen.sender = hint.GetSender();
    if (auto* info = static_cast<MUpdateInfo*>(hint.Cast(&MUpdateInfo::classMUpdateInfo))) {
      seen.code = info->GetCode();
      seen.subCode = info->GetSubCode();
      for (int i = 0; i < MUpdateInfo::kSlots; ++i) {
        seen.set[i] = info->IsSet(i);
        if (!seen.set[i]) continue;
        seen.ints[i] = info->GetInt(i);
        seen.floats[i] = info->GetFloat(i);
        seen.pointers[i] = info->GetPointer(i);
      }
    } else if (auto* mode = static_cast<MUpdateMouse*>(hint.Cast(&MUpdateMouse::classMUpdateMouse))) {
      seen.modeId = mode->modeId;
    } else {
      return;
    }
    hints.push_back(seen);
  }

  // The recorded generic hints of one code.
  std::vector<Seen> OfCode(int32_t code) const {
    std::vector<Seen> found;
    for (const Seen& seen : hints)
      if (seen.code == code) found.push_back(seen);
    return found;
  }

  std::vector<Seen> hints;
};

// A hint from another component (no sender) about `document`.
inline void SendInfo(MUpdateInfo& hint, MHintDocument* document, int32_t code, int32_t subCode) {
  hint.SetSource(nullptr, document);
  hint.SetCode(code);
  hint.SetSubCode(subCode);
}
