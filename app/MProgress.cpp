#include "app/MProgress.h"

#include <cmath>
#include <cstdint>

namespace {

// (value - minimum) * 100 / (maximum - minimum) truncated toward zero; 100 for an empty range.
// A position far outside the range (it is not clamped) saturates instead of overflowing.
int32_t PercentageOf(double value, double minimum, double maximum) {
  if (maximum <= minimum) return 100;
  const double percentage = (value - minimum) * 100.0 / (maximum - minimum);
  if (std::isnan(percentage)) return 0;
  if (percentage <= static_cast<double>(INT32_MIN)) return INT32_MIN;
  if (percentage >= static_cast<double>(INT32_MAX)) return INT32_MAX;
  return static_cast<int32_t>(percentage);
}

}  // namespace

MProgress::MProgress() = default;

MProgress::~MProgress() = default;

MProgress& MProgress::Instance() {
  static MProgress reporter;
  return reporter;
}

void MProgress::SetDisplay(ProgressDisplay* display) { display_ = display; }

void MProgress::SetDialogFactory(ProgressDialogFactory* factory) { dialogFactory_ = factory; }

void MProgress::Update(uint16_t reason) {
  if (dialog_) {
    dialog_->SetPosition(percentage_);
    dialog_->SetText(statusText_);
  }
  updateReason_ = reason;
  if (display_) {
    ProgressReport report;
    report.reason = reason;
    report.percentage = percentage_;
    report.statusText = statusText_;
    report.runOpen = openCount_ > 0;
    display_->Show(report);
  }
}

void MProgress::Begin(const char* title, bool forceDialog) {
  ++openCount_;
  percentage_ = 0;
  passCount_ = 0;
  title_ = title;
  // Until its first step the run shows its title, not the text the previous run ended on.
  statusText_ = title_;

  const bool shownInWindow = display_ != nullptr && display_->IsShowing();
  // A nested run that needs the dialog while one is open shares it: one run, one dialog.
  if ((forceDialog || !shownInWindow) && !dialog_ && dialogFactory_) {
    dialog_ = dialogFactory_->Open();
    if (dialog_) dialogRun_ = openCount_;
  }
  Update(kProgressTextAndPosition);
}

void MProgress::End() {
  if (openCount_ > 0) --openCount_;
  // A step a failed operation left open would otherwise hold every later step at depth 2,
  // and their positions would be ignored for the rest of the session.
  if (openCount_ == 0) stepDepth_ = 0;
  value_ = minimum_;
  percentage_ = 0;
  if (!statusText_.LoadString(kReadyTextId)) statusText_.Empty();
  Update(kProgressTextAndPosition);
  if (dialog_ && openCount_ < dialogRun_) dialog_.reset();
}

void MProgress::BeginStep(double minimum, double maximum, const char* format, ...) {
  va_list args;
  va_start(args, format);
  BeginStepV(minimum, maximum, format, args);
  va_end(args);
}

void MProgress::BeginStepV(double minimum, double maximum, const char* format, va_list args) {
  countingUp_ = true;
  if (openCount_ <= 0) return;
  ++stepDepth_;
  if (stepDepth_ > 1) return;

  minimum_ = minimum;
  maximum_ = maximum;
  value_ = minimum;
  ++passCount_;
  if (format) {
    MString subText;
    subText.FormatV(format, args);
    statusText_.Format("%s (%s)", title_.c_str(), subText.c_str());
  } else if (passCount_ == 1) {
    statusText_ = title_;
  } else {
    statusText_.Format("%s : Pass %u", title_.c_str(), static_cast<unsigned>(passCount_));
  }
  // The step shows its own start, not the 100 percent its predecessor ended on.
  percentage_ = PercentageOf(value_, minimum_, maximum_);
  Update(kProgressTextAndPosition);
}

void MProgress::EndStep() {
  if (openCount_ <= 0 || stepDepth_ <= 0) return;
  --stepDepth_;
  // Only the outermost step is shown, but ending the step just inside it (depth 2 back to 1)
  // also fills the outer bar.
  if (stepDepth_ > 1) return;
  value_ = maximum_;
  percentage_ = 100;
  Update(kProgressPosition);
}

void MProgress::UpdatePercentage() {
  const int32_t percentage = PercentageOf(value_, minimum_, maximum_);
  if (percentage == percentage_) return;
  percentage_ = percentage;
  Update(kProgressPosition);
}

void MProgress::Advance(double delta) {
  if (!TakesPositions()) return;
  value_ = countingUp_ ? value_ + delta : value_ - delta;
  if (value_ < minimum_) {
    value_ = minimum_;
    countingUp_ = !countingUp_;
  }
  if (value_ > maximum_) {
    value_ = maximum_;
    countingUp_ = !countingUp_;
  }
  UpdatePercentage();
}

void MProgress::SetPosition(double value) {
  if (!TakesPositions()) return;
  if (countingUp_) value_ = value;
  if (value_ < minimum_) countingUp_ = !countingUp_;
  if (value_ > maximum_) countingUp_ = !countingUp_;
  UpdatePercentage();
}

void MProgress::SetText(const char* format, ...) {
  va_list args;
  va_start(args, format);
  statusText_.FormatV(format, args);
  va_end(args);
  Update(kProgressText);
}

void ProgressBegin(const char* title, bool forceDialog) {
  MProgress::Instance().Begin(title, forceDialog);
}

void ProgressEnd() { MProgress::Instance().End(); }

void ProgressBeginStep(double minimum, double maximum, const char* format, ...) {
  va_list args;
  va_start(args, format);
  MProgress::Instance().BeginStepV(minimum, maximum, format, args);
  va_end(args);
}

void ProgressEndStep() { MProgress::Instance().EndStep(); }

void ProgressSetPosition(double value) { MProgress::Instance().SetPosition(value); }

void ProgressAdvance(double delta) { MProgress::Instance().Advance(delta); }
