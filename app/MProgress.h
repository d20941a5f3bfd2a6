#pragma once
// MProgress: the program's one progress reporter. Long operations run to completion on the
// user-interface thread and report through the global functions below: a run (ProgressBegin ..
// ProgressEnd) with a title, and inside it steps (ProgressBeginStep .. ProgressEndStep) over a
// range of values, moved by ProgressSetPosition and ProgressAdvance. The reporter keeps a
// status text and a percentage and pushes every change synchronously to its display (the main
// window) and, when a run needs one, to a "Processing..." dialog of its own. Nothing cancels an
// operation and the reporter does not pump messages.
//
// Runs nest by a count. Only the outermost step of a run is shown: a step begun inside another
// is only counted, and positions set inside it are ignored, until its ProgressEndStep.
// Calls outside an open run change nothing but the direction of ProgressAdvance.
//
// Single-threaded: every call comes from the user-interface thread.
#include <cstdarg>
#include <cstdint>
#include <memory>

#include "app/ProgressDialog.h"
#include "app/ProgressDisplay.h"
#include "foundation/MString.h"

class MProgress {
 public:
  // String resource shown when the last run has ended ("Ready.").
  static constexpr uint32_t kReadyTextId = 57345;

  // Counters, percentage and range 0, strings empty, no dialog, counting up.
  MProgress();
  // Closes a dialog still open.
  ~MProgress();
  MProgress(const MProgress&) = delete;
  MProgress& operator=(const MProgress&) = delete;

  // The program's reporter, used by the global functions; made on first use, destroyed at exit.
  static MProgress& Instance();

  // The display that receives every update (the main window); null when there is none. The
  // reporter does not own it; detach it before destroying it.
  void SetDisplay(ProgressDisplay* display);
  // The factory of the reporter's own dialog; null when no dialog can be opened. Not owned;
  // detach it before destroying it.
  void SetDialogFactory(ProgressDialogFactory* factory);

  // Opens a run with a title (null: empty): percentage and pass count 0, the status text the
  // title. When the display is not showing, or forceDialog is set, the reporter's dialog is
  // opened (a dialog already open is kept and shared by the nested run). Then shows the text
  // and the percentage.
  void Begin(const char* title, bool forceDialog);
  // Closes the run: the value goes back to the minimum, the percentage to 0 and the status text
  // to "Ready.", which is shown. The dialog closes when the run that opened it ends; when the
  // last run ends, steps left open are forgotten. An End without an open run only shows
  // "Ready." and closes a dialog left open.
  void End();

  // Begins a step over minimum..maximum inside an open run; the value starts at the minimum.
  // The status text becomes "title (text)" with the printf-formatted text, or without a format
  // the title alone for the first step of the run and "title : Pass n" for the n-th. A step
  // begun inside another step is only counted. Always resets the advance direction to up.
  void BeginStep(double minimum, double maximum, const char* format, ...)
      __attribute__((format(printf, 4, 5)));
  void BeginStepV(double minimum, double maximum, const char* format, va_list args)
      __attribute__((format(printf, 4, 0)));
  // Ends the step begun last. Ending the outermost step, or the step just inside it, moves the
  // shown step's value to its maximum and shows 100 percent; ending a deeper step only
  // uncounts it.
  void EndStep();

  // Moves the value to the given one (not clamped) when counting up; a value outside the range
  // turns the direction, so the next call only turns it back. Percentage as in Advance.
  void SetPosition(double value);
  // Moves the value by delta in the current direction; at an end of the range the value stops
  // there and the direction turns, so a caller advancing too far sees the bar run back and
  // forth. The percentage is (value - minimum) * 100 / (maximum - minimum) truncated, 100 for
  // an empty range, and is shown when it changed.
  void Advance(double delta);

  // Replaces the status text by the printf-formatted text and shows it.
  void SetText(const char* format, ...) __attribute__((format(printf, 2, 3)));

  uint16_t GetUpdateReason() const { return updateReason_; }
  int32_t GetPercentage() const { return percentage_; }
  bool IsCountingUp() const { return countingUp_; }
  double GetMinimum() const { return minimum_; }
  double GetMaximum() const { return maximum_; }
  double GetValue() const { return value_; }
  uint16_t GetPassCount() const { return passCount_; }
  int16_t GetOpenCount() const { return openCount_; }
  int16_t GetStepDepth() const { return stepDepth_; }
  const char* GetTitle() const { return title_; }
  const char* GetStatusText() const { return statusText_; }
  bool IsDialogOpen() const { return dialog_ != nullptr; }

 private:
  // Shows the current state: dialog first, then the display.
  void Update(uint16_t reason);
  // Recomputes the percentage from the value and shows it when it changed.
  void UpdatePercentage();
  // Whether positions reach the current step: a run is open and no inner step is.
  bool TakesPositions() const { return openCount_ > 0 && stepDepth_ <= 1; }

  uint16_t updateReason_ = 0;
  int32_t percentage_ = 0;
  bool countingUp_ = true;
  double minimum_ = 0.0;
  double maximum_ = 0.0;
  double value_ = 0.0;
  uint16_t passCount_ = 0;
  int16_t openCount_ = 0;
  int16_t stepDepth_ = 0;
  MString title_;
  MString statusText_;
  std::unique_ptr<ProgressDialog> dialog_;
  // Open count of the run that opened the dialog; it closes when the count drops below.
  int16_t dialogRun_ = 0;
  ProgressDisplay* display_ = nullptr;
  ProgressDialogFactory* dialogFactory_ = nullptr;
};

// The operations of MProgress::Instance(), the only way the rest of the program reports.
void ProgressBegin(const char* title, bool forceDialog);
void ProgressEnd();
// format may be null; it and its arguments are a printf format, never text from outside.
void ProgressBeginStep(double minimum, double maximum, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
void ProgressEndStep();
void ProgressSetPosition(double value);
void ProgressAdvance(double delta);
