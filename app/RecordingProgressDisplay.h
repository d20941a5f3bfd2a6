#pragma once
// A progress display and dialog factory that record what the reporter shows, for tests of the
// code that reports progress: every update sent to the main window, and the reporter's own
// dialogs (opened, texts and positions shown, closed). Whether the "main window" is in front of
// the user is set by the test.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/ProgressDialog.h"
#include "app/ProgressDisplay.h"

class RecordingProgressDisplay : public ProgressDisplay, public ProgressDialogFactory {
 public:
  // An update as it reached the display, with its own copy of the text.
  struct Update {
    uint16_t reason;
    int32_t percentage;
    std::string statusText;
    bool runOpen;
  };

  // Showing, dialogs can be opened, nothing recorded.
  RecordingProgressDisplay() = default;
  // Dialogs opened by this recorder must be closed before it is destroyed.
  ~RecordingProgressDisplay() override = default;

  // Whether the display is in front of the user (false: hidden or minimised).
  void SetShowing(bool showing) { showing_ = showing; }
  // Whether Open succeeds.
  void SetDialogsAvailable(bool available) { dialogsAvailable_ = available; }

  bool IsShowing() const override { return showing_; }
  void Show(const ProgressReport& report) override;
  std::unique_ptr<ProgressDialog> Open() override;

  const std::vector<Update>& GetUpdates() const { return updates_; }
  // The last update; an empty one (reason 0) before the first.
  Update GetLastUpdate() const;
  // The percentages of the updates that carried a position, in order.
  std::vector<int32_t> GetPositionsShown() const;
  void ClearUpdates() { updates_.clear(); }

  bool IsDialogOpen() const { return openDialogs_ > 0; }
  // Dialogs open at the same time right now, and opened in all.
  int GetOpenDialogCount() const { return openDialogs_; }
  int GetDialogsOpened() const { return dialogsOpened_; }
  // What the last dialog showed last.
  const std::string& GetDialogText() const { return dialogText_; }
  int32_t GetDialogPosition() const { return dialogPosition_; }

 private:
  class Dialog;

  bool showing_ = true;
  bool dialogsAvailable_ = true;
  std::vector<Update> updates_;
  int openDialogs_ = 0;
  int dialogsOpened_ = 0;
  std::string dialogText_;
  int32_t dialogPosition_ = 0;
};
