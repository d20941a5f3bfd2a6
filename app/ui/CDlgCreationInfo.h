#pragma once
// CDlgCreationInfo ("Creation Info", template 259): a modeless read-out of the 3D position
// under the mouse while an object is being created, and a hint line. It is the read-out that
// the creation modes of all views share: MakeShared is the maker the views give their modes.
#include <memory>

#include "app/MUpdateCreate.h"
#include "foundation/MString.h"
#include "platform/ui/CDialog.h"
#include "platform/ui/CString.h"

class CDlgCreationInfo : public CDialog, public MUpdateCreate::Readout {
 public:
  static constexpr UINT kTemplate = 259;
  static constexpr UINT kX = 1335, kY = 1336, kZ = 1337, kHint = 1338;

  explicit CDlgCreationInfo(CWnd* parent = nullptr);

  // The modeless dialog, created hidden with the application's main window as owner → null
  // when it cannot be made.
  static std::unique_ptr<MUpdateCreate::Readout> MakeShared();

  // The three read-outs show the numbers with six decimals.
  void SetPosition(float x, float y, float z) override;
  // The three read-outs show "xxx".
  void Clear() override;
  void ShowNormal() override;
  void SetHint(const MString& hint);

 protected:
  void DoDataExchange(CDataExchange* exchange) override;

 private:
  void Show();

  CString x_, y_, z_, hint_;
};
