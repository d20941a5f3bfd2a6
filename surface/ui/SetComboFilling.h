#pragma once
// The set lists of the polyline database's choices (CDlgChooseSet, and the fit dialogs of
// cad/ui): the pictures of bitmap 201 (14 pixels each, magenta the mask colour), and the rows of
// a SetChoiceModel put into an image combo, each item the set's name with picture 11 on the
// set's colour and the set index as its value, the current set's row selected (else the first).
#include <cstdint>

#include "foundation/MObjectRef.h"
#include "surface/polylines/SetChoiceModel.h"

class CImageCombo;

namespace set_combo {

inline constexpr uint32_t kPictures = 201;
inline constexpr int kPictureWidth = 14;
inline constexpr int kSetPicture = 11;

// The combo's image list from bitmap 201.
void CreatePictures(CImageCombo& combo);
// Loads `model` from `database` and fills the combo (emptied first) with its rows.
void Fill(CImageCombo& combo, SetChoiceModel& model, const MObjectRef& database);
// The set of the selected item; SetChoiceModel::kNoSet when nothing is selected.
int32_t SelectedSet(const CImageCombo& combo);

}  // namespace set_combo
