/*
 * Moves values between a selection bar's controls and the polyline database. OpenProject sets the
 * document and database that the other methods work with, and OnHint clears them when that
 * document closes. Refresh reads the database into a Shown and then sends the result back through
 * ChooseSource, ChooseTarget and TypeCorrelation, the same entry points a user's choice takes.
 * Each access goes through Database(), which casts the held reference anew, so without a database
 * the setters simply write nothing.
 */
#include "surface/polylines/PolylineSelectorModel.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "foundation/NumericHelpers.h"
#include "objects/MUpdateInfo.h"
#include "objects/MUpdateMouse.h"
#include "surface/polylines/MLayerdBaseGlobal.h"

MLayerdBaseGlobal* PolylineSelectorModel::Database() const {
  return MLayerdBaseGlobal::From(database_.GetObject());
}

MString PolylineSelectorModel::Format(float correlation) {
  MString text;
  text.Format("%f", double(correlation));
  return text;
}

void PolylineSelectorModel::OpenProject(MHintDocument* document, const MObjectRef& database) {
  document_ = document;
  // An object of another type is stored as an empty reference, so the comparison in OnHint never
  // matches it.
  database_ = MLayerdBaseGlobal::From(database.GetObject()) != nullptr ? database : MObjectRef();
}

bool PolylineSelectorModel::OnHint(MUpdateBase& hint) {
  if (hint.IsSentBy(bar_)) return false;
  auto* info = static_cast<MUpdateInfo*>(hint.Cast(&MUpdateInfo::classMUpdateInfo));
  if (info == nullptr) return false;
  switch (info->GetCode()) {
    case MUpdateInfo::kDocumentClosing:
      // The null test keeps a hint that carries no document from matching a model that has none.
      if (document_ == nullptr || hint.GetDocument() != document_) return false;
      document_ = nullptr;
      database_ = MObjectRef();
      return false;
    case MUpdateInfo::kObjectChanged:
      return database_.GetObject() != nullptr && info->GetObject(0) == database_.GetObject();
    default:
      return false;
  }
}

bool PolylineSelectorModel::Refresh(Shown& shown, bool& refused) {
  refused = false;
  MLayerdBaseGlobal* base = Database();
  if (base == nullptr) return false;
  uint32_t source = base->ResolveSource();
  uint32_t target = base->ResolveTarget();
  target = base->SelectSet(target);
  source = base->SelectSource(source);
  // Read after both selections, so that a set appended while selecting is still covered by the
  // loops below.
  const uint32_t count = base->GetSetCount();

  shown = Shown();
  const auto item = [base](uint32_t i) {
    MString name;
    base->GetSetName(i, name);
    return Item{name, base->GetSetColour(i), true, i};
  };
  for (uint32_t i = 0; i < MLayerdBaseGlobal::kMaskSets; ++i) {
    if (base->IsSetUsed(i) == 0) continue;
    // The size before the push is the position the item will get. With sets 0, 3 and 17 in use and
    // 17 as both source and target, sourceItem becomes 2 and targetItem 0.
    if (i == source) shown.sourceItem = int32_t(shown.sources.size());
    shown.sources.push_back(item(i));
  }
  for (uint32_t i = MLayerdBaseGlobal::kMaskSets; i < count; ++i) {
    if (base->IsSetUsed(i) == 0) continue;
    if (i == source) shown.sourceItem = int32_t(shown.sources.size());
    if (i == target) shown.targetItem = int32_t(shown.targets.size());
    shown.sources.push_back(item(i));
    shown.targets.push_back(item(i));
  }
  // A target that is no listed set is an empty one: "New set" stands for it.
  const uint32_t next = std::max(count, MLayerdBaseGlobal::kMaskSets);
  // This size is the index of the "New set" item pushed below, so targetItem is a valid index from
  // here on.
  if (shown.targetItem < 0) shown.targetItem = int32_t(shown.targets.size());
  MString newSet;
  newSet = kNewSet;
  shown.targets.push_back(Item{newSet, 0, false, next});
  if (shown.sourceItem < 0 && !shown.sources.empty()) shown.sourceItem = 0;

  shown.correlationText = Format(base->GetCorrelation());
  shown.autoMultiSelect = base->GetAutoMultiSelect() != 0;

  // The shown items can differ from what the database resolved, because of the fallbacks above, so
  // they are written back to keep both in step.
  if (shown.sourceItem >= 0) refused = !ChooseSource(shown.sources[size_t(shown.sourceItem)].value);
  ChooseTarget(shown.targets[size_t(shown.targetItem)].value);
  TypeCorrelation(shown.correlationText.c_str());
  return true;
}

bool PolylineSelectorModel::ChooseSource(uint32_t value) {
  MLayerdBaseGlobal* base = Database();
  return base == nullptr || base->SelectSource(value) == value;
}

void PolylineSelectorModel::ChooseTarget(uint32_t value) {
  if (MLayerdBaseGlobal* base = Database()) base->SelectSet(value);
}

// Parses, clamps and stores in one pass; `mark` records that the text has to be replaced. "12.5"
// gives value 12.5, spin position 125 and no replacement, while "150" gives 100, position 1000 and
// the text "100.000000".
PolylineSelectorModel::Typed PolylineSelectorModel::TypeCorrelation(const char* text) {
  Typed typed;
  bool mark = text == nullptr || *text == 0;
  double v = 0;
  if (!mark) {
    char* end = nullptr;
    v = std::strtod(text, &end);
    while (end != nullptr && (*end == ' ' || *end == '\t')) ++end;
    // Rejects text without a leading number, trailing characters other than blanks, and the "inf"
    // and "nan" that strtod accepts.
    if (end == text || end == nullptr || *end != 0 || !std::isfinite(v)) {
      v = 0;
      mark = true;
    }
  }
  if (v < 0) {
    v = 0;
    mark = true;
  } else if (v > 100) {
    v = 100;
    mark = true;
  }
  typed.value = float(v);
  typed.spinPosition = std::clamp(RoundDoubleToInt(double(typed.value) * 10.0), 0, kSpinMaximum);
  typed.replace = mark;
  if (mark) typed.text = Format(typed.value);
  if (MLayerdBaseGlobal* base = Database()) base->SetCorrelation(typed.value);
  return typed;
}

bool PolylineSelectorModel::StepSpin(int32_t position, int32_t delta, MString& text) {
  if ((position <= 0 && delta < 0) || (position >= kSpinMaximum && delta > 0)) return false;
  // The sum is formed in 64 bits so that a large delta cannot overflow before the clamp. From 995
  // a step of 10 ends at 1000, which is a correlation of 100.
  const int32_t next = int32_t(std::clamp<int64_t>(int64_t(position) + delta, 0, kSpinMaximum));
  const float correlation = float(next) * 0.1f;
  if (MLayerdBaseGlobal* base = Database()) base->SetCorrelation(correlation);
  text = Format(correlation);
  return true;
}

void PolylineSelectorModel::SetAutoMultiSelect(bool on) {
  if (MLayerdBaseGlobal* base = Database()) base->SetAutoMultiSelect(on ? 1 : 0);
}

void PolylineSelectorModel::MakeCloseHint(MUpdateMouse& hint) const {
  // With the bar as sender, OnHint drops this hint if it comes back to the bar.
  hint.SetSource(bar_, document_);
  hint.modeId = 0;
  hint.temporaryFlag = 0;
}
