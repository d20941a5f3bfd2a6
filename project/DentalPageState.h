#pragma once
// DentalPageState: the rules of the pages of the project management panel that list the
// objects of a dental implant plan, without their windows: the Implants page (the implants of
// the model with their flags, size and angles, and the planning commands on them), the
// Reslices and Dental Poly pages (their objects with the two flags, deletion, a reslice's
// turn), and the Abutment page (the implants by name, flags and tooth position; it changes
// nothing).
//
// Hints: a page ignores its own; hint 31 takes the document and the model, hint 8 for that
// document drops both, hints 13, 16 and 18 refill. A row's data is the object's index in the
// state's own list, which holds a reference to each listed object, so that a row's object
// stays alive while a hint about it is delivered (the page refills inside its own list's
// notification).
//
// Cells: numbers are "%d" when whole, else "%.2f". An implant's turn and its two angles in its
// reslice show "-" when it stands in none; the angle to the mean axis of all implants (the
// mean of their unit axes, not normalised again) "-" when either has no direction. Implants
// hold no tooth position: the column shows "-" and an edit of it is answered with hint 16 and
// not stored.
//
// Commands send their hints from the page and its document (the document files objects on
// hint 13 and removes them on hint 18); the page refills after each, as its own hints do not
// come back to it. A command on rows that are gone, or a planning command without a dental
// polyline, does nothing and reports false.
#include <cstdint>
#include <vector>

#include "foundation/MObjectRef.h"
#include "implant/PlanningChoices.h"
#include "project/ProjectPageRow.h"
#include "project/ProjectPageSource.h"

class IVCylImplant;
class IVDentalPolyline;
class IVReslice;

class DentalPageState {
 public:
  enum class Kind { kImplants, kReslices, kDentalPolylines, kAbutment };

  // The page buttons the selection rules enable, as bits.
  enum Button : uint32_t {
    kDelete = 1u << 0,
    kProperties = 1u << 1,
    kEdit = 1u << 2,
    kReslice = 1u << 3,
    kDuplicate = 1u << 4,
    kTranslate = 1u << 5,
    kAtDistance = 1u << 6,
    kBetween = 1u << 7,
  };
  // "Apply To All:" (the shading pair on the Implants page only).
  enum class ApplyToAll { kActive, kInactive, kVisible, kInvisible, kShaded, kUnshaded };
  // The flag columns (1 active, 2 visible) and the editable text of the Reslices page (0, its
  // name) and of the Implants page (3, the tooth position).
  static constexpr int kNameColumn = 0, kActiveColumn = 1, kVisibleColumn = 2;
  static constexpr int kToothColumn = 3;

  DentalPageState(const void* page, Kind kind) : page_(page), kind_(kind) {}

  // → true when the list is to be refilled.
  bool OnHint(MUpdateBase& hint);
  std::vector<ProjectPageRow> Refill();

  // The buttons enabled with `selected` rows: none without model and document or a selection;
  // one row: Delete, Properties and (Implants) Edit, Reslice, Duplicate, Translate, At Distance
  // with a dental polyline in the model, (Reslices, Abutment) Edit; two rows: Delete and
  // (Implants) Reslice and Between 2 with a dental polyline; more: Delete and (Implants)
  // Reslice.
  uint32_t EnabledButtons(size_t selected) const;

  // The list changed a row's cell (`changed` 1 text, 2 check): a flag column (not on the
  // Abutment page) sets the object's flag to `checked`; a reslice's name column takes `text`;
  // then hint 16 for the object. → true when the list is to be refilled (after a flag). Other
  // kinds of change do nothing.
  bool Changed(uint32_t row, int column, uint32_t changed, const char* text, bool checked);
  // Each selected object removed from the model, then hint 18 with it (Implants, Reslices and
  // Dental Poly pages) → false when nothing was selected.
  bool Delete(const std::vector<uint32_t>& selected);
  // Every implant (Implants page) or reslice (Reslices page) of the model: its flag set. The
  // implant's flag setters announce themselves; a reslice is announced with hint 16; shading
  // announces nothing.
  void Apply(ApplyToAll action);

  // --- Implants page ---------------------------------------------------------------------------
  // A new implant with the row's geometry and catalogue data, its mesh and record, hint 13.
  bool Duplicate(uint32_t row);
  // The row implant's orientation from its turn and the location's two tilts, hint 16 → false
  // (nothing changed) for an implant without a reslice or refused angles.
  bool EditLocation(uint32_t row, const vx::implant::ImplantLocation& location);
  // The reslice the row implant stands in, by the choice: an existing reslice of the model
  // (its angle the implant's turn), a new reslice through the implant's start at the chosen
  // angle (hint 13 with it and its record), or a new reslice across the chosen dental
  // polyline → false, the implant unchanged, when the chosen list entry does not exist or the
  // polyline has no segment near the implant.
  bool ChooseReslice(uint32_t row, const vx::implant::ResliceForImplantChoice& choice);
  // Two selected implants: the one without a reslice gets one across the chosen polyline, then
  // the polyline plans the implants between them; hint 13 for every new reslice and implant
  // → false, nothing made, unless two rows are selected and the polyline plans.
  bool PlanBetween(const std::vector<uint32_t>& selected,
                   const vx::implant::ImplantsBetweenChoice& choice);
  // A new implant at the distance along the chosen polyline from the row's (Left towards its
  // first point), each with its reslice; hint 13 for the new reslices and the implant.
  bool PlaceAtDistance(uint32_t row, const vx::implant::ImplantAtDistanceChoice& choice);
  // The row implant moved along the chosen polyline by the distance (Left towards its first
  // point), in x and y with both ends, standing in a new reslice there as it stood in its
  // former one; hint 13 for the new reslices, hint 16 for the implant → false, the implant
  // unchanged, when the polyline has no segment near it.
  bool Translate(uint32_t row, const vx::implant::TranslateImplantChoice& choice);

  // --- Reslices page ---------------------------------------------------------------------------
  // The row reslice turned about its midpoint to the location's turn, hint 16.
  bool EditReslice(uint32_t row, const vx::implant::ResliceLocation& location);

  MDynBase* GetObject(uint32_t row) const;
  IVCylImplant* GetImplant(uint32_t row) const;
  IVReslice* GetReslice(uint32_t row) const;
  uint32_t GetRowCount() const { return uint32_t(objects_.size()); }
  MHintDocument* GetDocument() const { return source_.document; }
  const MHandle<MCadModel>& GetModel() const { return source_.model; }
  // The sender and document of the page's hints.
  MUpdateInfo Source() const { return MUpdateInfo(page_, source_.document); }

 private:
  bool HasModel() const { return source_.GetModel() != nullptr && source_.document != nullptr; }
  bool HasDentalPolyline() const;
  IVDentalPolyline* PolylineAt(int32_t index) const;
  void Announce(int32_t code, MDynBase* object, MDynBase* record = nullptr) const;
  ProjectPageRow ImplantRow(IVCylImplant& implant, const float mean[3], bool hasMean) const;
  // The implant's reslice across `polyline` when it stands in none → false when it cannot get
  // one.
  bool EnsureReslice(IVDentalPolyline& polyline, IVCylImplant& implant) const;

  const void* page_;
  Kind kind_;
  ProjectPageSource source_;
  std::vector<MObjectRef> objects_;
};
