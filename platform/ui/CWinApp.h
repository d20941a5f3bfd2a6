#pragma once
// CWinApp: the program's application object, the last stop of command routing. It keeps the
// document templates (AddDocTemplate), the main window, the recent-file list, and runs the
// message loop with idle work (Run, OnIdle).
//
// Only one application object exists at a time (AfxGetApp); a derived class gives the start
// (InitInstance) and the end (ExitInstance). The profile (settings and recent files) lives in
// the registry store under Software\<registry key>\<application name> once SetRegistryKey named
// the key.
//
// Idle work: when the events run out the loop calls OnIdle with counts 0, 1, 2, … as long as it
// answers true; the next idle time starts again at 0. At count 0 the main frame updates its
// bars through the command route.
#include <string>
#include <vector>

#include "platform/ui/CCmdTarget.h"
#include "platform/ui/CString.h"

class CDocTemplate;
class CDocument;
class CWnd;

class CWinApp : public CCmdTarget {
  DECLARE_DYNAMIC(CWinApp)

 public:
  explicit CWinApp(const char* appName = nullptr);
  ~CWinApp() override;

  virtual BOOL InitInstance() { return TRUE; }
  virtual int ExitInstance();
  virtual BOOL OnIdle(long count);
  // InitInstance, then the message loop until the main window ends, then ExitInstance → its
  // result; without windows, or when InitInstance refuses, ExitInstance at once.
  virtual int Run();
  // The message loop of Run alone, for an application that starts its windows in its own
  // InitInstance: until the main window ends, then ExitInstance → its result; ExitInstance at
  // once without windows or a main window.
  int RunMessageLoop();

  void AddDocTemplate(CDocTemplate* docTemplate);
  const std::vector<CDocTemplate*>& DocTemplates() const { return templates_; }
  // Opens a path in the template that suits it best (an open document of that path is only
  // activated) → the document, or null.
  virtual CDocument* OpenDocumentFile(const char* path);
  // Asks every template's documents to save → false when the user cancelled.
  BOOL SaveAllModified();
  void CloseAllDocuments(BOOL endSession);
  // The number of open documents of every template.
  int GetOpenDocumentCount() const;

  // The profile.
  void SetRegistryKey(const char* key);
  CString GetProfileString(const char* section, const char* entry,
                           const char* defaultValue = nullptr) const;
  BOOL WriteProfileString(const char* section, const char* entry, const char* value);
  UINT GetProfileInt(const char* section, const char* entry, int defaultValue) const;
  BOOL WriteProfileInt(const char* section, const char* entry, int value);
  // Reads up to `maxRecent` recent files (section "Recent File List", "File1"…); the list is
  // written back by ExitInstance.
  void LoadStdProfileSettings(UINT maxRecent = 4);
  void SaveStdProfileSettings();
  // Puts the path first on the recent-file list (once, ignoring case; the oldest drops off).
  virtual void AddToRecentFileList(const char* path);
  const std::vector<std::string>& RecentFiles() const { return recent_; }

  // Called by the main window when it ends: the message loop ends too.
  void OnMainWindowDestroyed();

  CWnd* m_pMainWnd = nullptr;
  const char* m_pszAppName = nullptr;
  const char* m_pszRegistryKey = nullptr;
  const char* m_pszProfileName = nullptr;
  int m_nCmdShow = 1;

 protected:
  void OnFileNew();
  // Asks for a file of any template's kind and opens it.
  void OnFileOpen();
  void OnAppExit();
  BOOL OnOpenRecentFile(UINT id);
  void OnUpdateRecentFileMenu(CCmdUI* cmdUI);
  DECLARE_MESSAGE_MAP()

 private:
  std::vector<CDocTemplate*> templates_;
  std::vector<std::string> recent_;
  UINT maxRecent_ = 0;
  std::string appName_;
  std::string registryKey_;
  bool looping_ = false;
  long idleCount_ = 0;
};

// The application object, or null.
CWinApp* AfxGetApp();
CWnd* AfxGetMainWnd();
