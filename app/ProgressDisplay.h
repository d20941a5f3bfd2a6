#pragma once
// Where the progress reporter (MProgress) shows its updates: the main window (the main frame's
// status bar, the batch worker's "Processing..." window) or, without windows, the terminal.
// The reporter calls the display synchronously on every change; the display shows the update
// before it returns, because the long operation that reports does not give the display any
// other chance to paint.
#include <cstdint>

// Bits of ProgressReport::reason: what the update changed.
enum ProgressReason : uint16_t {
  kProgressText = 1,      // the status text
  kProgressPosition = 2,  // the percentage
  kProgressTextAndPosition = 3,
};

// One update of the reporter.
struct ProgressReport {
  uint16_t reason = 0;          // ProgressReason bits
  int32_t percentage = 0;       // 0 to 100 in normal use; a position set past the range shows more
  const char* statusText = "";  // never null; valid for the duration of the call
  bool runOpen = false;         // false after the last run has ended (the text is then "Ready.")
};

class ProgressDisplay {
 public:
  virtual ~ProgressDisplay() = default;

  // True when the display is in front of the user (a visible, non-minimised main window). A
  // run begun while it is not also shows its updates in a dialog of the reporter's own.
  virtual bool IsShowing() const = 0;

  // Shows one update.
  virtual void Show(const ProgressReport& report) = 0;
};
