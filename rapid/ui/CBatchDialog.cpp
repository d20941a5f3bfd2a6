/*
 * Runs a batch queue from a window timer and mirrors its state on screen. Each tick goes through
 * RunNextJob, which first lets the job list act, then opens, feeds or closes the progress window,
 * then refreshes rows, buttons and bar. The wizards only put jobs into the same queue, so a new
 * job is picked up by a later tick or by Go. Closing merely hides the window and the timer keeps
 * ticking; only DestroyWindow ends the polling.
 */
#include "rapid/ui/CBatchDialog.h"

#include <algorithm>
#include <string>

#include "foundation/MessageBoxes.h"
#include "platform/gdi/CDC.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/MessageMapEntries.h"
#include "platform/ui/WindowDC.h"
#include "rapid/MConversionRequest.h"
#include "rapid/MPyloParams.h"
#include "rapid/ui/CBatchWizard.h"
#include "rapid/ui/CPyloWizard.h"

namespace {

constexpr UINT_PTR kTimerId = 1;
// Index of the third column inserted in OnInitDialog; it has to change with the order there, or
// ShowList widens the wrong column.
constexpr int kStatusColumn = 2;
constexpr int kStatusWidth = 300;
// Room beside a cell's text.
constexpr int kCellMargin = 12;

}  // namespace

BEGIN_MESSAGE_MAP(CBatchDialog, CDialog)
ON_WM_TIMER()
ON_BN_CLICKED(CBatchDialog::kGo, OnGo)
ON_BN_CLICKED(CBatchDialog::kStop, OnStop)
ON_BN_CLICKED(CBatchDialog::kDelete, OnDelete)
ON_BN_CLICKED(CBatchDialog::kNew, OnNew)
END_MESSAGE_MAP()

CBatchDialog::~CBatchDialog() {
  // Once the base destructor runs, this class's override can no longer be reached, so the timer
  // and the progress window have to be taken down from here.
  if (m_hWnd != nullptr) DestroyWindow();
}

BOOL CBatchDialog::Open(CWnd* parent) {
  if (!Create(kTemplate, parent)) return FALSE;
  timer_ = SetTimer(kTimerId, kPollMilliseconds);
  return TRUE;
}

// The timer goes first, while its window still exists. Zeroing timer_ makes a second call skip
// KillTimer.
BOOL CBatchDialog::DestroyWindow() {
  if (timer_ != 0) KillTimer(timer_);
  timer_ = 0;
  progress_.reset();
  return CDialog::DestroyWindow();
}

void CBatchDialog::DoDataExchange(CDataExchange* exchange) {
  CDialog::DoDataExchange(exchange);
  DDX_Control(exchange, kList, listControl_);
  DDX_Control(exchange, kProgress, bar_);
}

BOOL CBatchDialog::OnInitDialog() {
  CDialog::OnInitDialog();
  listControl_.SetReportStyle(nullptr);
  listControl_.InsertColumn("Job", 70, false);
  listControl_.InsertColumn("Output", 170, false);
  listControl_.InsertColumn("Status", kStatusWidth, false);
  bar_.SetRange32(0, 100);
  // The new control has no rows, so the remembered ones are dropped; otherwise ShowList could find
  // them unchanged and leave the list empty.
  shownRows_.clear();
  ShowList();
  return TRUE;
}

void CBatchDialog::OnTimer(UINT_PTR id) {
  if (id == timer_) {
    RunNextJob();
    return;
  }
  CDialog::OnTimer(id);
}

// The order matters: the list may start or end a worker, and the two calls after it show what that
// left behind.
int CBatchDialog::RunNextJob() {
  list_.RunNextJob();
  FollowWorker();
  ShowList();
  return 1;
}

void CBatchDialog::FollowWorker() {
  const MBatchQueue& queue = list_.Queue();
  // The worker followed has ended once another end was seen (a new worker may get its id).
  if (progress_ != nullptr && (!queue.HasWorker() || queue.EndedWorkers() != followedEnds_)) {
    // Example: a window opened at 2 ended workers is closed when the count reads 3, even if the
    // next worker is already running; the code below then opens a new window and remembers 3.
    progress_.reset();
  }
  if (!queue.HasWorker()) return;
  if (progress_ == nullptr) {
    auto window = std::make_unique<CDlgWorkerProgress>();
    // Without its window the worker runs on unfollowed; the list shows its status.
    if (!window->Open(list_.RunningTitle().c_str())) return;
    // The title shows from the window's first percentage on.
    window->SetPercentage(0);
    // Stored only after Open succeeded, so a failed attempt leaves progress_ null and the next
    // poll tries again.
    progress_ = std::move(window);
    followedEnds_ = queue.EndedWorkers();
  }
  for (const std::string& line : list_.TakeNewProgress()) progress_->SetMessage(line.c_str());
  for (const std::string& line : list_.TakeNewMessages()) progress_->AddLine(line.c_str());
}

void CBatchDialog::ShowList() {
  // Jobs can be queued and run without a window; there are no controls to update then.
  if (m_hWnd == nullptr) return;
  const std::vector<MBatchList::Row> rows = list_.Rows();
  // Rebuilding removes the user's selection, so polls that change nothing must leave the rows
  // alone.
  if (rows != shownRows_) {
    listControl_.DeleteAllItems();
    // A long message widens its column: the list scrolls sideways to show it whole.
    CClientDC dc(&listControl_);
    // A fresh DC carries the default font; without the list's own font the measured widths would
    // not match the drawn text.
    dc.SelectObject(listControl_.GetFont());
    int statusWidth = kStatusWidth;
    for (size_t i = 0; i < rows.size(); ++i) {
      CEditListRow* row = listControl_.InsertRow(static_cast<uint32_t>(i));
      row->AddCell(rows[i].job.c_str());
      row->AddCell(rows[i].output.c_str());
      row->AddCell(rows[i].status.c_str());
      // Starts from 300 and only grows within one rebuild: a text 310 wide gives 322, one 280 wide
      // gives 292 and the column stays at 300.
      statusWidth =
          std::max(statusWidth, int(dc.GetTextExtent(rows[i].status.c_str()).cx) + kCellMargin);
    }
    listControl_.SetColumnWidth(kStatusColumn, statusWidth);
    shownRows_ = rows;
  }
  // Buttons and bar are set on each call, outside the row comparison, since they depend on more
  // than the rows.
  GetDlgItem(kGo)->EnableWindow(list_.CanGo());
  GetDlgItem(kStop)->EnableWindow(list_.CanStop());
  GetDlgItem(kDelete)->EnableWindow(list_.Queue().QueuedJobs() > 0);
  bar_.SetPos(list_.EndedPercentage());
}

void CBatchDialog::OnGo() {
  list_.Go();
  // Acts at once instead of waiting for the next tick.
  RunNextJob();
}

void CBatchDialog::OnStop() {
  list_.Stop();
  FollowWorker();
  ShowList();
}

void CBatchDialog::OnDelete() {
  const int selected = listControl_.GetSingleSelection();
  // The selection is an index into the rows on display, so it is looked up in shownRows_ and
  // turned into a position in the queue. No selection, or a row with a negative position, ends in
  // the message below.
  const int queued =
      selected >= 0 && size_t(selected) < shownRows_.size() ? shownRows_[selected].queued : -1;
  if (queued < 0 || !list_.Delete(size_t(queued))) {
    InfoBox("%s", "Select a queued job to delete it.");
    return;
  }
  ShowList();
}

void CBatchDialog::OpenWizard(uint8_t mode, IBatchMaskSource* masks) {
  if (mode != kConversion && mode != kSupport) return;
  mode_ = mode;
  // A support run drops the masks even if the caller passed some.
  masks_ = mode == kConversion ? masks : nullptr;
  RunWizard();
  // The project may close while the list stays: "&New" never reaches its masks afterwards.
  masks_ = nullptr;
}

bool CBatchDialog::RunWizard() {
  if (settingsFile_.empty()) settingsFile_ = MConversionRequest::DefaultSettingsFile();
  // A hidden dialog is no use as owner of a modal wizard, so the dialog's parent takes its place
  // until the dialog is visible.
  CWnd* owner = m_hWnd != nullptr && IsWindowVisible() ? static_cast<CWnd*>(this) : GetParent();
  bool queued = false;
  if (mode_ == kSupport) {
    MPyloParams params;
    CPyloWizard wizard(CPyloWizard::kCaption, owner, settingsFile_);
    if (wizard.Run(&params) == intptr_t(ID_WIZFINISH)) queued = list_.Queue().CreateJob(params);
  } else {
    MBatchRequest request;
    MConversionRequest conversion(settingsFile_);
    CBatchWizard wizard(CBatchWizard::kCaption, owner, 0);
    if (wizard.Run(masks_, &request, &conversion) == intptr_t(ID_WIZFINISH)) {
      queued = list_.Queue().CreateJob(request, conversion.format, conversion.mesh);
      // Has to happen while the wizard still exists, because its state knows the temporary
      // exports.
      if (!queued) wizard.Discard();
    }
  }
  ShowList();
  return queued;
}

void CBatchDialog::OnNew() { RunWizard(); }

void CBatchDialog::OnCancel() {
  if (list_.MustAskBeforeClose()) {
    if (MessageBoxF(MB_YESNO | MB_ICONQUESTION, "%s", MBatchList::kCloseQuestion) != IDYES) {
      return;
    }
    list_.Stop();
    FollowWorker();
    ShowList();
  }
  // Hides instead of ending the dialog, so the list and its timer live on for the next time it is
  // shown.
  ShowWindow(SW_HIDE);
}
