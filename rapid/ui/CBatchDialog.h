#pragma once
// CBatchDialog ("Batch Processing", template 158): the batch processing list's window. Its
// owner (the main frame) makes it hidden with Open and shows it when the user asks for it. It
// lists the jobs of its MBatchList (the queued jobs of the list's queue, the running one and
// those that ended, a failed worker's messages under its job) with a bar of the jobs ended,
// and runs the queued jobs one after the other while it exists: a timer calls RunNextJob every
// kPollMilliseconds, whether the window is shown or not. While a worker runs, the worker
// progress window ("Processing...", CDlgWorkerProgress) follows it: titled with the job, its
// progress lines as the message and history, its messages in the history; it closes when the
// worker ends.
//
// "&New" runs the wizard of the mode last opened (OpenWizard): the conversion wizard (mode 0,
// CBatchWizard, on 3DD files) or the support wizard (mode 1, CPyloWizard), and queues the job
// of a finished run. "&Go" lets a stopped list run again, "&Stop" ends the running worker by its process id and
// holds the queued jobs, "&Delete" takes the selected queued job out of the queue. "&Close"
// (also Escape and the close box) hides the window; while a worker runs it asks first
// (MBatchList::kCloseQuestion) and, on Yes, stops it: on No the window stays.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/ui/CDlgWorkerProgress.h"
#include "app/ui/CEditList.h"
#include "platform/ui/CDialog.h"
#include "platform/ui/RangeControls.h"
#include "rapid/IBatchMaskSource.h"
#include "rapid/MBatchList.h"

class CBatchDialog : public CDialog {
 public:
  static constexpr UINT kTemplate = 158;
  static constexpr int kList = 1052, kProgress = 1053;
  static constexpr int kGo = 3, kStop = 1017, kDelete = 1016, kNew = 1015;
  enum Mode : uint8_t { kConversion = 0, kSupport = 1 };
  static constexpr UINT kPollMilliseconds = 200;

  CBatchDialog() : CDialog(kTemplate, nullptr) {}
  // Destroys the window and the progress window. Jobs still queued are neither run nor
  // written; a worker still running goes on (MBatchQueue).
  ~CBatchDialog() override;

  // Makes the window, hidden, owned by `parent`, and starts its timer → false when the
  // template cannot be made.
  BOOL Open(CWnd* parent);

  // The File menu's conversion (mode 0, the open project's masks from `masks`, null without a
  // project) and support (mode 1, no masks) entries: remembers the mode, then RunWizard with
  // the masks. Another mode does nothing. The masks are not kept: a later "&New" runs the
  // conversion wizard without a project (the project may have closed meanwhile).
  void OpenWizard(uint8_t mode, IBatchMaskSource* masks);
  // Runs the wizard of the mode last opened on fresh parameter sets and, when it finished,
  // queues its job → true when a job was queued. A finished conversion whose job cannot be
  // made (the volumes' checks) removes its temporary mask exports.
  bool RunWizard();
  // The settings file the wizards read and write ("quorvand.ini" in the program's directory
  // unless set).
  void SetSettingsFile(std::string file) { settingsFile_ = std::move(file); }
  const std::string& SettingsFile() const { return settingsFile_; }

  // The list: the wizards queue their jobs in its queue.
  MBatchList& GetList() { return list_; }
  // The list's RunNextJob, then the window shows the list: rows, buttons, bar, the progress
  // window → always 1.
  int RunNextJob();

  CEditList& GetListControl() { return listControl_; }
  // The progress window of the running worker; null while none runs.
  CDlgWorkerProgress* GetProgressWindow() { return progress_.get(); }

  BOOL OnInitDialog() override;
  // Close: see above.
  void OnCancel() override;
  BOOL DestroyWindow() override;

 protected:
  void DoDataExchange(CDataExchange* exchange) override;
  void OnTimer(UINT_PTR id);
  void OnGo();
  void OnStop();
  void OnDelete();
  void OnNew();
  DECLARE_MESSAGE_MAP()

 private:
  // The rows (rebuilt only when they changed), the buttons and the bar.
  void ShowList();
  // Opens, feeds and closes the progress window as the list's worker runs and ends.
  void FollowWorker();

  MBatchList list_;
  CEditList listControl_;
  CProgressCtrl bar_;
  UINT_PTR timer_ = 0;
  std::unique_ptr<CDlgWorkerProgress> progress_;
  // The workers seen to end before the one the progress window follows started.
  uint32_t followedEnds_ = 0;
  std::vector<MBatchList::Row> shownRows_;
  uint8_t mode_ = kConversion;
  IBatchMaskSource* masks_ = nullptr;
  std::string settingsFile_;
};
