/*
 * Keeps references to what the hints deliver and rebuilds the list from them on request, with no
 * copy of the rows held here. OnHint stores or drops the references and its result tells the page
 * whether to call Rows again. The edits fetch the database afresh, change it and end in
 * SendChanged, whose hint comes back through OnHint. Without a database the list is empty and
 * edits do nothing.
 */
#include "project/PolylinesPageState.h"

#include "cad/MCadModel.h"
#include "foundation/MessageBoxes.h"
#include "imaging/MSegmentation.h"
#include "objects/MUpdateInfo.h"
#include "project/MDocument.h"
#include "project/PageSelection.h"
#include "surface/polylines/MLayerdBaseGlobal.h"

namespace {

constexpr int32_t kSetSwatch = 11;

}  // namespace

MLayerdBaseGlobal* PolylinesPageState::GetDatabase() const {
  MDynBase* object = database_.GetObject();
  return object != nullptr ? static_cast<MLayerdBaseGlobal*>(
                                 object->Cast(&MLayerdBaseGlobal::classMLayerdBaseGlobal))
                           : nullptr;
}

MSegmentation* PolylinesPageState::GetSegmentation() const {
  auto* body = segmentation_.GetPtr();
  return body != nullptr ? &body->GetPayload() : nullptr;
}

bool PolylinesPageState::OnHint(MUpdateBase& hint) {
  auto* info = static_cast<MUpdateInfo*>(hint.Cast(&MUpdateInfo::classMUpdateInfo));
  if (info == nullptr) return false;
  switch (info->GetCode()) {
    case MUpdateInfo::kMask: {
      document_ = hint.GetDocument();
      // The old segmentation goes before the new document is examined, so a document without one
      // leaves the handle empty and the mask names blank.
      segmentation_.Release();
      auto* document = dynamic_cast<MDocument*>(document_);
      if (document != nullptr && document->GetProject().FindSegmentation() != nullptr)
        segmentation_ = document->GetProject().Segmentation();
      return true;
    }
    case MUpdateInfo::kProjectOpened: {
      auto* model = static_cast<MCadModel*>(info->GetPointer(0));
      if (model != nullptr && model->GetPolylineDatabase().GetObject() != nullptr) {
        database_ = model->GetPolylineDatabase();
        return true;
      }
      database_ = MObjectRef();
      return false;
    }
    case MUpdateInfo::kObjectChanged:
      // The null test keeps a hint that carries no object from matching a page that has no
      // database.
      return database_.GetObject() != nullptr && info->GetObject(0) == database_.GetObject();
    case MUpdateInfo::kObjectDeleted:
      return true;
    case MUpdateInfo::kDocumentClosing:
      // Another document's closing must not clear this page; the null test covers a hint without a
      // document.
      if (document_ == nullptr || hint.GetDocument() != document_) return false;
      document_ = nullptr;
      segmentation_.Release();
      database_ = MObjectRef();
      return true;
    default:
      return false;
  }
}

std::vector<ProjectPageRow> PolylinesPageState::Rows() const {
  std::vector<ProjectPageRow> rows;
  const MLayerdBaseGlobal* database = GetDatabase();
  if (database == nullptr) return rows;
  const MSegmentation* segmentation = GetSegmentation();
  for (uint32_t i = 0; i < database->GetSetCount(); ++i) {
    // Skipped sets make row numbers differ from set indices: with sets 0 and 2 used, row 1 carries
    // data 2.
    if (database->IsSetUsed(i) == 0) continue;
    ProjectPageRow& row = rows.emplace_back();
    row.data = i;
    MString name;
    database->GetSetName(i, name);
    ProjectPageCell& cell = row.Add(name.c_str(), kSetSwatch);
    cell.hasColour = true;
    cell.colour = database->GetSetColour(i) & 0xFFFFFFu;
    row.AddCheck(database->GetSetFlags(i) != 0);
    // The range test comes before the narrowing cast, since index 65536 would otherwise turn into
    // mask 0.
    const MMask* mask = i < MMaskTable::kMaskCount && segmentation != nullptr
                            ? segmentation->GetMask(uint16_t(i))
                            : nullptr;
    row.Add(mask != nullptr ? mask->GetName().c_str() : "");
  }
  return rows;
}

void PolylinesPageState::SendChanged() {
  MUpdateInfo hint(page_, document_);
  hint.SetCode(MUpdateInfo::kObjectChanged);
  // Object 0 must be the database itself, because OnHint compares that pointer to recognise the
  // change.
  hint.SetObject(0, database_.GetObject());
  hint.Send();
}

void PolylinesPageState::Changed(uint32_t set, int column, const char* text, bool checked) {
  MLayerdBaseGlobal* database = GetDatabase();
  if (database == nullptr) return;
  if (column == kName) {
    MString name;
    name = text != nullptr ? text : "";
    database->SetSetName(set, name);
  } else if (column == kShown) {
    database->SetSetFlag(set, checked ? 1 : 0);
  } else {
    // The mask name is derived, not stored in the set, so an edit there changes nothing and sends
    // no hint.
    return;
  }
  SendChanged();
}

bool PolylinesPageState::SelectSet(const std::vector<uint32_t>& selected, uint32_t& set) const {
  // A missing database gives false without any box, as SelectOne is then not reached.
  return GetDatabase() != nullptr && SelectOne(selected, "Please select a polyline first.",
                                               "Please select only one polyline.", set);
}

uint32_t PolylinesPageState::GetColour(uint32_t set) const {
  const MLayerdBaseGlobal* database = GetDatabase();
  // The mask drops the fourth byte: 0x01020304 becomes 0x020304. A result of 0 means black or no
  // database.
  return database != nullptr ? database->GetSetColour(set) & 0xFFFFFFu : 0;
}

void PolylinesPageState::SetColour(uint32_t set, uint32_t colour) {
  MLayerdBaseGlobal* database = GetDatabase();
  if (database == nullptr) return;
  MColor chosen;
  chosen.SetColorRef(colour & 0xFFFFFFu);
  database->SetSetColour(chosen, set);
  SendChanged();
}

void PolylinesPageState::MaskColours(uint32_t colours[16]) const {
  const MSegmentation* segmentation = GetSegmentation();
  // The loop bound is the mask table's size, so the caller's array must hold that many entries.
  for (uint16_t i = 0; i < MMaskTable::kMaskCount; ++i)
    colours[i] = segmentation != nullptr ? segmentation->GetMask(i)->GetColor().GetColorRef() : 0;
}

bool PolylinesPageState::Delete(const std::vector<uint32_t>& selected) {
  MLayerdBaseGlobal* database = GetDatabase();
  if (database == nullptr) return false;
  if (selected.empty()) {
    WarningBox("%s", "Please select one or more polylines first.");
    return false;
  }
  // The hint waits until the loop ends, so no refill runs between deletions while `selected` is
  // being walked.
  for (uint32_t set : selected) database->DeleteSet(set);
  SendChanged();
  return true;
}

bool PolylinesPageState::MakeCurrent(const std::vector<uint32_t>& selected) {
  uint32_t set = 0;
  if (!SelectSet(selected, set)) return false;
  // SelectSet succeeds only with a database present, so the pointer needs no test here. No hint
  // follows, as Rows shows nothing about the current set.
  GetDatabase()->SetCurrentSet(set);
  return true;
}
