#pragma once
// Document templates: what makes a kind of document with its frame and views. A template
// knows the classes of the document, the frame and the view (their run-time classes, which
// must be creatable), its document strings (string resource `idResource`, seven fields split by
// line breaks: window title, document name, new-file name, filter name, filter extension, file
// type id, file type name) and, once registered (LoadTemplate), the shared menu of its frames
// (menu resource m_nIDResource, when there is one).
//
// CMultiDocTemplate keeps any number of open documents, each in frames of its own.
#include <vector>

#include "platform/ui/CCmdTarget.h"
#include "platform/ui/CMenu.h"
#include "platform/ui/CString.h"

class CDocument;
class CFrameWnd;
struct POSITION__;
using POSITION = POSITION__*;

class CDocTemplate : public CCmdTarget {
  DECLARE_DYNAMIC(CDocTemplate)

 public:
  enum DocStringIndex {
    windowTitle,
    docName,
    fileNewName,
    filterName,
    filterExt,
    regFileTypeId,
    regFileTypeName,
  };
  // How well a path suits the template.
  enum Confidence {
    noAttempt,
    maybeAttemptForeign,
    maybeAttemptNative,
    yesAttemptForeign,
    yesAttemptNative,
    yesAlreadyOpen,
  };

  CDocTemplate(UINT idResource, const CRuntimeClass* documentClass, const CRuntimeClass* frameClass,
               const CRuntimeClass* viewClass);
  ~CDocTemplate() override;

  // Loads the shared menu of m_nIDResource (once); called when the template is registered.
  virtual void LoadTemplate();
  // → false (text empty) when the field is missing or empty.
  virtual BOOL GetDocString(CString& text, DocStringIndex index) const;

  virtual void AddDocument(CDocument* document);
  virtual void RemoveDocument(CDocument* document);
  POSITION GetFirstDocPosition() const;
  CDocument* GetNextDoc(POSITION& position) const;
  int DocumentCount() const { return int(documents_.size()); }

  // A new document of the template's class, added to the template; null when the class
  // cannot be made.
  virtual CDocument* CreateNewDocument();
  // A new frame with its views for the document (`other`: a frame to copy, may be null) →
  // null when the frame class cannot be made or its window not created.
  virtual CFrameWnd* CreateNewFrame(CDocument* document, CFrameWnd* other);
  virtual void InitialUpdateFrame(CFrameWnd* frame, CDocument* document, BOOL makeVisible = TRUE);
  // yesAlreadyOpen (with the document) when one of its documents has the path (ignoring case),
  // yesAttemptNative when the path ends with the filter extension, else yesAttemptForeign.
  virtual Confidence MatchDocType(const char* path, CDocument*& match);
  // Opens the file (null: a new document) in a new document and frame → the document, or null
  // when any step failed (nothing of it is left).
  virtual CDocument* OpenDocumentFile(const char* path, BOOL makeVisible = TRUE) = 0;
  virtual void SetDefaultTitle(CDocument* document);

  virtual BOOL SaveAllModified();
  virtual void CloseAllDocuments(BOOL endSession);

  UINT m_nIDResource;
  const CRuntimeClass* m_pDocClass;
  const CRuntimeClass* m_pFrameClass;
  const CRuntimeClass* m_pViewClass;
  CString m_strDocStrings;
  HMENU m_hMenuShared = nullptr;

 protected:
  std::vector<CDocument*> documents_;

 private:
  CMenu menu_;
};

class CMultiDocTemplate : public CDocTemplate {
  DECLARE_DYNAMIC(CMultiDocTemplate)

 public:
  using CDocTemplate::CDocTemplate;

  CDocument* OpenDocumentFile(const char* path, BOOL makeVisible = TRUE) override;
  void SetDefaultTitle(CDocument* document) override;

  UINT m_nUntitledCount = 0;
};
