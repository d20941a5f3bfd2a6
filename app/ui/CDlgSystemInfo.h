#pragma once
// CDlgSystemInfo ("About Vexora", template 100): the program's version, the operating system,
// the processor and the memory of the running system (MSystemInfo).
#include "app/ui/MSystemInfo.h"
#include "platform/ui/CDialog.h"

class CDlgSystemInfo : public CDialog {
 public:
  static constexpr UINT kTemplate = 100;
  static constexpr UINT kVersion = 1050, kOperatingSystem = 1269, kProcessor = 1273;
  static constexpr UINT kTotalRam = 1272, kFreeRam = 1270, kFreeVirtual = 1271;

  // The facts of the running system.
  explicit CDlgSystemInfo(CWnd* parent = nullptr);
  // The facts given (tests).
  CDlgSystemInfo(const MSystemInfo& info, CWnd* parent);

  // "V1.0.0.0": the program's version, most significant part first.
  static MString VersionText();

 protected:
  BOOL OnInitDialog() override;

 private:
  MSystemInfo info_;
};
