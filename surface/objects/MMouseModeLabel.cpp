/*
 * Runs the label tool from the dialog's answers to the dropped label. TakeProperties stores the
 * values, CreateLabel builds a label and its drawing record from them, MouseMove drags the label,
 * and LButtonDown places it and announces both objects. Follows guards each mouse method and also
 * sets the engine's transform for the label, which the coordinate conversion in MouseMove relies
 * on. The handles label_ and record_ keep the objects alive, while pending_ is a plain pointer
 * into label_, so the three are set and cleared together.
 */
#include "surface/objects/MMouseModeLabel.h"

#include <cfloat>
#include <cmath>

#include "imaging/objects/IVParImageSeg2D.h"
#include "objects/AnnounceCreated.h"
#include "objects/IVAxis.h"
#include "objects/IVEngine.h"
#include "objects/IVScene.h"
#include "objects/ObjectCursor.h"
#include "platform/MessageBoxService.h"
#include "surface/objects/IVLabel.h"
#include "surface/objects/IVParSTLData.h"
#include "surface/objects/LabelProperties.h"

void MMouseModeLabel::PresetProperties(LabelProperties& properties, const MMaskTable* table) const {
  properties.text = "";
  // The 0.01 keeps a value stored slightly too low from printing one tenth less: 3.0 becomes 3.01
  // and prints "3.0".
  properties.size.Format("%3.1f", double(size) + 0.01);
  properties.depth.Format("%3.1f", double(depth) + 0.01);
  properties.direction = vertical != 0 ? 1 : 0;
  properties.view = viewFromTop != 0 ? 0 : 1;
  properties.SetMask(table, uint16_t(maskIndex));
}

bool MMouseModeLabel::TakeProperties(const LabelProperties& properties, MString* error) {
  // The steps go into locals first, so a bad depth cannot leave a new size behind with the old
  // depth.
  float newSize = 0.0f, newDepth = 0.0f;
  const char* refusal = nullptr;
  if (properties.text.GetLength() > IVLabel::kMaxTextLength)
    refusal = "The label text is too long.";
  else if (properties.GetMask() > uint16_t(IVLabel::kMaxMask))
    refusal = "A label can belong to the masks 1 to 16 only.";
  else if (!LabelProperties::StepValue(properties.size.c_str(), newSize))
    refusal = "The label size is no positive number.";
  else if (!LabelProperties::StepValue(properties.depth.c_str(), newDepth))
    refusal = "The label depth is no positive number.";
  if (refusal != nullptr) {
    if (error != nullptr) *error = refusal;
    return false;
  }
  size = newSize;
  depth = newDepth;
  vertical = properties.direction == 1 ? 1 : 0;
  viewFromTop = properties.view == 0 ? 1 : 0;
  maskIndex = properties.GetMask();
  return true;
}

void MMouseModeLabel::ColourRecord(IVEngine& engine, IVParSTLData& record) const {
  const IVScene* scene = engine.GetScene();
  IVParImageSeg2D* slice = scene != nullptr ? IVParImageSeg2D::From(scene->GetCurrentPar()) : nullptr;
  const MPalette* palette = slice != nullptr ? slice->GetPalette().Get() : nullptr;
  // The mask's colour sits maskIndex entries after the slice's reservedLowCopy: with 200 there,
  // mask 3 uses entry 203. An index above 255 is not looked up and the fixed colours apply.
  const uint32_t index = slice != nullptr ? uint32_t(slice->reservedLowCopy) + maskIndex : 0;
  const PALETTEENTRY* entry =
      palette != nullptr && index <= 255 ? palette->GetEntryAddress(uint16_t(index)) : nullptr;
  record.colors[1] = MColor(0, 0, 0);
  if (entry != nullptr) {
    const MColor colour(entry->peRed, entry->peGreen, entry->peBlue);
    record.IVParBaseLine::color = colour;
    record.colors[2] = colour;
  } else {
    record.IVParBaseLine::color = MColor(kLineColour[0], kLineColour[1], kLineColour[2]);
    record.colors[2] = MColor(kFaceColour[0], kFaceColour[1], kFaceColour[2]);
  }
  record.count = 1;
}

bool MMouseModeLabel::CreateLabel(const char* text, IVEngine& engine, IVAxisOrient& axis,
                                  MString* error) {
  // The old label goes first, so every failure below leaves none pending. The members are set only
  // at the end, once the new label has been placed.
  DiscardPending();
  MObjectRef object("IVLabel"), record("IVParSTLData");
  IVLabel* label = IVLabel::From(object);
  IVParSTLData* par = IVParSTLData::From(record.GetObject());
  if (label == nullptr || par == nullptr) {
    if (error != nullptr) *error = "The label could not be made.";
    return false;
  }
  if (!label->SetText(text)) {
    if (error != nullptr) error->Format("The label text is longer than %d characters.",
                                        IVLabel::kMaxTextLength);
    return false;
  }
  label->IVObject::SetAxis(&axis);
  const float origin[3] = {0.0f, 0.0f, 0.0f};
  for (int k = 0; k < 3; ++k) label->start[k] = label->end[k] = origin[k];
  // The baseline's direction is stored as geometry: (0, 1, 0) for vertical, (1, 0, 0) for
  // horizontal. LabelProperties::Preset reads it back by comparing the y values of start and end.
  label->end[vertical != 0 ? 1 : 0] = 1.0f;
  label->SetMask(int32_t(maskIndex));
  label->size = size;
  label->depth = depth;
  label->viewFromTop = viewFromTop;
  if (!label->PlaceWithClassFont(error)) return false;
  par->displayMode = IVParSTLData::kModeSurface;
  ColourRecord(engine, *par);
  label->bandShown = 0;
  label_ = object;
  record_ = record;
  pending_ = label;
  return true;
}

void MMouseModeLabel::DiscardPending() {
  pending_ = nullptr;
  label_ = MObjectRef();
  record_ = MObjectRef();
}

bool MMouseModeLabel::Follows(IVEngine& engine, float depth) const {
  // The depth −FLT_MAX marks a pixel where nothing was drawn. It must be turned away before it can
  // be converted into an object position.
  if (pending_ == nullptr || depth == -FLT_MAX) return false;
  engine.SetTransformForObject(*pending_, IVEngine::kModeDevice);
  return IVLabel::PartForView(engine) == IVLabel::kKeepZ;
}

bool MMouseModeLabel::SetCursor(IVEngine& engine, int32_t, int32_t, float depth) {
  if (!Follows(engine, depth)) return false;
  object_cursor::Show(object_cursor::kCross);
  return true;
}

void MMouseModeLabel::MouseMove(IVEngine& engine, uint32_t, int32_t x, int32_t y, float depth) {
  if (!Follows(engine, depth)) return;
  IVLabel& label = *pending_;
  if (!label.IsDragging()) {
    // The first move: the text box goes to the picked depth, centred under the pointer.
    float q[3] = {float(x), float(y), depth};
    engine.DeviceToObject(q[0], q[1], q[2]);
    if (!std::isfinite(q[0]) || !std::isfinite(q[1]) || !std::isfinite(q[2])) return;
    // The midpoint of end and corner is the centre of the text box. With end (4, 0) and corner (0,
    // 2) it is (2, 1), so a pointer at (10, 5) shifts all three points by (8, 4).
    const float shift[2] = {q[0] - (label.end[0] + label.corner[0]) / 2,
                            q[1] - (label.end[1] + label.corner[1]) / 2};
    for (float* point : {label.start, label.end, label.corner}) {
      point[0] += shift[0];
      point[1] += shift[1];
      point[2] = q[2];
    }
    // The box is brought into the volume before BeginDrag, so the drag starts from a position that
    // is already allowed.
    label.KeepInVolume();
    label.BeginDrag(engine, float(x), float(y), IVLabel::kKeepZ);
  }
  label.Drag(engine, float(x), float(y));
}

bool MMouseModeLabel::LButtonDown(IVEngine& engine, uint32_t flags, int32_t x, int32_t y,
                                  float depth) {
  if (!Follows(engine, depth)) return MMouseMode::LButtonDown(engine, flags, x, y, depth);
  // A press without a move before it places the label where the move would have.
  if (!pending_->IsDragging()) MouseMove(engine, flags, x, y, depth);
  IVLabel& label = *pending_;
  MString error;
  // The label may still not be dragging here, as MouseMove gives up when the converted point is
  // not finite. It is then placed where it stands.
  const bool placed = label.IsDragging() ? label.EndDrag(engine, float(x), float(y), &error)
                                         : label.PlaceWithClassFont(&error);
  if (!placed) vx::platform::ShowMessageBox(error.c_str(), MB_OK | MB_ICONEXCLAMATION);
  label.bandShown = 0;
  // The handles stay alive while the hint is delivered; the document keeps its own.
  const MObjectRef object = label_, record = record_;
  // The pending state is cleared before the announcement, so code that runs during delivery finds
  // no pending label.
  DiscardPending();
  AnnounceCreated(engine, object.GetObject(), record.GetObject());
  return true;
}
