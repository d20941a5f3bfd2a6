/*
 * Runs the application: start-up, message loop with idle work, documents, settings and the recent
 * file list. Run calls InitInstance and then loops until the main window is destroyed, which
 * OnMainWindowDestroyed signals by leaving the loop; each way out goes through ExitInstance, which
 * saves the recent files. Opening a path asks the registered templates which suits it best.
 * Settings live in the registry under a key made of the registry key, the application name and the
 * section, so SetRegistryKey must come before they are loaded.
 */
#include "platform/ui/CWinApp.h"

#include <wx/app.h>
#include <wx/apptrait.h>
#include <wx/evtloop.h>

#include <strings.h>

#include <algorithm>
#include <cassert>
#include <cstdlib>
#include <memory>

#include "platform/RegistryStore.h"
#include "platform/ui/CDocTemplate.h"
#include "platform/ui/CDocument.h"
#include "platform/ui/CFrameWnd.h"
#include "platform/ui/CView.h"
#include "platform/ui/CommonDialogs.h"
#include "platform/ui/UiSystem.h"

namespace {

CWinApp* g_app = nullptr;
// Set only while RunMessageLoop is inside its loop; the idle handler and OnMainWindowDestroyed
// test it.
wxEventLoopBase* g_loop = nullptr;

constexpr char kRecentSection[] = "Recent File List";
// Equals the number of menu commands from ID_FILE_MRU_FILE1 to ID_FILE_MRU_FILE16, so each kept
// file has a command of its own.
constexpr UINT kMaxRecent = 16;

}  // namespace

CWinApp* AfxGetApp() { return g_app; }
CWnd* AfxGetMainWnd() { return g_app != nullptr ? g_app->m_pMainWnd : nullptr; }

IMPLEMENT_DYNAMIC(CWinApp, CCmdTarget)

BEGIN_MESSAGE_MAP(CWinApp, CCmdTarget)
ON_COMMAND(ID_FILE_NEW, OnFileNew)
ON_COMMAND(ID_FILE_OPEN, OnFileOpen)
ON_COMMAND(ID_APP_EXIT, OnAppExit)
ON_COMMAND_EX_RANGE(ID_FILE_MRU_FILE1, ID_FILE_MRU_FILE16, OnOpenRecentFile)
ON_UPDATE_COMMAND_UI_RANGE(ID_FILE_MRU_FILE1, ID_FILE_MRU_FILE16, OnUpdateRecentFileMenu)
END_MESSAGE_MAP()

CWinApp::CWinApp(const char* appName) : appName_(appName != nullptr ? appName : "") {
  assert(g_app == nullptr && "one application object at a time");
  g_app = this;
  // Points into appName_, which must therefore stay unchanged while the pointer is in use.
  m_pszAppName = appName_.c_str();
}

CWinApp::~CWinApp() {
  // The application owns the templates given to AddDocTemplate; callers must not delete them.
  for (CDocTemplate* docTemplate : templates_) delete docTemplate;
  if (g_app == this) g_app = nullptr;
}

int CWinApp::ExitInstance() {
  SaveStdProfileSettings();
  return 0;
}

// The first pass of an idle period lets the main window refresh its command states. TRUE asks for
// another pass, so by default count 0 goes on and count 1 ends the period.
BOOL CWinApp::OnIdle(long count) {
  if (count == 0 && m_pMainWnd != nullptr && m_pMainWnd->IsWindow())
    m_pMainWnd->SendMessage(WM_IDLEUPDATECMDUI, TRUE, 0);
  return count < 1 ? TRUE : FALSE;
}

int CWinApp::Run() {
  // ExitInstance runs even when InitInstance fails, so an override must cope with a half-finished
  // start.
  if (!vx::ui::HasWindows() || !InitInstance()) return ExitInstance();
  return RunMessageLoop();
}

int CWinApp::RunMessageLoop() {
  if (!vx::ui::HasWindows() || m_pMainWnd == nullptr || !m_pMainWnd->IsWindow())
    return ExitInstance();
  std::unique_ptr<wxEventLoopBase> loop(wxTheApp->GetTraits()->CreateEventLoop());
  idleCount_ = 0;
  auto idle = [this](wxIdleEvent& event) {
    event.Skip();
    // Idle events that arrive outside this loop do not count.
    if (g_loop == nullptr) return;
    // With the default OnIdle, the first event passes 0 and requests more, the second passes 1 and
    // resets the counter, so the next idle period starts again at 0.
    if (OnIdle(idleCount_++)) {
      event.RequestMore();
    } else {
      idleCount_ = 0;
    }
  };
  wxTheApp->Bind(wxEVT_IDLE, idle);
  looping_ = true;
  {
    // Makes this loop the active one and puts the former one back at the end of the block.
    wxEventLoopActivator active(loop.get());
    g_loop = loop.get();
    loop->Run();
    g_loop = nullptr;
  }
  looping_ = false;
  // wxWidgets finds the handler by the same function object that was bound, which is why it is
  // kept in a variable. It captures this and must not stay bound after the loop.
  wxTheApp->Unbind(wxEVT_IDLE, idle);
  return ExitInstance();
}

void CWinApp::OnMainWindowDestroyed() {
  m_pMainWnd = nullptr;
  if (looping_ && g_loop != nullptr) g_loop->Exit(0);
}

void CWinApp::AddDocTemplate(CDocTemplate* docTemplate) {
  if (docTemplate == nullptr) return;
  // The template loads its resources before it joins the list. Order of registration matters
  // later: on equal confidence the earlier one wins, and OnFileNew takes the first that fits.
  docTemplate->LoadTemplate();
  templates_.push_back(docTemplate);
}

CDocument* CWinApp::OpenDocumentFile(const char* path) {
  if (path == nullptr) return nullptr;
  CDocTemplate* best = nullptr;
  CDocTemplate::Confidence bestConfidence = CDocTemplate::noAttempt;
  CDocument* open = nullptr;
  for (CDocTemplate* docTemplate : templates_) {
    CDocument* match = nullptr;
    const CDocTemplate::Confidence confidence = docTemplate->MatchDocType(path, match);
    // The strict comparison keeps the first of equally confident templates and never picks one
    // that answers noAttempt. The open document is taken along with its template, so the two
    // always match.
    if (confidence > bestConfidence) {
      bestConfidence = confidence;
      best = docTemplate;
      open = match;
    }
    if (confidence == CDocTemplate::yesAlreadyOpen) break;
  }
  if (open != nullptr) {
    // Only activated: its first view's frame comes forward.
    POSITION position = open->GetFirstViewPosition();
    if (CView* view = open->GetNextView(position))
      if (CFrameWnd* frame = view->GetParentFrame()) frame->ActivateFrame();
    return open;
  }
  return best != nullptr ? best->OpenDocumentFile(path) : nullptr;
}

BOOL CWinApp::SaveAllModified() {
  // Stops at the first refusal, so documents of earlier templates may already be saved when this
  // returns FALSE.
  for (CDocTemplate* docTemplate : templates_)
    if (!docTemplate->SaveAllModified()) return FALSE;
  return TRUE;
}

void CWinApp::CloseAllDocuments(BOOL endSession) {
  for (CDocTemplate* docTemplate : templates_) docTemplate->CloseAllDocuments(endSession);
}

int CWinApp::GetOpenDocumentCount() const {
  int count = 0;
  for (CDocTemplate* docTemplate : templates_) count += docTemplate->DocumentCount();
  return count;
}

void CWinApp::SetRegistryKey(const char* key) {
  registryKey_ = key != nullptr ? key : "";
  // Set again after each assignment, as the string may have moved its characters.
  m_pszRegistryKey = registryKey_.c_str();
}

namespace {

// For example "Vendor", "App" and "Settings" give Software\Vendor\App\Settings. A null section
// leaves the last part empty.
std::string SectionKey(const std::string& registryKey, const std::string& appName,
                       const char* section) {
  return "Software\\" + registryKey + "\\" + appName + "\\" + (section != nullptr ? section : "");
}

}  // namespace

CString CWinApp::GetProfileString(const char* section, const char* entry,
                                  const char* defaultValue) const {
  std::string value;
  if (!registryKey_.empty() &&
      vx::platform::ReadRegistryValue(
          HKEY_CURRENT_USER, SectionKey(registryKey_, appName_, section).c_str(), entry, value))
    return CString(value.c_str());
  return CString(defaultValue);
}

BOOL CWinApp::WriteProfileString(const char* section, const char* entry, const char* value) {
  // Without a registry key nothing is stored, and reading returns the defaults.
  if (registryKey_.empty()) return FALSE;
  const std::string key = SectionKey(registryKey_, appName_, section);
  // A null value deletes the entry instead of storing an empty text.
  if (value == nullptr)
    return vx::platform::DeleteRegistryValue(HKEY_CURRENT_USER, key.c_str(), entry) ? TRUE : FALSE;
  return vx::platform::WriteRegistryValue(HKEY_CURRENT_USER, key.c_str(), entry, value) ? TRUE
                                                                                        : FALSE;
}

UINT CWinApp::GetProfileInt(const char* section, const char* entry, int defaultValue) const {
  // The null default makes a missing entry come back empty, which then selects the caller's
  // number.
  const CString text = GetProfileString(section, entry, nullptr);
  if (text.IsEmpty()) return UINT(defaultValue);
  char* end = nullptr;
  const long value = std::strtol(text, &end, 10);
  // Text that does not start with a number leaves end at the beginning and gives the default;
  // "12abc" gives 12. A stored -1 becomes the largest UINT, and converting that to int gives -1
  // back.
  return end != text.GetString() ? UINT(int(value)) : UINT(defaultValue);
}

BOOL CWinApp::WriteProfileInt(const char* section, const char* entry, int value) {
  return WriteProfileString(section, entry, std::to_string(value).c_str());
}

void CWinApp::LoadStdProfileSettings(UINT maxRecent) {
  maxRecent_ = std::min(maxRecent, kMaxRecent);
  recent_.clear();
  for (UINT k = 1; k <= maxRecent_; ++k) {
    const CString path = GetProfileString(kRecentSection, ("File" + std::to_string(k)).c_str());
    // Gaps close up: with only File1 and File3 stored, they become entries 0 and 1.
    if (!path.IsEmpty()) recent_.emplace_back(path.GetString());
  }
}

void CWinApp::SaveStdProfileSettings() {
  if (maxRecent_ == 0 || registryKey_.empty()) return;
  for (UINT k = 1; k <= maxRecent_; ++k) {
    const std::string entry = "File" + std::to_string(k);
    if (k <= recent_.size()) {
      WriteProfileString(kRecentSection, entry.c_str(), recent_[k - 1].c_str());
    } else {
      // Deletes entries beyond the current list, otherwise files dropped from it would return at
      // the next start.
      WriteProfileString(kRecentSection, entry.c_str(), nullptr);
    }
  }
}

// Puts the path first, removing an earlier entry that differs at most in case, so each file
// appears once. Past the limit the oldest entry falls off.
void CWinApp::AddToRecentFileList(const char* path) {
  if (maxRecent_ == 0 || path == nullptr || *path == '\0') return;
  recent_.erase(std::remove_if(recent_.begin(), recent_.end(),
                               [path](const std::string& known) {
                                 return strcasecmp(known.c_str(), path) == 0;
                               }),
                recent_.end());
  recent_.insert(recent_.begin(), path);
  if (recent_.size() > maxRecent_) recent_.resize(maxRecent_);
}

void CWinApp::OnFileNew() {
  // The first template that makes new documents (one with a new-file name).
  for (CDocTemplate* docTemplate : templates_) {
    CString name;
    if (docTemplate->GetDocString(name, CDocTemplate::fileNewName)) {
      docTemplate->OpenDocumentFile(nullptr);
      return;
    }
  }
}

void CWinApp::OnFileOpen() {
  std::string filter;
  for (CDocTemplate* docTemplate : templates_) {
    CString name, extension;
    // Only templates with both a name and an extension contribute. "Text" with ".txt" adds
    // "Text|*.txt|"; the closing "||" below ends the list.
    if (docTemplate->GetDocString(name, CDocTemplate::filterName) &&
        docTemplate->GetDocString(extension, CDocTemplate::filterExt))
      filter += std::string(name.GetString()) + "|*" + extension.GetString() + "|";
  }
  filter += "All Files (*.*)|*.*||";
  CFileDialog dialog(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST, filter.c_str(),
                     m_pMainWnd);
  if (dialog.DoModal() != IDOK) return;
  OpenDocumentFile(dialog.GetPathName());
}

void CWinApp::OnAppExit() {
  // Sends WM_CLOSE rather than destroying the window, so its close handling runs as it does for
  // the user's own close.
  if (m_pMainWnd != nullptr && m_pMainWnd->IsWindow()) m_pMainWnd->SendMessage(WM_CLOSE);
}

BOOL CWinApp::OnOpenRecentFile(UINT id) {
  // Unsigned, so an id below the range would wrap to a huge index and fail the check below as
  // well.
  const size_t index = id - ID_FILE_MRU_FILE1;
  if (index >= recent_.size()) return FALSE;
  // A copy, because opening the document may reorder recent_; for the same reason a failed path is
  // removed by value and not by index.
  const std::string path = recent_[index];
  if (OpenDocumentFile(path.c_str()) == nullptr) {
    // A recent file that cannot be opened leaves the list.
    recent_.erase(std::remove(recent_.begin(), recent_.end(), path), recent_.end());
  }
  return TRUE;
}

void CWinApp::OnUpdateRecentFileMenu(CCmdUI* cmdUI) {
  const size_t index = cmdUI->m_nID - ID_FILE_MRU_FILE1;
  if (index >= recent_.size()) {
    cmdUI->Enable(FALSE);
    // With an empty list the first menu item stays as a disabled placeholder.
    if (index == 0) cmdUI->SetText("Recent File");
    return;
  }
  // Appended to "&" piece by piece: "&" + std::to_string(...) makes GCC 12 warn of a memcpy
  // overlap that cannot happen (-Wrestrict in the inlined operator+).
  std::string text = "&";
  // The index is shown from 1 with its first digit as the access key: index 0 gives "&1 " and the
  // path.
  text.append(std::to_string(index + 1)).append(1, ' ').append(recent_[index]);
  cmdUI->SetText(text.c_str());
  cmdUI->Enable(TRUE);
}
