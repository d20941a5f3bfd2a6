// The drawing state of the render engine: parameters taken from records, routine selection and
// the point and line routines.
#include <cmath>

#include "objects/IVObject.h"
#include "objects/IVViewPoint.h"
#include "scene/render/MRenderEngine.h"

namespace {

uint32_t FragmentOf(const MColor& c) {
  // Packs red into the lowest byte and kind into the highest. The mask clears the low three bits
  // of kind, so red 1, green 2, blue 3, kind 9 gives 0x08030201.
  return (uint32_t(c.red) | uint32_t(c.green) << 8 | uint32_t(c.blue) << 16 |
          uint32_t(c.kind) << 24) &
         0xF8FFFFFFu;
}

// Leaves overrideFlag out, as do the other copy helpers below: the engine sets it through
// SetOverrideFlag, and GetDrawParameters writes it into the record separately.
void CopyClip(IVParClip& to, const IVParClip& from) {
  for (int k = 0; k < 3; ++k) {
    to.normal[k] = from.normal[k];
    to.point[k] = from.point[k];
  }
  to.enabled = from.enabled;
}

void CopyPoint(IVParBasePoint& to, const IVParBasePoint& from) {
  to.color = from.color;
  to.penStyle = from.penStyle;
  to.mixMode = from.mixMode;
  to.markerSize = from.markerSize;
}

void CopyLine(IVParBaseLine& to, const IVParBaseLine& from) {
  to.color = from.color;
  to.penStyle = from.penStyle;
  to.mixMode = from.mixMode;
  to.penWidth = from.penWidth;
}

void CopyTriangle(IVParTriangle& to, const IVParTriangle& from) {
  // Copies the whole colour array whatever the mode; count is the triangle mode that later selects
  // the routine.
  for (int k = 0; k < IVParTriangle::kColors; ++k) to.colors[k] = from.colors[k];
  to.count = from.count;
}

void CopyDepth(IVParDepth& to, const IVParDepth& from) {
  to.colors.Copy(from.colors);
  to.enabled = from.enabled;
  to.minIntensity = from.minIntensity;
}

}  // namespace

// The five parts share one flag value, so an override taken from one part of a record holds for
// the whole drawing state.
void MRenderEngine::SetOverrideFlag(uint8_t flag) {
  point_.overrideFlag = line_.overrideFlag = triangle_.overrideFlag = flag;
  clip_.overrideFlag = depth_.overrideFlag = flag;
}

void MRenderEngine::ToPaletteIndex(MColor& colour) {
  // Without a palette the colour stays as it came.
  if (MPalette* palette = palette_.Get()) palette->MatchColour(colour);
}

void MRenderEngine::ToRGB(MColor& colour) {
  // Colours that are not palette indices need no expansion and pass unchanged.
  if (colour.kind != MColor::kPaletteIndex) return;
  if (MPalette* palette = palette_.Get()) palette->ExpandColour(colour);
}

// Brings a colour into the form the current pixel format draws with; for other formats it is left
// alone.
void MRenderEngine::ConvertColour(MColor& colour) {
  if (settings_.pixelFormat == kPixelIndexed) {
    ToPaletteIndex(colour);
  } else if (settings_.pixelFormat == kPixelTrueColour || settings_.pixelFormat == kPixelLayered) {
    ToRGB(colour);
  }
}

// Takes over whichever parts the record contains. The result tells whether a known part was found,
// not whether it was applied: a part held back by the override flag still gives true. The clip
// part comes first because it decides the clip bit that the routine selection of the later parts
// reads.
bool MRenderEngine::SetDrawParameters(IVPar& record, uint8_t force) {
  // The clip bit on entry is the permission to clip. It may be cleared below so that unclipped
  // routines are chosen, and it is put back at the end for the next record.
  const uint32_t allowClip = settings_.renderFlags & IVParEngine::kClipPlane;
  bool result = false;
  bool reselect = force != 0;
  // The engine keeps a state applied with the override flag against records without it.
  const bool blocked = GetOverrideFlag() != 0 && record.overrideFlag == 0;
  const uint8_t flag = record.overrideFlag;

  if (const IVParClip* part = IVParClip::From(&record); part == nullptr) {
    // A record without a clip part draws unclipped, so its routines have to be selected again.
    settings_.renderFlags &= ~IVParEngine::kClipPlane;
    reselect = true;
  } else {
    result = true;
    if (!blocked) {
      // The record may be the engine's own part, as when DeriveFromSceneToFrame passes clip_;
      // there is nothing to copy then.
      if (part != &clip_) CopyClip(clip_, *part);
      SetOverrideFlag(flag);
      if (clip_.enabled) {
        float* n = clip_.normal;
        const double length =
            std::sqrt(double(n[0]) * n[0] + double(n[1]) * n[1] + double(n[2]) * n[2]);
        // Scales the normal to length 1, for example (0, 3, 4) to (0, 0.6, 0.8). A zero normal is
        // left as it is, which avoids a division by zero.
        if (length > 0) {
          for (int k = 0; k < 3; ++k) n[k] = float(n[k] / length);
        }
        // The plane coefficients hold for the present kObjectToDevice; once that changes, the clip
        // part has to be applied again.
        ClipPlaneToScreen(planeC_, planeA_, planeB_, chain_[kObjectToDevice], clip_.normal,
                          clip_.point);
      } else {
        settings_.renderFlags &= ~IVParEngine::kClipPlane;
        reselect = true;
      }
    }
  }
  if (const IVParBasePoint* part = IVParBasePoint::From(&record)) {
    result = true;
    if (!blocked) {
      if (part != &point_) CopyPoint(point_, *part);
      SetOverrideFlag(flag);
      // Converts the engine's copy, not the caller's record, so GetDrawParameters later hands out
      // the converted colour.
      ConvertColour(point_.color);
      if (reselect) SelectPointRoutine();
    }
  }
  if (const IVParBaseLine* part = IVParBaseLine::From(&record)) {
    result = true;
    if (!blocked) {
      if (part != &line_) CopyLine(line_, *part);
      SetOverrideFlag(flag);
      ConvertColour(line_.color);
      if (reselect) SelectLineRoutine();
    }
  }
  if (const IVParTriangle* part = IVParTriangle::From(&record)) {
    result = true;
    if (!blocked) {
      if (part != &triangle_) CopyTriangle(triangle_, *part);
      SetOverrideFlag(flag);
      for (MColor& colour : triangle_.colors) ConvertColour(colour);
      // Must follow the copy, since the routine depends on the new count as well as on the clip
      // bit.
      if (reselect) SelectTriangleRoutine(triangle_);
    }
  }
  if (const IVParDepth* part = IVParDepth::From(&record)) {
    result = true;
    if (!blocked) {
      if (part != &depth_) CopyDepth(depth_, *part);
      SetOverrideFlag(flag);
      minIntensity_ = depth_.minIntensity;
      // The list is rebuilt from scratch; without the clear, each applied depth record would
      // append its entries to the old ones.
      rampStarts_.clear();
      for (uint32_t i = 0; i < depth_.colors.GetCount(); ++i) {
        rampStarts_.push_back(depth_.colors.GetAt(i)->red);
      }
    }
  }
  // Restores the permission saved on entry. The routines chosen above keep their unclipped form,
  // as they are stored as pointers and do not read the bit when drawing.
  settings_.renderFlags |= allowClip;
  return result;
}

// The counterpart of SetDrawParameters: fills whichever parts the record has and stamps them with
// the engine's override flag. A record saved here and applied again later also brings that flag
// back.
void MRenderEngine::GetDrawParameters(IVPar& record) {
  const uint8_t flag = GetOverrideFlag();
  if (IVParDepth* part = IVParDepth::From(&record)) {
    CopyDepth(*part, depth_);
    part->overrideFlag = flag;
  }
  if (IVParClip* part = IVParClip::From(&record)) {
    CopyClip(*part, clip_);
    part->overrideFlag = flag;
  }
  if (IVParBaseLine* part = IVParBaseLine::From(&record)) {
    CopyLine(*part, line_);
    part->overrideFlag = flag;
  }
  if (IVParBasePoint* part = IVParBasePoint::From(&record)) {
    CopyPoint(*part, point_);
    part->overrideFlag = flag;
  }
  if (IVParTriangle* part = IVParTriangle::From(&record)) {
    CopyTriangle(*part, triangle_);
    part->overrideFlag = flag;
  }
}

// Reads the clip bit as it stands at the call, which within SetDrawParameters may be temporarily
// cleared. A change of pixel format or clipping takes effect only once a routine is selected
// again.
void MRenderEngine::SelectPointRoutine() {
  const bool clip = (settings_.renderFlags & IVParEngine::kClipPlane) != 0;
  switch (settings_.pixelFormat) {
    case kPixelIndexed:
      pointRoutine_ = clip ? &MRenderEngine::PointIndexedClipped : &MRenderEngine::PointIndexed;
      break;
    case kPixelTrueColour:
      pointRoutine_ = clip ? &MRenderEngine::PointRGBClipped : &MRenderEngine::PointRGB;
      break;
    case kPixelLayered:
      pointRoutine_ = clip ? &MRenderEngine::PointLayeredClipped : &MRenderEngine::PointLayered;
      break;
    default:
      // An unknown format gets a routine that draws nothing, so the pointer can still be called.
      pointRoutine_ = &MRenderEngine::NoPoint;
  }
}

void MRenderEngine::SelectLineRoutine() {
  const bool clip = (settings_.renderFlags & IVParEngine::kClipPlane) != 0;
  switch (settings_.pixelFormat) {
    case kPixelIndexed:
      lineRoutine_ = clip ? &MRenderEngine::LineIndexedClipped : &MRenderEngine::LineIndexed;
      break;
    case kPixelTrueColour:
      lineRoutine_ = clip ? &MRenderEngine::LineRGBClipped : &MRenderEngine::LineRGB;
      break;
    case kPixelLayered:
      lineRoutine_ = clip ? &MRenderEngine::LineLayeredClipped : &MRenderEngine::LineLayered;
      break;
    default:
      lineRoutine_ = &MRenderEngine::NoLine;
  }
}

void MRenderEngine::SelectTriangleRoutine(const IVParTriangle& part) {
  // The mode is fixed into the chosen routine, while the colours are read from triangle_ at
  // drawing time.
  triangleRoutine_ = TriangleRoutineFor(
      settings_.pixelFormat, (settings_.renderFlags & IVParEngine::kClipPlane) != 0, part.count);
}

// --- Points and lines ----------------------------------------------------------------------------

bool MRenderEngine::PointIndexed(const Point3f& p) {
  // For the indexed format the red component carries the palette index, which ConvertColour has
  // put there when a palette is set.
  return buffer_.DrawPoint(p, point_.color.red, point_.markerSize);
}

bool MRenderEngine::PointIndexedClipped(const Point3f& p) {
  // The plane values are the ones ClipPlaneToScreen last wrote; they are passed in the order C, A,
  // B, as in the other clipped routines.
  return buffer_.DrawPointClipped(p, point_.color.red, point_.markerSize, planeC_, planeA_,
                                  planeB_);
}

bool MRenderEngine::PointRGB(const Point3f& p) {
  return buffer_.DrawPointRGB(p, point_.color.ToRGBQuad(), point_.markerSize);
}

bool MRenderEngine::PointRGBClipped(const Point3f& p) {
  return buffer_.DrawPointRGBClipped(p, point_.color.ToRGBQuad(), point_.markerSize, planeC_,
                                     planeA_, planeB_);
}

bool MRenderEngine::PointLayered(const Point3f& p) {
  // The layered format draws into layers_ rather than buffer_ and takes the colour as a packed
  // fragment with its kind in the top byte.
  return layers_.RasterisePoint(p, FragmentOf(point_.color), point_.markerSize);
}

bool MRenderEngine::PointLayeredClipped(const Point3f& p) {
  return layers_.RasterisePointClipped(p, FragmentOf(point_.color), point_.markerSize, planeC_,
                                       planeA_, planeB_);
}

// Reports false, so a caller can tell that nothing was drawn.
bool MRenderEngine::NoPoint(const Point3f&) { return false; }

bool MRenderEngine::LineIndexed(const Point3f& p, const Point3f& q) {
  return buffer_.DrawLine(p, q, line_.color.red);
}

bool MRenderEngine::LineIndexedClipped(const Point3f& p, const Point3f& q) {
  return buffer_.DrawLineClipped(p, q, line_.color.red, planeC_, planeA_, planeB_);
}

bool MRenderEngine::LineRGB(const Point3f& p, const Point3f& q) {
  return buffer_.DrawLineRGB(p, q, line_.color.ToRGBQuad());
}

bool MRenderEngine::LineRGBClipped(const Point3f& p, const Point3f& q) {
  return buffer_.DrawLineRGBClipped(p, q, line_.color.ToRGBQuad(), planeC_, planeA_, planeB_);
}

bool MRenderEngine::LineLayered(const Point3f& p, const Point3f& q) {
  return layers_.RasteriseSegment(p, q, FragmentOf(line_.color));
}

bool MRenderEngine::LineLayeredClipped(const Point3f& p, const Point3f& q) {
  return layers_.RasteriseSegmentClipped(p, q, FragmentOf(line_.color), planeC_, planeA_, planeB_);
}

bool MRenderEngine::NoLine(const Point3f&, const Point3f&) { return false; }

bool MRenderEngine::DrawBackgroundObject(IVObject& object, IVPar* record, IVViewPoint& viewPoint) {
  IVFrameImage frame = GetFrameImage();
  // Without frame pixels there is nothing to draw into, and the object is not asked.
  if (frame.pixels == nullptr) return false;
  return object.DrawExtra(frame, *this, record, viewPoint);
}
