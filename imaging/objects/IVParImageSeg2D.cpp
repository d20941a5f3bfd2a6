/*
 * Derives the palette entries of a slice image from the current mask's colour and the shade and
 * mask display choices. UpdatePalette works out where the ramps lie, StoreLayout records that and
 * makes the grey window map into the grey ramp, and the ramp colours are written afterwards. The
 * threshold preview reads the window's table back to find the entries it colours, so the layout
 * has to be stored first.
 */
#include "imaging/objects/IVParImageSeg2D.h"

#include <algorithm>
#include <new>

#include "imaging/MMask.h"
#include "imaging/MMaskTable.h"

MDynClass IVParImageSeg2D::classIVParImageSeg2D =
    MDynClass::Register("IVParImageSeg2D", &IVParImageSeg2D::Create, "IVPar");

MDynBase* IVParImageSeg2D::Create() { return new (std::nothrow) IVParImageSeg2D; }

IVParImageSeg2D::IVParImageSeg2D() {
  if (MPalette* palette = palette_.Get()) palette->LoadSystemPalette();
}

MDynBase* IVParImageSeg2D::CreateNew() const { return Duplicate(*this, classIVParImageSeg2D); }

const MDynClass* IVParImageSeg2D::GetDynClass() const { return &classIVParImageSeg2D; }

void* IVParImageSeg2D::Cast(const MDynClass* descriptor) {
  return descriptor == &classIVParImageSeg2D ? this : IVPar::Cast(descriptor);
}

// Cast returns a void pointer to the IVParImageSeg2D part itself, which is what makes this
// static_cast valid; one straight from MDynBase would not compile across the virtual base IVPar.
IVParImageSeg2D* IVParImageSeg2D::From(MDynBase* object) {
  return object != nullptr ? static_cast<IVParImageSeg2D*>(object->Cast(&classIVParImageSeg2D))
                           : nullptr;
}

namespace {

// C with each channel multiplied by f and truncated.
MColor Scaled(const MColor& c, float f) {
  // The clamp precedes the conversion because a float outside the range of uint8_t has no defined
  // result; 200 at 0.25 gives 50.
  const auto channel = [f](uint8_t v) {
    return uint8_t(std::clamp(float(v) * f, 0.0f, 255.0f));
  };
  return MColor(channel(c.red), channel(c.green), channel(c.blue));
}

// The ramp length of a layout: half of what the reserved entries (and the mask colours) leave.
uint8_t RampLength(int32_t free) { return uint8_t(std::clamp(free / 2, 0, 255)); }

}  // namespace

void IVParImageSeg2D::StoreLayout(uint8_t grey, uint8_t overlay, uint8_t length) {
  if (grey == greyRampStart && overlay == overlayRampStart && length == rampLength) return;
  greyRampStart = grey;
  overlayRampStart = overlay;
  rampLength = length;
  // An empty ramp would end at grey - 1, below its own start, so the window keeps its former
  // output range.
  if (length == 0) return;
  greyWindow.SetLimits(grey, uint8_t(grey + length - 1));
  greyWindow.Build(greyWindow.GetLow(), greyWindow.GetHigh());
}

void IVParImageSeg2D::UpdatePalette(const MMaskTable& masks, const MGreyWindow12& greyTable) {
  MPalette* palette = palette_.Get();
  const MMask* mask = masks.GetMask(MMaskTable::kCurrentMask);
  if (palette == nullptr || mask == nullptr) return;
  const MColor c = mask->GetColor();
  const MColor black(0, 0, 0), white(255, 255, 255);
  const int32_t p = palette->GetLowReserved(), q = palette->GetHighReserved();

  if (shadeChoice <= 2) {
    for (uint16_t i = 0; i < MMaskTable::kMaskCount; ++i) {
      const MColor colour = masks.GetMask(i)->GetColor();
      palette->SetEntries(uint16_t(p + i), 1, colour, colour);
    }
    reservedLowCopy = uint8_t(p);
    // With 10 entries reserved at each end the length is (256 - 10 - 10 - 16) / 2 = 110: grey
    // takes 26 to 135 and overlay 136 to 245, just below the upper reserved entries.
    const uint8_t length = RampLength(256 - q - p - 16);
    StoreLayout(uint8_t(p + 16), uint8_t(p + 16 + length), length);
    if (rampLength == 0) return;
    const MColor greyEnd = shadeChoice == 0 ? white : black;
    palette->SetEntries(greyRampStart, rampLength, black, greyEnd);
    MColor from = Scaled(c, 0.25f), to = c;
    if (maskDisplayChoice == 2) {
      from = shadeChoice == 2 ? white : black;
      to = white;
    } else if (maskDisplayChoice > 2) {
      from = to = black;
    }
    palette->SetEntries(overlayRampStart, rampLength, from, to);
    return;
  }
  if (shadeChoice != kThresholdPreview) return;

  if (reservedLowCopy != greyRampStart || rampLength == 0) {
    const uint8_t length = RampLength(256 - q - p);
    StoreLayout(uint8_t(p), uint8_t(p + length), length);
  }
  if (rampLength == 0) return;
  palette->SetEntries(greyRampStart, rampLength, black, white);
  const uint16_t low12 = std::min<uint16_t>(mask->GetLow(0), 4095);
  const uint16_t high12 = std::min<uint16_t>(mask->GetHigh(0), 4095);
  const uint8_t* window = greyWindow.GetTable();
  // The window's table yields palette indices, not grey values, so lo and hi can address entries
  // directly.
  const int32_t lo = window[greyTable.DisplayOf(low12)];
  const int32_t hi = window[greyTable.DisplayOf(high12)];
  // A reversed pair would make the count below negative and wrap in uint16_t: 80 and 60 give -19,
  // which becomes 65517.
  if (hi < lo) return;
  const float g = float(greyRampStart), length = float(rampLength);
  // Written after the grey ramp so that it replaces those entries, both ends included. Brightness
  // follows the position in the ramp: with g 10 and L 118, index 69 gets C at 59 / 118, half
  // strength.
  palette->SetEntries(uint16_t(lo), uint16_t(hi - lo + 1), Scaled(c, (float(lo) - g) / length),
                      Scaled(c, (float(hi) - g) / length));
}
