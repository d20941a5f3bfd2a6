#pragma once
// CDocument: the data one or more views show, made by a document template. It knows its views
// (a view joins when it is made with the document in its creation context and leaves when it
// ends), its title and path, and whether it changed since it was opened or saved.
//
// Opening and saving go through Serialize with an archive of the whole file; a file that
// cannot be read, or that Serialize refuses, is reported and leaves the document empty; a save
// replaces the file only when it was written completely. Closing (OnCloseDocument) ends every
// frame that shows the document, empties it and, with m_bAutoDelete, deletes it; the last view
// leaving does the same.
//
// Commands reach the document after its active view (File/Save, File/Save As, File/Close
// are its own).
#include <vector>

#include "platform/ui/CCmdTarget.h"
#include "platform/ui/CString.h"

class CDocTemplate;
class CFrameWnd;
class CView;
struct POSITION__;
using POSITION = POSITION__*;

class CDocument : public CCmdTarget {
  DECLARE_DYNAMIC(CDocument)

 public:
  CDocument() = default;
  ~CDocument() override;

  const CString& GetTitle() const { return m_strTitle; }
  // Sets the title and shows it in the frames of the views.
  virtual void SetTitle(const char* title);
  const CString& GetPathName() const { return m_strPathName; }
  // Sets the path and the title (the path's file name); addToMru also puts it on the
  // application's recent-file list.
  virtual void SetPathName(const char* path, BOOL addToMru = TRUE);
  CDocTemplate* GetDocTemplate() const { return m_pDocTemplate; }

  virtual BOOL IsModified() { return m_bModified; }
  virtual void SetModifiedFlag(BOOL modified = TRUE) { m_bModified = modified; }

  void AddView(CView* view);
  void RemoveView(CView* view);
  POSITION GetFirstViewPosition() const;
  CView* GetNextView(POSITION& position) const;
  // OnUpdate of every view but `sender`.
  void UpdateAllViews(CView* sender, LPARAM hint = 0, CObject* hintObject = nullptr);

  virtual void DeleteContents() {}
  // Empties the document for a new one → true.
  virtual BOOL OnNewDocument();
  // Empties the document and reads the file through Serialize → false, with a message box
  // naming the file, when it cannot be read or Serialize failed (the document is empty then).
  virtual BOOL OnOpenDocument(const char* path);
  // Writes the document through Serialize in place of the file → false, with a message box,
  // when the file could not be written (the previous file is kept).
  virtual BOOL OnSaveDocument(const char* path);
  virtual void OnCloseDocument();
  // Asks whether to save a modified document: Yes saves, No goes on, Cancel stops → whether
  // to go on.
  virtual BOOL SaveModified();
  // Whether `frame` may close: frames beside others showing the document always may; the last
  // one asks SaveModified.
  virtual BOOL CanCloseFrame(CFrameWnd* frame);
  virtual void PreCloseFrame(CFrameWnd* frame) { (void)frame; }
  // Saves under `path`; null asks for a path with the file dialog (a cancel saves nothing)
  // → whether saved.
  virtual BOOL DoSave(const char* path, BOOL replace = TRUE);
  virtual BOOL DoFileSave();
  // Called when a view joined or left; without views an auto-deleting document closes.
  virtual void OnChangedViewList();
  // The frames of the document's views other than `frame`.
  int CountFramesBesides(CFrameWnd* frame) const;

  BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) override;

  CString m_strTitle;
  CString m_strPathName;
  CDocTemplate* m_pDocTemplate = nullptr;
  BOOL m_bModified = FALSE;
  BOOL m_bAutoDelete = TRUE;
  BOOL m_bEmbedded = FALSE;

 protected:
  void OnFileSave();
  void OnFileSaveAs();
  void OnFileClose();
  DECLARE_MESSAGE_MAP()

 private:
  std::vector<CView*> views_;
};
