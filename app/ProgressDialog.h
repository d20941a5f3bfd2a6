#pragma once
// The reporter's own "Processing..." dialog, opened when a run begins without a main window in
// front of the user, or when its caller forces it; and the factory that opens it, supplied by
// the window layer (no factory: no dialog).
#include <cstdint>
#include <memory>

class ProgressDialog {
 public:
  // Hides and closes the dialog.
  virtual ~ProgressDialog() = default;

  // Shows the message text.
  virtual void SetText(const char* text) = 0;
  // Moves the bar (range 0..100) to the percentage and repaints the dialog at once.
  virtual void SetPosition(int32_t percentage) = 0;
};

class ProgressDialogFactory {
 public:
  virtual ~ProgressDialogFactory() = default;

  // Opens the dialog modeless, centred over the main window (over the screen when there is
  // none), shown, with its bar at 0 of 0..100. Neither its Cancel button nor the Escape key
  // closes it: nothing cancels a running operation. Null when it cannot be opened.
  virtual std::unique_ptr<ProgressDialog> Open() = 0;
};
