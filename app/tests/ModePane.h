#pragma once
// A pane for the modes' tests: a true-colour render engine of w × h pixels shown 1:1 in
// (0, 0, w − 1, h − 1) of a target, on a scene whose view window is the same rectangle, its chain
// built for device pixels; and a document that keeps what the creation modes announce.
#include <cstdint>
#include <vector>

#include "foundation/MObjectRef.h"
#include "objects/HintRouting.h"
#include "objects/IVEngine.h"
#include "objects/MUpdateInfo.h"
#include "scene/render/MRenderEngine.h"
#include "scene/render/MScene.h"
#include "scene/tests/DibTestSupport.h"

struct ModePane {
  ModePane(int32_t w, int32_t h) : target(w, h) {
    engine.SetSettings(IVParEngine(0, IVEngine::kPixelTrueColour, 15));
    int32_t width = w, height = h;
    engine.Resize(width, height);
    engine.SetDC(target.dc());
    engine.SetScene(&scene);
    engine.SetViewport(0, 0, w - 1, h - 1, 1.0f);
    scene.SetWindow(0, 0, float(w - 1), float(h - 1));
    engine.SetObject(scene);
    engine.SetTransformMode(0);
    engine.BuildViewTransform(IVEngine::kModeDevice);
  }
  std::vector<uint32_t> Pixels() const { return target.Pixels(); }
  MRenderEngine engine;
  MScene scene;
  Target target;
};

// Keeps the object and record of every hint 13 (object created) it receives, with the sender.
class CreatedObjects : public MHintDocument {
 public:
  struct Created {
    MObjectRef object, record;
    const void* sender = nullptr;
  };
  void SendUpdate(MUpdateBase& hint) override {
    auto* info = static_cast<MUpdateInfo*>(hint.Cast(&MUpdateInfo::classMUpdateInfo));
    if (info == nullptr || info->GetCode() != MUpdateInfo::kObjectCreated) return;
    Created created;
    created.object.AssignObject(info->GetObject(0));
    created.record.AssignObject(info->GetObject(1));
    created.sender = hint.GetSender();
    made.push_back(created);
  }
  std::vector<Created> made;
};
