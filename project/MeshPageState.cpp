/*
 * Keeps the object list of a page that shows either 3D surfaces or STL links, depending on kind_,
 * and carries out its edits, deletions, exports and move or rotate modes. Refill copies the
 * matching references from the CAD model into objects_, and row numbers are indexes into that
 * vector, so they hold until the next Refill. Hints from elsewhere come in through OnHint, which
 * tells the caller whether to refill, update one row or react to a mode. Outgoing hints name the
 * page as sender and are ignored on return, so mode_ is set by the page itself before it sends.
 */
#include "project/MeshPageState.h"

#include "app/MProgress.h"
#include "cad/CadIgesEntities.h"
#include "cad/IgesWriter.h"
#include "cad/MCadModel.h"
#include "foundation/MessageBoxes.h"
#include "objects/MUpdateInfo.h"
#include "objects/MUpdateMouse.h"
#include "objects/MUpdateObjectManipulateInit.h"
#include "objects/MUpdateSTLBased.h"
#include "project/PageColours.h"
#include "project/PageSelection.h"
#include "project/TransparencyLevel.h"
#include "surface/objects/IVSTLLink.h"
#include "surface/objects/IVSrf.h"

namespace {

// The list pictures with a window for the colour: a plain one and the 3D surface's.
constexpr int32_t kPlainSwatch = 4;
constexpr int32_t kSurfaceSwatch = 14;

// The hint of the page's kind, with the page as sender.
struct MeshHint {
  // Both hint objects are built, but `hint` selects the one that is filled in and sent. It points
  // into this same struct, so a copied MeshHint would still refer to the original's member.
  MeshHint(MeshPageState::Kind kind, const void* page, MHintDocument* document)
      : surface(page, document), link(page, document) {
    hint = kind == MeshPageState::Kind::kSurfaces ? static_cast<MUpdateSTLBased*>(&surface)
                                                  : static_cast<MUpdateSTLBased*>(&link);
  }
  MUpdateSurface surface;
  MUpdateSTLLink link;
  MUpdateSTLBased* hint;
};

}  // namespace

MCadModel* MeshPageState::GetModel() const { return source_.GetModel(); }

// Gives null for a row out of range, an empty reference or an object that is not STL based.
// Callers rely on this as their check of the row number.
IVSTLBased* MeshPageState::GetObject(uint32_t row) const {
  if (row >= objects_.size() || objects_[row].GetObject() == nullptr) return nullptr;
  return static_cast<IVSTLBased*>(objects_[row].GetObject()->Cast(&IVSTLBased::classIVSTLBased));
}

const MObjectRef* MeshPageState::GetRef(uint32_t row) const {
  return row < objects_.size() ? &objects_[row] : nullptr;
}

bool MeshPageState::IsListed(const MDynBase* object) const {
  const MDynClass* own = kind_ == Kind::kSurfaces ? &IVSrf::classIVSrf : &IVSTLLink::classIVSTLLink;
  // The class must match exactly; an object of a derived class is not listed, unlike in the Cast
  // tests elsewhere.
  return object != nullptr && object->GetDynClass() == own;
}

MeshPageState::Reaction MeshPageState::OnHint(MUpdateBase& hint, int32_t& row) {
  if (hint.IsSentBy(page_)) return Reaction::kNone;
  // Mode changes from other senders are followed just for STL links; the surfaces page lets mouse
  // hints fall through to kNone.
  if (kind_ == Kind::kStlLinks) {
    if (auto* mouse = static_cast<MUpdateMouse*>(hint.Cast(&MUpdateMouse::classMUpdateMouse))) {
      mode_ = mouse->modeId;
      return Reaction::kMode;
    }
  }
  const MDynClass* meshHint = kind_ == Kind::kSurfaces ? &MUpdateSurface::classMUpdateSurface
                                                       : &MUpdateSTLLink::classMUpdateSTLLink;
  if (auto* mesh = static_cast<MUpdateSTLBased*>(hint.Cast(meshHint))) {
    if (source_.document == nullptr || GetModel() == nullptr) return Reaction::kNone;
    // Other request kinds, such as a new name, are ignored here and do not refresh the row.
    if (mesh->requestKind != MUpdateSTLBased::kShowHide &&
        mesh->requestKind != MUpdateSTLBased::kColour)
      return Reaction::kNone;
    // Empty references are skipped, so a hint without an object cannot match an empty entry. `row`
    // is written just when a match is found.
    for (uint32_t k = 0; k < objects_.size(); ++k)
      if (objects_[k].GetObject() != nullptr &&
          objects_[k].GetObject() == mesh->object.GetObject()) {
        row = int32_t(k);
        return Reaction::kUpdateRow;
      }
    return Reaction::kNone;
  }
  auto* info = static_cast<MUpdateInfo*>(hint.Cast(&MUpdateInfo::classMUpdateInfo));
  if (info == nullptr) return Reaction::kNone;
  switch (info->GetCode()) {
    case MUpdateInfo::kProjectOpened:
      source_.Open(*info);
      return Reaction::kRefill;
    case MUpdateInfo::kObjectCreated:
    case MUpdateInfo::kObjectDeleted:
      // Objects of the other kind leave this list as it is, so creating an STL link does not
      // refill the surfaces page.
      return IsListed(info->GetObject(0)) ? Reaction::kRefill : Reaction::kNone;
    case MUpdateInfo::kViewKind:
      return Reaction::kRefill;
    case MUpdateInfo::kDocumentClosing:
      // Close decides whether the hint concerns the document held here; if not, the list stays.
      return source_.Close(hint) ? Reaction::kRefill : Reaction::kNone;
    default:
      return Reaction::kNone;
  }
}

std::vector<ProjectPageRow> MeshPageState::Refill() {
  // A running move or rotate is ended before the references are dropped and the rows renumbered.
  EndManipulation();
  objects_.clear();
  std::vector<ProjectPageRow> rows;
  MCadModel* model = GetModel();
  if (model == nullptr || source_.document == nullptr) return rows;
  const MObjectList& list =
      kind_ == Kind::kSurfaces ? model->GetSurfaces() : model->GetTriangleBased();
  for (uint32_t k = 0; k < list.GetCount(); ++k) {
    const MObjectRef& object = *list.GetAt(k);
    // Filtering happens before the rows are built, so row k describes objects_[k] even when the
    // model's list holds objects of other classes in between.
    if (IsListed(object.GetObject())) objects_.push_back(object);
  }
  for (uint32_t k = 0; k < objects_.size(); ++k) rows.push_back(Row(k));
  return rows;
}

ProjectPageRow MeshPageState::Row(uint32_t row) const {
  ProjectPageRow out;
  out.data = row;
  const IVSTLBased* object = GetObject(row);
  // The row keeps its number but has no cells, so the rows after it still match objects_.
  if (object == nullptr) return out;
  ProjectPageCell& name =
      out.Add(object->GetName().c_str(), kind_ == Kind::kSurfaces ? kSurfaceSwatch : kPlainSwatch);
  name.hasColour = true;
  name.colour = RgbOf(object->surfaceColor);
  out.AddCheck(object->IsMeshLoaded());
  const TransparencyLevel level = TransparencyOf(object->surfaceColor.kind);
  out.Add(level.text, level.image);
  // The quality column exists for surfaces alone; STL link rows end with the transparency.
  if (kind_ == Kind::kSurfaces) {
    auto* surface = static_cast<IVSrf*>(objects_[row].GetObject()->Cast(&IVSrf::classIVSrf));
    out.Add(surface != nullptr ? surface->GetQuality().c_str() : "");
  }
  return out;
}

bool MeshPageState::VetoEdit(uint32_t row) const {
  const IVSTLBased* object = GetObject(row);
  if (object == nullptr) return true;
  if (object->IsMeshLoaded()) return false;
  InfoBox("%s", "The 3D model must be loaded to change it's properties.");
  return true;
}

// Besides deciding on the edit, this applies it: an accepted text is turned into the next
// transparency kind and stored in the object. Changed later sends the colour hint for that column,
// so the two calls belong together.
bool MeshPageState::VetoTransparency(uint32_t row, const char* text) {
  IVSTLBased* object = GetObject(row);
  if (object == nullptr) return true;
  if (!object->IsMeshLoaded()) {
    InfoBox("%s", kind_ == Kind::kSurfaces
                      ? "The 3D model must be visible to change it's properties."
                      : "The STL object must be visible to change it's properties.");
    return true;
  }
  uint8_t next = 0;
  // A text that NextTransparency does not accept leaves the object unchanged, and the edit is
  // still not vetoed.
  if (NextTransparency(text, next)) object->surfaceColor.kind = next;
  return false;
}

// `row` is used unchecked as an index, so callers must have validated it first, as Changed and
// SetColour do through GetObject.
void MeshPageState::SendMesh(uint32_t row, int32_t kind, uint8_t load) {
  MeshHint hint(kind_, page_, source_.document);
  hint.hint->requestKind = kind;
  hint.hint->load = load;
  hint.hint->object = objects_[row];
  hint.hint->Send();
}

void MeshPageState::Changed(uint32_t row, int column, const char* text) {
  IVSTLBased* object = GetObject(row);
  if (object == nullptr) return;
  if (column == kName && kind_ == Kind::kSurfaces) {
    object->SetName(text != nullptr ? text : "");
    SendMesh(row, MUpdateSTLBased::kName, 1);
  } else if (column == kVisible) {
    // The request is the opposite of the present state: a loaded mesh is sent with load 0, an
    // unloaded one with 1. The flag itself is not changed here.
    SendMesh(row, MUpdateSTLBased::kShowHide, object->IsMeshLoaded() ? 0 : 1);
  } else if (column == kTransparency) {
    SendMesh(row, MUpdateSTLBased::kColour, 1);
  }
}

const char* MeshPageState::NoneText() const {
  return kind_ == Kind::kSurfaces ? "Please select a 3D first." : "Please select an object first.";
}

const char* MeshPageState::SeveralText() const {
  return kind_ == Kind::kSurfaces ? "Please select only one 3D." : "Please select only one object.";
}

bool MeshPageState::ColourOfSelection(const std::vector<uint32_t>& selected, uint32_t& row,
                                      uint32_t& colour) const {
  // SelectOne reports an empty or multiple selection with this kind's texts; `row` is filled in
  // for the caller, who needs it again for SetColour.
  if (!SelectOne(selected, NoneText(), SeveralText(), row)) return false;
  const IVSTLBased* object = GetObject(row);
  if (object == nullptr) return false;
  colour = RgbOf(object->surfaceColor);
  return true;
}

void MeshPageState::SetColour(uint32_t row, uint32_t colour) {
  IVSTLBased* object = GetObject(row);
  if (object == nullptr) return;
  SetRgb(object->surfaceColor, colour);
  SendMesh(row, MUpdateSTLBased::kColour, 1);
}

bool MeshPageState::Delete(const std::vector<uint32_t>& selected) {
  if (selected.empty()) {
    InfoBox("%s", kind_ == Kind::kSurfaces ? "Please select one or more 3Ds first."
                                           : "Please select one or more objects first.");
    return false;
  }
  // The views put manipulated objects back in their own entries before they remove them.
  EndManipulation();
  // The page ignores its own delete hints, so objects_ is not refilled during the loop and the
  // remaining row numbers stay valid. The true result tells the caller to refill afterwards.
  for (uint32_t row : selected) {
    if (row >= objects_.size()) continue;
    // The list's reference keeps the object alive while the hint is delivered.
    const MObjectRef object = objects_[row];
    MUpdateInfo hint(page_, source_.document);
    hint.SetCode(MUpdateInfo::kObjectDeleted);
    hint.SetObject(0, object.GetObject());
    hint.Send();
  }
  return true;
}

bool MeshPageState::SaveMesh(uint32_t row, const char* path) {
  IVSTLBased* object = GetObject(row);
  if (object == nullptr) return false;
  MString error;
  if (object->SaveMeshFile(path, error)) return true;
  MessageBoxF(MB_OK | MB_ICONSTOP,
              "An error occurred while the STL object was written to '%s'.\n%s", path,
              error.c_str());
  return false;
}

bool MeshPageState::SelectForIges(const std::vector<uint32_t>& selected, uint32_t& row) const {
  if (!SelectOne(selected, NoneText(), SeveralText(), row)) return false;
  // VetoEdit returns true for a refusal, so its result is inverted; it also shows the message for
  // a mesh that is not loaded.
  return !VetoEdit(row);
}

bool MeshPageState::ExportIges(uint32_t row, const char* path) {
  IVSTLBased* object = GetObject(row);
  if (object == nullptr || !object->IsMeshLoaded()) return false;
  IgesWriter writer;
  if (!writer.Open(path)) {
    WarningBox("Could not open IGES file.\n%s", writer.ErrorText());
    return false;
  }
  ProgressBegin("IGES Export of Surface", false);
  MString error;
  // Assemble runs just after a successful export, and its failure counts as a failed write too.
  const bool written =
      IgesFiniteElementExport(object->GetMesh(), writer, &error) && writer.Assemble();
  // The progress display is closed before the result is examined, so the failure path ends it as
  // well.
  ProgressEnd();
  if (written) return true;
  MessageBoxF(MB_OK | MB_ICONSTOP, "Could not write the IGES file '%s'.\n%s", path,
              error.GetLength() == 0 ? writer.ErrorText() : error.c_str());
  return false;
}

void MeshPageState::SendMode(uint32_t mode) {
  MUpdateMouse hint(page_, source_.document);
  hint.modeId = mode;
  hint.Send();
}

bool MeshPageState::EndManipulation() {
  // Outside move and rotate no hint is sent, so Refill and Delete can call this freely without
  // disturbing another tool's mode.
  if (mode_ != kRotateMode && mode_ != kMoveMode) return false;
  mode_ = 0;
  SendMode(0);
  return true;
}

bool MeshPageState::ToggleManipulation(bool move) {
  if (mode_ != kMoveMode && mode_ != kRotateMode) return false;
  const uint32_t pressed = move ? kMoveMode : kRotateMode;
  // Pressing the running mode's button ends it, while the other button switches directly: in move
  // mode, Move gives 0 and Rotate gives kRotateMode.
  mode_ = mode_ == pressed ? 0 : pressed;
  SendMode(mode_);
  return true;
}

bool MeshPageState::StartManipulation(bool move, const std::vector<uint32_t>& selected) {
  MUpdateObjectManipulateInit hint;
  // Rows out of range are dropped silently; the warning appears just when no object remains.
  for (uint32_t row : selected)
    if (const MObjectRef* object = GetRef(row)) hint.objects.push_back(*object);
  if (hint.objects.empty()) {
    WarningBox("%s", move ? "Please select one or more STL objects to Move."
                          : "Please select one or more STL objects to Rotate.");
    return false;
  }
  hint.kind = move ? MUpdateObjectManipulateInit::kMove : MUpdateObjectManipulateInit::kRotate;
  // The pivot is computed after the objects have been collected, since it depends on them.
  hint.ComputePivot();
  hint.SetSource(page_, source_.document);
  // Set before sending, because OnHint ignores the page's own hints and would not record the mode.
  mode_ = move ? kMoveMode : kRotateMode;
  hint.Send();
  return true;
}
