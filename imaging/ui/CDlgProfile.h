#pragma once
// CDlgProfile: the modeless, resizable "Profile" dialog (template 170): the grey values along
// the profile line in the graph frame 1097 with the current mask's thresholds, Auto Scale 1215
// and Close 2. Made once and shown and hidden; Close (also Escape and the close box) tells the
// document (which removes the profile lines) and hides it. It draws the plot that
// ProfileDialogModel (imaging/) lays out.
#include "imaging/ProfileDialogModel.h"
#include "platform/ui/CDialog.h"

class MUpdateBase;

class CDlgProfile : public CDialog {
 public:
  static constexpr UINT kTemplate = 170;
  static constexpr int kGraph = 1097;
  static constexpr int kAutoScale = 1215;
  static constexpr int kClose = 2;
  static constexpr const char* kNoData = "No Data";

  CDlgProfile() : CDialog(kTemplate), model_(this) {}

  // Makes the (hidden) dialog over `parent` → false when the template is missing.
  BOOL Create(CWnd* parent);
  // The hint entry, called by the main frame for every hint.
  void OnUpdateHint(MUpdateBase& hint);
  const ProfileDialogModel& GetModel() const { return model_; }
  // The graph frame in client coordinates.
  RECT GraphRect() const;

 protected:
  BOOL OnInitDialog() override;
  void OnCancel() override;
  void OnPaint();
  void OnSize(UINT type, int cx, int cy);
  void OnAutoScale();
  DECLARE_MESSAGE_MAP()

 private:
  using CDialog::Create;
  void InvalidateGraph();

  ProfileDialogModel model_;
};
