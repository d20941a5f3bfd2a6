#include "platform/ui/CDocument.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/Archive.h"
#include "platform/MessageBoxService.h"
#include "platform/MessageBoxStyles.h"
#include "platform/SaveFile.h"
#include "platform/ui/CDocTemplate.h"
#include "platform/ui/CFrameWnd.h"
#include "platform/ui/CView.h"
#include "platform/ui/CWinApp.h"
#include "platform/ui/CommonDialogs.h"

IMPLEMENT_DYNAMIC(CDocument, CCmdTarget)

BEGIN_MESSAGE_MAP(CDocument, CCmdTarget)
ON_COMMAND(ID_FILE_SAVE, OnFileSave)
ON_COMMAND(ID_FILE_SAVE_AS, OnFileSaveAs)
ON_COMMAND(ID_FILE_CLOSE, OnFileClose)
END_MESSAGE_MAP()

CDocument::~CDocument() {
  for (CView* view : views_) view->m_pDocument = nullptr;
  if (m_pDocTemplate != nullptr) m_pDocTemplate->RemoveDocument(this);
}

void CDocument::SetTitle(const char* title) {
  m_strTitle = title;
  for (CView* view : views_)
    if (CFrameWnd* frame = view->GetParentFrame()) frame->OnUpdateFrameTitle(TRUE);
}

void CDocument::SetPathName(const char* path, BOOL addToMru) {
  m_strPathName = path;
  std::string name = path != nullptr ? path : "";
  const size_t slash = name.find_last_of("/\\");
  if (slash != std::string::npos) name.erase(0, slash + 1);
  SetTitle(name.c_str());
  if (addToMru)
    if (CWinApp* app = AfxGetApp()) app->AddToRecentFileList(path);
}

void CDocument::AddView(CView* view) {
  if (view == nullptr || std::find(views_.begin(), views_.end(), view) != views_.end()) return;
  views_.push_back(view);
  view->m_pDocument = this;
  OnChangedViewList();
}

void CDocument::RemoveView(CView* view) {
  auto it = std::find(views_.begin(), views_.end(), view);
  if (it == views_.end()) return;
  views_.erase(it);
  view->m_pDocument = nullptr;
  OnChangedViewList();
}

POSITION CDocument::GetFirstViewPosition() const {
  return views_.empty() ? nullptr : reinterpret_cast<POSITION>(uintptr_t(1));
}

CView* CDocument::GetNextView(POSITION& position) const {
  const size_t index = size_t(reinterpret_cast<uintptr_t>(position)) - 1;
  if (position == nullptr || index >= views_.size()) {
    position = nullptr;
    return nullptr;
  }
  position = index + 1 < views_.size() ? reinterpret_cast<POSITION>(uintptr_t(index + 2)) : nullptr;
  return views_[index];
}

void CDocument::UpdateAllViews(CView* sender, LPARAM hint, CObject* hintObject) {
  // A view may leave while it is told.
  const std::vector<CView*> views = views_;
  for (CView* view : views)
    if (view != sender && std::find(views_.begin(), views_.end(), view) != views_.end())
      view->OnUpdate(sender, hint, hintObject);
}

BOOL CDocument::OnNewDocument() {
  DeleteContents();
  m_strPathName.Empty();
  SetModifiedFlag(FALSE);
  return TRUE;
}

BOOL CDocument::OnOpenDocument(const char* path) {
  std::ifstream in(path != nullptr ? path : "", std::ios::binary);
  if (!in) {
    vx::platform::ShowMessageBox(
        ("The file \"" + std::string(path != nullptr ? path : "") + "\" cannot be opened.").c_str(),
        MB_OK | MB_ICONEXCLAMATION);
    return FALSE;
  }
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                             std::istreambuf_iterator<char>());
  DeleteContents();
  SetModifiedFlag(TRUE);
  CArchive archive(std::move(bytes));
  Serialize(archive);
  if (!archive.IsOk()) {
    DeleteContents();
    vx::platform::ShowMessageBox(
        ("The file \"" + std::string(path) + "\" is not a document of this kind.").c_str(),
        MB_OK | MB_ICONEXCLAMATION);
    return FALSE;
  }
  SetModifiedFlag(FALSE);
  return TRUE;
}

BOOL CDocument::OnSaveDocument(const char* path) {
  CArchive archive;
  Serialize(archive);
  std::string error;
  const auto result = vx::platform::SaveFile(
      path, true,
      [&](FILE* file) {
        const std::vector<uint8_t>& bytes = archive.Bytes();
        return archive.IsOk() && std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
      },
      error);
  if (result != vx::platform::SaveResult::kSaved) {
    vx::platform::ShowMessageBox(error.c_str(), MB_OK | MB_ICONEXCLAMATION);
    return FALSE;
  }
  SetModifiedFlag(FALSE);
  return TRUE;
}

void CDocument::OnCloseDocument() {
  // The frames' ends remove the views; the document stays until all are gone.
  const BOOL autoDelete = m_bAutoDelete;
  m_bAutoDelete = FALSE;
  while (!views_.empty()) {
    CView* view = views_.front();
    CFrameWnd* frame = view->GetParentFrame();
    if (frame != nullptr) {
      frame->DestroyWindow();
    } else {
      view->DestroyWindow();
    }
    // A view whose window did not end leaves the list here.
    if (!views_.empty() && views_.front() == view) RemoveView(view);
  }
  m_bAutoDelete = autoDelete;
  DeleteContents();
  if (m_bAutoDelete) delete this;
}

BOOL CDocument::SaveModified() {
  if (!IsModified()) return TRUE;
  CString name = m_strPathName.IsEmpty() ? m_strTitle : m_strPathName;
  const std::string question = "Save changes to " + std::string(name.GetString()) + "?";
  switch (vx::platform::ShowMessageBox(question.c_str(), MB_YESNOCANCEL | MB_ICONEXCLAMATION)) {
    case IDCANCEL:
      return FALSE;
    case IDYES:
      return DoFileSave();
    default:
      return TRUE;
  }
}

int CDocument::CountFramesBesides(CFrameWnd* frame) const {
  std::vector<CFrameWnd*> frames;
  for (CView* view : views_) {
    CFrameWnd* other = view->GetParentFrame();
    if (other != nullptr && other != frame &&
        std::find(frames.begin(), frames.end(), other) == frames.end())
      frames.push_back(other);
  }
  return int(frames.size());
}

BOOL CDocument::CanCloseFrame(CFrameWnd* frame) {
  if (CountFramesBesides(frame) > 0) return TRUE;
  return SaveModified();
}

BOOL CDocument::DoSave(const char* path, BOOL replace) {
  CString target = path != nullptr ? CString(path) : CString();
  if (target.IsEmpty()) {
    // Save As: the user names the file, of the template's kind.
    std::string filter;
    CString name, extension;
    if (m_pDocTemplate != nullptr && m_pDocTemplate->GetDocString(name, CDocTemplate::filterName) &&
        m_pDocTemplate->GetDocString(extension, CDocTemplate::filterExt))
      filter = std::string(name.GetString()) + "|*" + extension.GetString() + "|";
    filter += "All Files (*.*)|*.*||";
    CFileDialog dialog(FALSE, extension.IsEmpty() ? nullptr : extension.GetString(), m_strTitle,
                       OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, filter.c_str());
    if (dialog.DoModal() != IDOK) return FALSE;
    target = dialog.GetPathName();
  }
  if (!OnSaveDocument(target)) return FALSE;
  if (replace) SetPathName(target);
  return TRUE;
}

BOOL CDocument::DoFileSave() {
  return DoSave(m_strPathName.IsEmpty() ? nullptr : m_strPathName.GetString());
}

void CDocument::OnChangedViewList() {
  if (views_.empty() && m_bAutoDelete) OnCloseDocument();
}

BOOL CDocument::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) {
  if (CCmdTarget::OnCmdMsg(id, code, extra, handlerInfo)) return TRUE;
  return m_pDocTemplate != nullptr && m_pDocTemplate->OnCmdMsg(id, code, extra, handlerInfo);
}

void CDocument::OnFileSave() { DoFileSave(); }
void CDocument::OnFileSaveAs() { DoSave(nullptr); }

void CDocument::OnFileClose() {
  if (!SaveModified()) return;
  OnCloseDocument();
}
