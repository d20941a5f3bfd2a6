/*
 * Keeps the bar's rows, flags and background in step with the program through hints. Incoming
 * hints go to OnHint, which updates the held document, model and settings and returns a Change
 * naming the controls to redraw. Rebuild assigns surfaces to rows and Refresh derives one row's
 * view from its surface. The press, toggle and choose methods work the other way: they fill a hint
 * supplied by the caller, who has to send it. Those hints name bar_ as their source, which lets
 * OnHint recognise them when they come back.
 */
#include "cad/VisBar3DModel.h"

#include "objects/MUpdateInfo.h"
#include "objects/MUpdateSTLBased.h"
#include "surface/objects/IVSrf.h"

namespace {

// Goes into slot 0 of an outgoing settings hint. OnHint takes a non-zero value there as enabling
// the check boxes and zero as disabling them.
constexpr int32_t kSettingsChanged = 1;

}  // namespace

VisBar3DModel::Change VisBar3DModel::OnHint(MUpdateBase& hint) {
  Change change;
  // The press and toggle methods have already updated the rows and flags before their hint goes
  // out, so its echo has nothing to add.
  if (hint.IsSentBy(bar_)) return change;
  if (auto* info = static_cast<MUpdateInfo*>(hint.Cast(&MUpdateInfo::classMUpdateInfo))) {
    switch (info->GetCode()) {
      case MUpdateInfo::kProjectOpened:
        document_ = hint.GetDocument();
        model_.Attach(static_cast<MCadModel*>(info->GetPointer(0)));
        Rebuild();
        change.rows = true;
        break;
      case MUpdateInfo::kObjectCreated:
      case MUpdateInfo::kObjectDeleted:
        Rebuild();
        change.rows = true;
        break;
      case MUpdateInfo::kDocumentClosing:
        // Another document closing leaves the bar as it is. The null test keeps a hint without a
        // document from matching when none is remembered.
        if (document_ == nullptr || hint.GetDocument() != document_) break;
        document_ = nullptr;
        model_.Release();
        // With the store released, Rebuild finds no model, and its last loop empties all the rows
        // along with their object references.
        Rebuild();
        change.rows = true;
        break;
      case MUpdateInfo::kViewKind:
        if (info->GetInt(0) != 0) {
          change.enableChecks = true;
          if (info->IsSet(1)) transparency_ = info->GetInt(1) != 0;
          if (info->IsSet(2)) depthShading_ = info->GetInt(2) != 0;
          if (info->IsSet(3) && info->GetPointer(3) != nullptr)
            background_ = *static_cast<const MColor*>(info->GetPointer(3));
        } else {
          change.disableChecks = true;
        }
        ShowTransparencyButtons();
        change.rows = change.data = true;
        break;
      default:
        break;
    }
    return change;
  }
  auto* surface = static_cast<MUpdateSurface*>(hint.Cast(&MUpdateSurface::classMUpdateSurface));
  if (surface == nullptr || document_ == nullptr || !HasStore()) return change;
  if (surface->requestKind != MUpdateSTLBased::kShowHide &&
      surface->requestKind != MUpdateSTLBased::kColour)
    return change;
  for (int k = 0; k < kRows; ++k) {
    const MObjectRef& object = rows_[size_t(k)].object;
    // Objects are matched by address. Empty rows are skipped first, or a hint without an object
    // would match them as null against null.
    if (object.GetObject() == nullptr || object.GetObject() != surface->object.GetObject()) continue;
    Refresh(k);
    change.row = k;
    break;
  }
  return change;
}

void VisBar3DModel::Rebuild() {
  int k = 0;
  if (MCadModel* model = model_.GetPtr()) {
    const MObjectList& surfaces = model->GetSurfaces();
    for (uint32_t i = 0; i < surfaces.GetCount() && k < kRows; ++i) {
      const MObjectRef& entry = *surfaces.GetAt(i);
      // A skipped entry uses up no row: if the second of three entries holds no object, the first
      // and third land in rows 0 and 1.
      if (entry.GetRefCount() <= 0) continue;
      rows_[size_t(k)].object = entry;
      Refresh(k);
      ++k;
    }
  }
  // Rows left over from a longer list are reset. Going from five surfaces to three, rows 3 and 4
  // would otherwise keep showing and referencing old objects.
  for (; k < kRows; ++k) rows_[size_t(k)] = RowState();
}

void VisBar3DModel::Refresh(int k) {
  RowState& row = rows_[size_t(k)];
  const IVSTLBased* surface = IVSrf::From(row.object);
  if (surface == nullptr) {
    // The row keeps its object but gets a default view with filled false, so both press methods
    // refuse it.
    row.view = Row();
    return;
  }
  row.view.filled = true;
  row.view.colour = surface->surfaceColor.GetColorRef();
  row.view.showPicture = surface->IsMeshLoaded() ? kShownPicture : kHiddenPicture;
  row.view.transparencyShown = transparency_ != 0;
  row.view.transparencyPicture = MUpdateSTLBased::TransparencyImage(surface->surfaceColor.kind);
}

void VisBar3DModel::ShowTransparencyButtons() {
  for (RowState& row : rows_) row.view.transparencyShown = row.view.filled && transparency_ != 0;
}

void VisBar3DModel::MakeSettingsHint(MUpdateInfo& hint, bool withBackground) const {
  hint.Clear();
  hint.SetSource(bar_, document_);
  hint.SetCode(MUpdateInfo::kViewKind);
  hint.SetSubCode(0);
  hint.SetInt(0, kSettingsChanged);
  hint.SetInt(1, transparency_);
  hint.SetInt(2, depthShading_);
  if (withBackground) hint.SetPointer(3, &background_);
}

bool VisBar3DModel::PressDirection(int32_t direction, MUpdateInfo& hint) const {
  if (direction < 1 || direction > kDirections) return false;
  hint.Clear();
  hint.SetSource(bar_, document_);
  hint.SetCode(MUpdateInfo::kViewDirection);
  hint.SetSubCode(0);
  hint.SetInt(0, direction);
  return true;
}

void VisBar3DModel::ToggleTransparency(MUpdateInfo& hint) {
  transparency_ = transparency_ == 0;
  ShowTransparencyButtons();
  MakeSettingsHint(hint, false);
}

void VisBar3DModel::ToggleDepthShading(MUpdateInfo& hint) {
  // No row shows depth shading, so unlike ToggleTransparency this leaves the rows alone.
  depthShading_ = depthShading_ == 0;
  MakeSettingsHint(hint, false);
}

void VisBar3DModel::ChooseBackground(uint32_t colorRef, MUpdateInfo& hint) {
  background_.SetColorRef(colorRef);
  MakeSettingsHint(hint, true);
}

bool VisBar3DModel::PressShow(int k, MUpdateSurface& hint) {
  if (k < 0 || k >= kRows) return false;
  RowState& row = rows_[size_t(k)];
  const IVSTLBased* surface = IVSrf::From(row.object);
  if (!row.view.filled || surface == nullptr) return false;
  const bool shown = surface->IsMeshLoaded();
  // Only the picture changes here; the mesh stays as it is until the request is carried out. A
  // shown surface goes from picture 6 to 5 and the hint asks for load 0. A Refresh before that
  // happens brings the old picture back.
  row.view.showPicture = shown ? kHiddenPicture : kShownPicture;
  hint.SetSource(bar_, document_);
  hint.requestKind = MUpdateSTLBased::kShowHide;
  hint.object = row.object;
  hint.load = shown ? 0 : 1;
  return true;
}

bool VisBar3DModel::PressTransparency(int k, MUpdateSurface& hint) {
  if (k < 0 || k >= kRows) return false;
  RowState& row = rows_[size_t(k)];
  IVSrf* surface = IVSrf::From(row.object);
  if (!row.view.filled || surface == nullptr) return false;
  // Unlike PressShow, this changes the surface object itself before the hint is filled, so whoever
  // receives the hint finds the new level already in place.
  surface->surfaceColor.kind = MUpdateSTLBased::NextTransparency(surface->surfaceColor.kind);
  row.view.transparencyPicture = MUpdateSTLBased::TransparencyImage(surface->surfaceColor.kind);
  hint.SetSource(bar_, document_);
  hint.requestKind = MUpdateSTLBased::kColour;
  hint.object = row.object;
  return true;
}
