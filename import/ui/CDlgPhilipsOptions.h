#pragma once
// CDlgPhilipsOptions ("Philips Conversion Options", template 156): asks on which medium the
// original Philips images were stored ("&Tape" 1004, "&Disk" 1005), which decides the header
// length of the files copied to disk. The answer lives in PhilipsConversionOptions; the import
// dialog keeps one CDlgPhilipsOptions while it is open, so the last choice is offered again and
// Cancel leaves it as it was.
#include "import/PhilipsConversionOptions.h"
#include "platform/ui/CDialog.h"

class MReaderPhilips;

class CDlgPhilipsOptions : public CDialog {
 public:
  static constexpr UINT kTemplate = 156;
  static constexpr int kTape = 1004;
  static constexpr int kDisk = 1005;

  explicit CDlgPhilipsOptions(CWnd* parent = nullptr) : CDialog(kTemplate, parent) {}

  // The import's entry: runs the dialog and on OK gives `reader` the chosen header mode
  // (1 for Disk, 0 for Tape) → true on OK; Cancel leaves the reader and the choice alone.
  bool AskHeaderMode(MReaderPhilips& reader);

  const PhilipsConversionOptions& GetOptions() const { return options_; }

 protected:
  void DoDataExchange(CDataExchange* exchange) override;

 private:
  PhilipsConversionOptions options_;
};
