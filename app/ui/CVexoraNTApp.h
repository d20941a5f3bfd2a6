#pragma once
// CVexoraNTApp: the program's application object and its start-up.
//
// Start-up (InitInstance), in order: the start directory, the profile key "Quorvandeel" (the
// profile then lives in the registry store under Software\Quorvandeel\Vexora), the colour
// check of the screen (a palette display refuses the start with a stop box), the size check (a
// warning below 641 x 481, only when a display has reported its size), the command line
// (CVexoraCommandLineInfo). A line asking for a job runs the batch worker, which replaces the
// rest of the start-up: no window is made and the window toolkit is never started, so a worker
// runs without a display. Otherwise the interactive start loads the recent-file list (4 entries;
// a worker never does, so that many workers never rewrite one profile at once), reads the start
// settings ("Unload2D" of "quorvand.ini") and, on a display, starts the windows: the window
// resources of the folder beside the program (ResourceFolder), the progress reporter's
// "Processing..." dialog and the contrast control's window class. Then the workstation opens:
// the project template (resource 210: the document, child frame and view classes that
// SetProjectClasses gave) and the template of old projects (strings 130, windows of 210), the
// main frame of the class SetMainFrameClass gave (resource 128), and the project the command
// line names, if any, in a window of views; the message loop then runs until the main window
// closes (RunMessageLoop). Without a project on the command line the main window opens empty
// (no new document is asked for: the document refuses new projects, and a start the user did
// not ask anything of shows no refusal). Without a display the program says that it needs one,
// with the way to run a job, and ends.
//
// File/Open and opening a path (recent files): when a project is open the modified ones are
// offered for saving (Cancel ends the command) and every project closes first, so only one
// project is open at a time. File/Open asks in the working directory for a project file
// (string 61468's filter). The idle handler lets the main frame do its idle work (the batch
// processing dialog's next job) once per idle time, at count 100.
#include <memory>
#include <string>

#include "app/ui/CDlgProcessing.h"
#include "platform/ui/CWinApp.h"
#include "platform/ui/ResourceFolder.h"

class CVexoraNTApp : public CWinApp {
 public:
  // Exit statuses besides the worker's (WorkerStatus of rapid/BatchWorker.h).
  static constexpr int kRefusedDisplay = 1;  // the colour check refused the display
  static constexpr int kNoWindows = 2;       // an interactive start without a display
  // The resources of the workstation's windows.
  static constexpr UINT kMainFrameResource = 128;
  static constexpr UINT kProjectResource = 210;
  static constexpr UINT kOldProjectResource = 130;

  // The application named by string resource 57344 ("Vexora").
  CVexoraNTApp();

  // The program's arguments (argv[0] the program), kept for InitInstance; they must outlive it.
  void SetCommandLine(int argc, const char* const* argv);
  // The classes the project template makes (the program's document, child frame and view,
  // which live in folders above this one).
  void SetProjectClasses(const CRuntimeClass* document, const CRuntimeClass* frame,
                         const CRuntimeClass* view);
  // The class of the main frame (an MMainFrame; it lives in a folder above this one).
  void SetMainFrameClass(const CRuntimeClass* frame) { mainFrameClass_ = frame; }
  // The start-up above → true when the workstation is open (the caller runs RunMessageLoop);
  // false: the program ends (after a worker's job, a refused display, an interactive start
  // without a display or a main frame that cannot be made); ExitStatus() then says how.
  BOOL InitInstance() override;
  // The base's idle duties; at count 100 the main frame's idle work, and idle time ends.
  BOOL OnIdle(long count) override;
  // Closes the open projects first (see above) → the opened document, or null.
  CDocument* OpenDocumentFile(const char* path) override;
  // The base's end, then the windows stop when the start-up left them running.
  int ExitInstance() override;
  // The process's exit status once InitInstance has ended the program: the worker's status for
  // a job, kRefusedDisplay or kNoWindows otherwise.
  int ExitStatus() const { return exitStatus_; }

 private:
  // The windows of the interactive program, on a display → false with the reason when there
  // is no display or it cannot be opened; StopProgramWindows undoes it.
  bool StartProgramWindows(std::string& message);
  void StopProgramWindows();
  // The templates, the main frame and the project (null: none) → false when the main frame
  // cannot be made.
  bool OpenWorkstation(const char* project);
  // Offers the modified projects for saving and closes every project → false when the user
  // cancelled (the projects stay open).
  bool CloseOpenProjects();

 protected:
  // File/Open, see above.
  void OnFileOpen();
  // Help/About: the About dialog; Help/General: the help page "general.htm".
  void OnAppAbout();
  void OnHelpGeneral();
  DECLARE_MESSAGE_MAP()

 private:

  int argc_ = 0;
  const char* const* argv_ = nullptr;
  int exitStatus_ = 0;
  const CRuntimeClass* documentClass_ = nullptr;
  const CRuntimeClass* frameClass_ = nullptr;
  const CRuntimeClass* viewClass_ = nullptr;
  const CRuntimeClass* mainFrameClass_ = nullptr;
  bool windowsRunning_ = false;
  std::unique_ptr<vx::ui::ResourceFolder> resources_;
  HMODULE previousResources_ = nullptr;
  ProcessingDialogFactory processingDialogs_;
};
