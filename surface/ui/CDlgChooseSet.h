#pragma once
// CDlgChooseSet (template 217): the user picks one of the polyline database's sets in a combo
// (control 1122) that lists the sets holding polylines in their order, each with its name and
// picture 11 of bitmap 201 on the set's colour. The current set is selected, or the first set
// listed when the current one is not. Run modally; OK stores the index of the set chosen.
//
// The rows and the rules are SetChoiceModel's (surface/polylines); the dialog only moves them
// into the combo and the chosen set back.
#include <cstdint>

#include "app/ui/CImageCombo.h"
#include "foundation/MObjectRef.h"
#include "platform/ui/CDialog.h"
#include "surface/polylines/SetChoiceModel.h"
#include "surface/ui/SetComboFilling.h"

class CDlgChooseSet : public CDialog {
 public:
  static constexpr UINT kTemplate = 217;
  static constexpr UINT kSets = 1122;
  static constexpr UINT kPictures = set_combo::kPictures;
  static constexpr int kPictureWidth = set_combo::kPictureWidth;
  static constexpr int kSetPicture = set_combo::kSetPicture;
  static constexpr int32_t kNoSet = SetChoiceModel::kNoSet;

  // No database.
  explicit CDlgChooseSet(CWnd* parent = nullptr);

  // The database the sets come from (an MLayerdBaseGlobal); an empty handle or another object
  // lists nothing.
  void SetDatabase(const MObjectRef& database) { database_ = database; }
  // The set chosen with OK; kNoSet before, after Cancel and when OK found nothing listed.
  int32_t GetChosenSet() const { return chosen_; }

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* exchange) override;
  void OnOK() override;

 private:
  MObjectRef database_;
  SetChoiceModel model_;
  CImageCombo sets_;
  int32_t chosen_ = kNoSet;
};
