#pragma once
// IVParImageSeg2D: the display part of an image slice record (IVParImageSeg3D derives from it):
// the 256-colour palette the slice image is drawn in, its layout of a grey ramp and an overlay
// ramp (with, in front of them, the 16 mask colours), the 8-bit grey window that maps the
// volume's display values into the grey ramp, and the shade and mask display choices of the 2D
// visualisation bar.
//
// The palette is made at construction (256 black entries, then the screen's system palette and
// its reserved counts, MPalette::LoadSystemPalette) and shared by clones: a clone's
// UpdatePalette changes the colours of every record sharing it. The layout bytes stay 0 (an
// empty layout) until the first UpdatePalette.
//
// Registered as "IVParImageSeg2D", base "IVPar", with a create function; not stored.
#include <cstdint>

#include "foundation/MDynClass.h"
#include "foundation/MHandle.h"
#include "objects/IVPar.h"
#include "objects/MPalette.h"
#include "scene/MGreyWindow8.h"
#include "scene/MGreyWindowTable.h"

class MMaskTable;

class IVParImageSeg2D : public virtual IVPar {
 public:
  static MDynClass classIVParImageSeg2D;
  static MDynBase* Create();

  // Shade choices: 0 grey with the mask overlay, 1 black with the overlay, 2 black with a bright
  // overlay (the bar's three choices); kThresholdPreview while the Thresholding tool is active.
  static constexpr uint16_t kThresholdPreview = 3;

  // A new palette (see above), all masks visible, identity grey window, choices 0.
  IVParImageSeg2D();
  IVParImageSeg2D(const IVParImageSeg2D& other) = default;
  IVParImageSeg2D& operator=(const IVParImageSeg2D& other) = default;
  ~IVParImageSeg2D() override = default;

  // Rebuilds the palette for the table's current mask (colour C) and the shade choice:
  //   0, 1, 2: the layout with the mask colours (entries P + i the colour of mask i, grey ramp
  //            from g = P + 16, both ramps L = (256 − Q − P − 16) / 2 long, overlay from g + L;
  //            P and Q the palette's reserved low and high counts), then the ramps:
  //              choice 0: grey black → white, overlay C·0.25 → C;
  //              choice 1: grey all black, overlay C·0.25 → C;
  //              choice 2: grey all black, overlay C·0.25 → C;
  //            with mask display choice 2 the overlay is black → white (choices 0 and 1) or all
  //            white (choice 2); with a mask display choice above 2 it is all black.
  //   3:       keeps a layout with mask colours when one is in place, else the plain layout (g =
  //            P, L = (256 − Q − P) / 2); the grey ramp black → white, and the palette indices
  //            lo .. hi of the mask's first threshold pair (12-bit values limited to 4095,
  //            through the grey table to 8 bits, through this record's grey window to indices)
  //            a ramp C·((lo − g) / L) → C·((hi − g) / L). hi < lo changes no entry.
  //   other:   nothing.
  // When the layout changes, the grey window's output range becomes g .. g + L − 1 and the
  // window is rebuilt with its input limits. A palette whose reserved counts leave no room for
  // the ramps (L of 0) gets the layout bytes and no ramps.
  void UpdatePalette(const MMaskTable& masks, const MGreyWindow12& greyTable);

  // The bit of mask n shows that mask in the overlay.
  uint32_t visibleMasks = 0xFFFFFFFFu;
  // The palette's reserved low count at the last layout with mask colours.
  uint8_t reservedLowCopy = 0;
  uint8_t greyRampStart = 0;
  uint8_t overlayRampStart = 0;
  uint8_t rampLength = 0;
  // Maps the volume's 8-bit values into the grey ramp; its input limits are the view's contrast.
  MGreyWindow8 greyWindow;
  uint16_t shadeChoice = 0;
  uint16_t maskDisplayChoice = 0;
  // The part code the last cursor request on the image slice named.
  uint32_t currentPart = 0;

  MHandle<MPalette>& GetPalette() { return palette_; }

  MDynBase* CreateNew() const override;
  const MDynClass* GetDynClass() const override;
  void* Cast(const MDynClass* descriptor) override;
  static IVParImageSeg2D* From(MDynBase* object);

 private:
  // Stores a layout (g, o, L) and, when it differs from the stored one, sets the grey window's
  // output range and rebuilds it.
  void StoreLayout(uint8_t grey, uint8_t overlay, uint8_t length);

  MHandle<MPalette> palette_;
};
