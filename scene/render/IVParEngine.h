#pragma once
// IVParEngine: the settings record of a render engine. Registered as "IVParEngine" (base
// "IVPar") with a create function giving the defaults; not stored (Write and Read transfer
// nothing and succeed).
//
//   renderFlags  kDepthShading (1): depth shading after the 3D pass; kClipPlane (2): the clip
//                plane may cut (selects the clipped routines); kDeviceBitmap (4): the frame is
//                stored as a device-dependent bitmap, and a request of the direct pass redoes
//                the overlay pass too; kKeepAspect (8): keep the frame's aspect ratio in the
//                destination rectangle. Default 8.
//   pixelFormat  IVEngine::kPixelIndexed (1, default), kPixelTrueColour (2), kPixelLayered (8)
//                or kPixelNone (4).
//   drawPasses   IVObject::kPass3D (1), kPassOverlay (2), kPassDirect (4), kPassBackground (8);
//                default 15.
#include <cstdint>

#include "foundation/MDynClass.h"
#include "objects/IVPar.h"

class IVParEngine : public virtual IVPar {
 public:
  static MDynClass classIVParEngine;
  static MDynBase* Create();

  static constexpr uint32_t kDepthShading = 1;
  static constexpr uint32_t kClipPlane = 2;
  static constexpr uint32_t kDeviceBitmap = 4;
  static constexpr uint32_t kKeepAspect = 8;

  IVParEngine() = default;
  IVParEngine(uint32_t flags, uint32_t format, uint8_t passes)
      : renderFlags(flags), pixelFormat(format), drawPasses(passes) {}

  uint32_t renderFlags = kKeepAspect;
  uint32_t pixelFormat = 1;
  uint8_t drawPasses = 15;

  // A new record with this one's values (the override flag included), count 0.
  MDynBase* CreateNew() const override;
  const MDynClass* GetDynClass() const override;
  void* Cast(const MDynClass* descriptor) override;
  static IVParEngine* From(MDynBase* object);
};
