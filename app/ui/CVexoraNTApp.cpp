/*
 * Starts the program either as a batch worker or as a windowed workstation, and takes the windows
 * down again at the end. InitInstance parses the command line first; a worker's job runs and ends
 * there, while the interactive path starts the toolkit, checks the screen and opens the main
 * frame. Until InitInstance succeeds, each failing path stops the windows itself; afterwards
 * windowsRunning_ hands that duty to ExitInstance. Opening a project by path or by dialog passes
 * through CloseOpenProjects.
 */
#include "app/ui/CVexoraNTApp.h"

#include <cstdio>
#include <vector>

#include "app/ui/CDlgAbout.h"
#include "app/ui/HelpLauncher.h"
#include "app/ui/MCtrlContrast.h"
#include "app/ui/MMainFrame.h"
#include "app/AppSettings.h"
#include "app/CVexoraCommandLineInfo.h"
#include "app/MProgress.h"
#include "foundation/MessageBoxes.h"
#include "platform/FileSystem.h"
#include "platform/ScreenDescription.h"
#include "platform/ui/CDocTemplate.h"
#include "platform/ui/CFrameWnd.h"
#include "platform/ui/CommonDialogs.h"
#include "platform/ui/MessageMapEntries.h"
#include "platform/ui/UiSystem.h"
#include "rapid/BatchWorker.h"
#include "resources/StringTable.h"

namespace {

// String resource of the application's name.
constexpr uint32_t kAppNameStringId = 57344;

// The display's colour class: 2 without a palette, 1 for a 256-entry palette, 0 for a smaller
// one.
int ColourClass(const vx::platform::ScreenDescription& screen) {
  if (!screen.paletteDevice) return 2;
  return screen.paletteSize == 256 ? 1 : 0;
}

// Help/General's command.
constexpr UINT kHelpGeneralCommand = 32990;
// The entries of the recent-file list.
constexpr UINT kRecentFiles = 4;
// String resource of File/Open's filter.
constexpr uint32_t kOpenFilterStringId = 61468;
// The idle count at which the main frame does its idle work.
constexpr long kMainFrameIdleCount = 100;

void PrintHowToRunAJob(const char* program) {
  std::fprintf(stderr,
               "Run a job with\n"
               "  %s -lyr JOBFILE    a conversion job (layer files, STL, VRML, IGES)\n"
               "  %s -pylo JOBFILE   a support job\n"
               "Exit status: 0 the job succeeded, 1 it failed, 2 the command line or the job file "
               "cannot be used, 3 the program ended after a fatal error.\n",
               program, program);
}

}  // namespace

BEGIN_MESSAGE_MAP(CVexoraNTApp, CWinApp)
ON_COMMAND(ID_FILE_OPEN, OnFileOpen)
ON_COMMAND(ID_APP_ABOUT, OnAppAbout)
ON_COMMAND(kHelpGeneralCommand, OnHelpGeneral)
END_MESSAGE_MAP()

CVexoraNTApp::CVexoraNTApp() : CWinApp(vx::resources::FindString(kAppNameStringId)) {}

void CVexoraNTApp::SetCommandLine(int argc, const char* const* argv) {
  argc_ = argc;
  argv_ = argv;
}

void CVexoraNTApp::SetProjectClasses(const CRuntimeClass* document, const CRuntimeClass* frame,
                                     const CRuntimeClass* view) {
  documentClass_ = document;
  frameClass_ = frame;
  viewClass_ = view;
}

bool CVexoraNTApp::OpenWorkstation(const char* project) {
  AddDocTemplate(new CMultiDocTemplate(kProjectResource, documentClass_, frameClass_, viewClass_));
  // Old projects take their document strings from 130 and their windows from 210.
  auto* old = new CMultiDocTemplate(kOldProjectResource, documentClass_, frameClass_, viewClass_);
  old->m_nIDResource = kProjectResource;
  AddDocTemplate(old);
  // A missing class, or one whose object is not a CFrameWnd, ends up as null and fails the start.
  auto* main = mainFrameClass_ != nullptr
                   ? dynamic_cast<CFrameWnd*>(mainFrameClass_->Create())
                   : nullptr;
  if (main == nullptr) return false;
  if (!main->LoadFrame(kMainFrameResource)) {
    // A frame whose window was made and ended took its object with it.
    if (CFrameWnd::Exists(main)) delete main;
    return false;
  }
  // Set before the project is opened, so that code reached from there already finds the main
  // window.
  m_pMainWnd = main;
  main->DragAcceptFiles(TRUE);
  main->ShowWindow(SW_SHOWMAXIMIZED);
  main->UpdateWindow();
  // A project that cannot be opened has said why; the main window stays.
  if (project != nullptr) OpenDocumentFile(project);
  return true;
}

bool CVexoraNTApp::CloseOpenProjects() {
  if (GetOpenDocumentCount() == 0) return true;
  // Saving is offered for all projects before any is closed, so a cancel leaves every one of them
  // open.
  if (!SaveAllModified()) return false;
  CloseAllDocuments(FALSE);
  return true;
}

CDocument* CVexoraNTApp::OpenDocumentFile(const char* path) {
  // The open projects are gone by the time the new path is tried, so a failed open leaves the
  // workstation empty.
  if (!CloseOpenProjects()) return nullptr;
  return CWinApp::OpenDocumentFile(path);
}

void CVexoraNTApp::OnFileOpen() {
  // Projects close before the dialog appears; cancelling the dialog afterwards does not bring them
  // back.
  if (!CloseOpenProjects()) return;
  const char* filter = vx::resources::FindString(kOpenFilterStringId);
  CFileDialog dialog(TRUE, ".vpj", nullptr,
                     OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_NOCHANGEDIR | OFN_PATHMUSTEXIST |
                         OFN_FILEMUSTEXIST,
                     filter, m_pMainWnd);
  MFileName directory;
  GetWorkingDirectory(directory);
  // The dialog keeps only a pointer into directory, which therefore has to live until DoModal
  // returns.
  dialog.m_ofn.lpstrInitialDir = directory.GetPath();
  if (dialog.DoModal() != IDOK) return;
  // The base is called directly because the projects were closed above.
  CWinApp::OpenDocumentFile(dialog.GetPathName());
}

void CVexoraNTApp::OnAppAbout() {
  CDlgAbout dialog(m_pMainWnd);
  dialog.DoModal();
}

void CVexoraNTApp::OnHelpGeneral() { OpenHelpPage("general.htm"); }

// The base's answer is dropped on purpose: returning TRUE keeps the idle count climbing until it
// reaches 100, where the main frame gets its turn and FALSE ends the run. Returning the base's
// result could stop the count earlier, and the main frame's work would then not be reached.
BOOL CVexoraNTApp::OnIdle(long count) {
  CWinApp::OnIdle(count);
  if (count == kMainFrameIdleCount && m_pMainWnd != nullptr) {
    if (auto* main = dynamic_cast<MMainFrame*>(m_pMainWnd)) main->OnIdleWork();
    return FALSE;
  }
  return TRUE;
}

int CVexoraNTApp::ExitInstance() {
  // The base finishes while the toolkit and the resources are still up; the windows stop only
  // afterwards.
  const int result = CWinApp::ExitInstance();
  if (windowsRunning_) {
    windowsRunning_ = false;
    StopProgramWindows();
  }
  return result;
}

BOOL CVexoraNTApp::InitInstance() {
  SetStartDirectory(nullptr);
  SetRegistryKey("Quorvandeel");

  CVexoraCommandLineInfo info;
  ParseCommandLine(argc_, argv_, info);
  // A worker takes a single job file; a second one is refused before any work starts.
  if (info.IsWorker() && info.HasExtraJobFile()) {
    exitStatus_ = kWorkerRefused;
    return FALSE;
  }
  if (info.IsWorker()) {
    // A batch worker opens no display, so it has no screen to check.
    const WorkerMode mode = info.GetMode() == CVexoraCommandLineInfo::kSupport
                                ? WorkerMode::kSupport
                                : WorkerMode::kConversion;
    exitStatus_ = RunBatchWorker(mode, info.m_strFileName.c_str());
    return FALSE;
  }

  // Reached only by interactive starts, as both worker branches have returned.
  LoadStdProfileSettings(kRecentFiles);
  const MString settings = GetSettingsFile(kSettingsFileName);
  // An empty path means there is no settings file to read, and the start goes on without it.
  if (settings.GetLength() > 0) ReadUnload2DAtStart(settings.c_str());
  // The windows start first: they describe the screen the checks read, and their message
  // boxes are on the display (on the terminal without one).
  std::string message;
  // A false result with an empty message means there is no display; a filled message gives the
  // reason a start on a display failed. Neither ends the program yet, because the screen checks
  // come first.
  const bool windows = StartProgramWindows(message);
  if (!windows && !message.empty()) std::fprintf(stderr, "%s\n", message.c_str());
  const vx::platform::ScreenDescription& screen = vx::platform::GetScreenDescription();
  // Both palette classes are refused, so a display with a 256-entry palette (class 1) stops here
  // as well.
  if (ColourClass(screen) < 2) {
    MessageBoxF(MB_OK | MB_ICONSTOP, "%s",
                "Vexora requires at least 65536 (16bit) colors to function properly.\nPlease "
                "change your system settings to meet this requirement.");
    // windowsRunning_ is not set yet, so ExitInstance would not stop the windows; this path does
    // it.
    if (windows) StopProgramWindows();
    exitStatus_ = kRefusedDisplay;
    return FALSE;
  }
  // Both sides must exceed the limit: 641 by 481 passes, while 640 by 480 and 1920 by 480 bring
  // the warning. An unreported size is not judged.
  if (screen.sizeReported && !(screen.width > 640 && screen.height > 480)) {
    MessageBoxF(MB_OK | MB_ICONEXCLAMATION, "%s",
                "Vexora works best on a screen resolution of at least 800x600.\nIt is adviced to "
                "change your system settings to meet this requirement.");
  }
  if (!windows) {
    if (info.HasProjectFile())
      std::fprintf(stderr, "Vexora needs a display to show the project %s.\n",
                   info.m_strFileName.c_str());
    else
      std::fprintf(stderr, "Vexora needs a display for its windows.\n");
    PrintHowToRunAJob(argc_ > 0 && argv_[0] ? argv_[0] : "vexora");
    exitStatus_ = kNoWindows;
    return FALSE;
  }
  if (!OpenWorkstation(info.HasProjectFile() ? info.m_strFileName.c_str() : nullptr)) {
    StopProgramWindows();
    exitStatus_ = kNoWindows;
    return FALSE;
  }
  // Set only once the workstation is open; from here on ExitInstance stops the windows.
  windowsRunning_ = true;
  exitStatus_ = 0;
  return TRUE;
}

bool CVexoraNTApp::StartProgramWindows(std::string& message) {
  message.clear();
  if (!vx::ui::DisplayAvailable()) return false;
  // The toolkit may take its own options out of the arguments: it gets a copy.
  std::vector<std::string> words(argv_, argv_ + argc_);
  std::vector<char*> arguments;
  for (std::string& word : words) arguments.push_back(word.data());
  // The array ends with a null pointer as argv does; argc_ does not count it.
  arguments.push_back(nullptr);
  if (!vx::ui::StartWindows(argc_, arguments.data(), &message)) return false;
  char program[4096];
  // An unknown program path and a folder without resources both give an empty string, so one test
  // covers the two.
  const std::string folder = vx::platform::GetProgramPath(program, sizeof program)
                                 ? vx::ui::FindResourceFolder(program)
                                 : std::string();
  if (folder.empty()) {
    message = "The window resources of Vexora cannot be found beside the program.";
    // The toolkit is already running here and has to be stopped, since the caller treats false as
    // not started.
    vx::ui::StopWindows();
    return false;
  }
  resources_ = std::make_unique<vx::ui::ResourceFolder>(folder);
  // The earlier resources are remembered so that StopProgramWindows can put them back.
  previousResources_ = vx::platform::SetProgramResources(resources_.get());
  MProgress::Instance().SetDialogFactory(&processingDialogs_);
  MCtrlContrast::RegisterWindowClass();
  return true;
}

void CVexoraNTApp::StopProgramWindows() {
  // Undoes the start in a fixed order. The progress reporter drops its dialog factory first, the
  // windows end while their resources are still in place, and the ResourceFolder is freed only
  // after SetProgramResources has stopped pointing to it.
  MProgress::Instance().SetDialogFactory(nullptr);
  vx::ui::StopWindows();
  vx::platform::SetProgramResources(previousResources_);
  resources_.reset();
}
