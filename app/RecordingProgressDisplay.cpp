/*
 * Keeps progress updates and dialog activity in memory for later queries. Show appends to the
 * update list, while each dialog handed out by Open writes straight into the recorder that made
 * it. The dialogs share one text and one position, so with several open the last write wins.
 */
#include "app/RecordingProgressDisplay.h"

#include <new>

class RecordingProgressDisplay::Dialog : public ProgressDialog {
 public:
  explicit Dialog(RecordingProgressDisplay& owner) : owner_(owner) {
    ++owner_.openDialogs_;
    ++owner_.dialogsOpened_;
    // Opening clears what an earlier dialog showed; closing does not, so the last values stay
    // readable afterwards.
    owner_.dialogText_.clear();
    owner_.dialogPosition_ = 0;
  }
  ~Dialog() override { --owner_.openDialogs_; }

  void SetText(const char* text) override { owner_.dialogText_ = text ? text : ""; }
  void SetPosition(int32_t percentage) override { owner_.dialogPosition_ = percentage; }

 private:
  RecordingProgressDisplay& owner_;
};

void RecordingProgressDisplay::Show(const ProgressReport& report) {
  updates_.push_back({report.reason, report.percentage, report.statusText ? report.statusText : "",
                      report.runOpen});
}

std::unique_ptr<ProgressDialog> RecordingProgressDisplay::Open() {
  if (!dialogsAvailable_) return nullptr;
  // A failed allocation yields null, the same answer as when dialogs are unavailable.
  return std::unique_ptr<ProgressDialog>(new (std::nothrow) Dialog(*this));
}

RecordingProgressDisplay::Update RecordingProgressDisplay::GetLastUpdate() const {
  return updates_.empty() ? Update{0, 0, "", false} : updates_.back();
}

std::vector<int32_t> RecordingProgressDisplay::GetPositionsShown() const {
  std::vector<int32_t> positions;
  for (const Update& u : updates_)
    if (u.reason & kProgressPosition) positions.push_back(u.percentage);
  return positions;
}
