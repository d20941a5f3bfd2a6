#include "platform/ui/CDocTemplate.h"

#include <strings.h>

#include <algorithm>
#include <string>

#include "platform/MessageBoxService.h"
#include "platform/MessageBoxStyles.h"
#include "platform/ui/CDocument.h"
#include "platform/ui/CFrameWnd.h"
#include "platform/ui/CWinApp.h"
#include "platform/ui/UiSystem.h"

IMPLEMENT_DYNAMIC(CDocTemplate, CCmdTarget)
IMPLEMENT_DYNAMIC(CMultiDocTemplate, CDocTemplate)

CDocTemplate::CDocTemplate(UINT idResource, const CRuntimeClass* documentClass,
                           const CRuntimeClass* frameClass, const CRuntimeClass* viewClass)
    : m_nIDResource(idResource),
      m_pDocClass(documentClass),
      m_pFrameClass(frameClass),
      m_pViewClass(viewClass) {
  vx::ui::LoadResourceString(idResource, m_strDocStrings);
}

CDocTemplate::~CDocTemplate() {
  // Documents left at the end are the template's.
  while (!documents_.empty()) {
    CDocument* document = documents_.back();
    documents_.pop_back();
    document->m_pDocTemplate = nullptr;
    delete document;
  }
}

void CDocTemplate::LoadTemplate() {
  if (m_hMenuShared == nullptr && vx::ui::HasWindows() && menu_.LoadMenu(m_nIDResource))
    m_hMenuShared = menu_.GetSafeHmenu();
}

BOOL CDocTemplate::GetDocString(CString& text, DocStringIndex index) const {
  text.Empty();
  const std::string all = m_strDocStrings.GetString();
  size_t begin = 0;
  for (int k = 0; k < int(index); ++k) {
    begin = all.find('\n', begin);
    if (begin == std::string::npos) return FALSE;
    ++begin;
  }
  const size_t end = all.find('\n', begin);
  text = all.substr(begin, end == std::string::npos ? std::string::npos : end - begin).c_str();
  return text.IsEmpty() ? FALSE : TRUE;
}

void CDocTemplate::AddDocument(CDocument* document) {
  if (std::find(documents_.begin(), documents_.end(), document) != documents_.end()) return;
  documents_.push_back(document);
  document->m_pDocTemplate = this;
}

void CDocTemplate::RemoveDocument(CDocument* document) {
  documents_.erase(std::remove(documents_.begin(), documents_.end(), document), documents_.end());
  if (document->m_pDocTemplate == this) document->m_pDocTemplate = nullptr;
}

POSITION CDocTemplate::GetFirstDocPosition() const {
  return documents_.empty() ? nullptr : reinterpret_cast<POSITION>(uintptr_t(1));
}

CDocument* CDocTemplate::GetNextDoc(POSITION& position) const {
  const size_t index = size_t(reinterpret_cast<uintptr_t>(position)) - 1;
  if (position == nullptr || index >= documents_.size()) {
    position = nullptr;
    return nullptr;
  }
  position =
      index + 1 < documents_.size() ? reinterpret_cast<POSITION>(uintptr_t(index + 2)) : nullptr;
  return documents_[index];
}

CDocument* CDocTemplate::CreateNewDocument() {
  if (m_pDocClass == nullptr) return nullptr;
  CObject* object = m_pDocClass->Create();
  auto* document = dynamic_cast<CDocument*>(object);
  if (document == nullptr) {
    delete object;
    return nullptr;
  }
  AddDocument(document);
  return document;
}

CFrameWnd* CDocTemplate::CreateNewFrame(CDocument* document, CFrameWnd* other) {
  (void)other;
  if (m_pFrameClass == nullptr || !vx::ui::HasWindows()) return nullptr;
  CObject* object = m_pFrameClass->Create();
  auto* frame = dynamic_cast<CFrameWnd*>(object);
  if (frame == nullptr) {
    delete object;
    return nullptr;
  }
  CCreateContext context;
  context.m_pCurrentFrame = other;
  context.m_pCurrentDoc = document;
  context.m_pNewViewClass = m_pViewClass;
  context.m_pNewDocTemplate = this;
  if (auto* child = dynamic_cast<CMDIChildWnd*>(frame)) child->m_hMenuShared = m_hMenuShared;
  if (!frame->LoadFrame(m_nIDResource, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, nullptr, &context)) {
    // A frame whose window was made ends with it; one never made is deleted here.
    if (CFrameWnd::Exists(frame)) delete frame;
    return nullptr;
  }
  return frame;
}

void CDocTemplate::InitialUpdateFrame(CFrameWnd* frame, CDocument* document, BOOL makeVisible) {
  frame->InitialUpdateFrame(document, makeVisible);
}

CDocTemplate::Confidence CDocTemplate::MatchDocType(const char* path, CDocument*& match) {
  match = nullptr;
  if (path == nullptr) return noAttempt;
  for (CDocument* document : documents_)
    if (strcasecmp(document->GetPathName(), path) == 0) {
      match = document;
      return yesAlreadyOpen;
    }
  CString extension;
  if (GetDocString(extension, filterExt)) {
    const std::string name = path;
    const std::string ext = extension.GetString();
    if (name.size() > ext.size() &&
        strcasecmp(name.c_str() + name.size() - ext.size(), ext.c_str()) == 0)
      return yesAttemptNative;
  }
  return yesAttemptForeign;
}

void CDocTemplate::SetDefaultTitle(CDocument* document) {
  CString title;
  if (!GetDocString(title, docName)) title = "Untitled";
  document->SetTitle(title);
}

BOOL CDocTemplate::SaveAllModified() {
  const std::vector<CDocument*> documents = documents_;
  for (CDocument* document : documents)
    if (!document->SaveModified()) return FALSE;
  return TRUE;
}

void CDocTemplate::CloseAllDocuments(BOOL endSession) {
  (void)endSession;
  while (!documents_.empty()) {
    CDocument* document = documents_.front();
    document->m_bAutoDelete = TRUE;
    document->OnCloseDocument();
    // A document that did not delete itself leaves the list anyway.
    if (!documents_.empty() && documents_.front() == document) RemoveDocument(document);
  }
}

CDocument* CMultiDocTemplate::OpenDocumentFile(const char* path, BOOL makeVisible) {
  CDocument* document = CreateNewDocument();
  if (document == nullptr) {
    vx::platform::ShowMessageBox("The document cannot be created.", MB_OK | MB_ICONEXCLAMATION);
    return nullptr;
  }
  // The document must outlive a frame that fails.
  const BOOL autoDelete = document->m_bAutoDelete;
  document->m_bAutoDelete = FALSE;
  CFrameWnd* frame = CreateNewFrame(document, nullptr);
  document->m_bAutoDelete = autoDelete;
  if (frame == nullptr) {
    vx::platform::ShowMessageBox("The document window cannot be created.",
                                 MB_OK | MB_ICONEXCLAMATION);
    delete document;
    return nullptr;
  }
  if (path == nullptr) SetDefaultTitle(document);
  const BOOL ready = path == nullptr ? document->OnNewDocument() : document->OnOpenDocument(path);
  if (!ready) {
    // The frame's end closes the document with its last view.
    frame->DestroyWindow();
    if (std::find(documents_.begin(), documents_.end(), document) != documents_.end())
      delete document;
    return nullptr;
  }
  if (path == nullptr) {
    ++m_nUntitledCount;
  } else {
    document->SetPathName(path);
  }
  InitialUpdateFrame(frame, document, makeVisible);
  return document;
}

void CMultiDocTemplate::SetDefaultTitle(CDocument* document) {
  CString title;
  if (!GetDocString(title, docName)) title = "Untitled";
  CString numbered;
  numbered.Format("%s%u", title.GetString(), m_nUntitledCount + 1);
  document->SetTitle(numbered);
}
