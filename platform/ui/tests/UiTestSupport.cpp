/*
 * Starts the windows once for the whole test binary and checks around each test that the toolkit
 * stayed quiet. UiTest::SetUp triggers the start, installs the test's modal script and message box
 * sink, and notes how many failed checks and log records exist; TearDown puts the former script
 * and sink back and fails the test for whatever was added. The resources given in code live in one
 * shared object that is installed before the windows start. The remaining functions open and close
 * a main frame, wait for events, send keys, and read pixels and texts back.
 */
#include "platform/ui/tests/UiTestSupport.h"

#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/log.h>
#include <wx/toplevel.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/ui/CComboBox.h"
#include "platform/ui/CFrameWnd.h"
#include "platform/ui/CWinApp.h"
#include "platform/ui/CWnd.h"
#include "platform/ui/ResourceFolder.h"
#include "platform/ui/WindowPicture.h"
#include "platform/ui/WindowSystem.h"

namespace vx::ui::testing {
namespace {

// Adds a failure that does not stop the test, as it is called from within the modal window's
// handling and control has to return there.
void FailUnscripted(const char* description) {
  ADD_FAILURE() << "modal window left unanswered: " << description;
}

// wxWidgets' warnings and errors (and its debug notes, where it says a call cannot work), kept
// so that the test during which one came fails; they still go to standard error.
class RecordingLog : public wxLog {
 public:
  std::vector<std::string> records;

 protected:
  void DoLogRecord(wxLogLevel level, const wxString& message, const wxLogRecordInfo&) override {
    const std::string text = message.utf8_string();
    std::fprintf(stderr, "wxWidgets: %s\n", text.c_str());
    // In wxWidgets a lower level is more severe, so the comparison takes fatal errors, errors and
    // warnings. Debug lies above them and is named separately; messages and status lines are
    // printed but not kept.
    if (level <= wxLOG_Warning || level == wxLOG_Debug) records.push_back(text);
  }
};
// Null until StartTestWindows installs it, so its readers check first.
RecordingLog* g_log = nullptr;

// 0 means that none was started or that it has already been waited for, which makes
// StopWindowManager harmless to repeat.
pid_t g_windowManager = 0;

// Starts the window manager VX_TEST_WINDOW_MANAGER names (none when unset).
void StartWindowManager() {
  const char* name = std::getenv("VX_TEST_WINDOW_MANAGER");
  if (name == nullptr || *name == 0) return;
  char* argv[] = {const_cast<char*>(name), nullptr};
  // Searches PATH and returns an error number, not -1. After a failure the process id is
  // unspecified, hence the reset to 0.
  if (posix_spawnp(&g_windowManager, name, nullptr, nullptr, argv, environ) != 0) {
    g_windowManager = 0;
    std::fprintf(stderr, "The window manager %s cannot be started.\n", name);
  }
}

// Whether a window manager has taken the screen (it names itself to GDK).
bool WindowManagerRunning() {
  GdkScreen* screen = gdk_screen_get_default();
  if (screen == nullptr || !GDK_IS_X11_SCREEN(screen)) return false;
  const char* name = gdk_x11_screen_get_window_manager_name(screen);
  // GDK gives the name "unknown" while no window manager has announced itself, so a non-null name
  // is not enough.
  return name != nullptr && std::strcmp(name, "unknown") != 0;
}

void StopWindowManager() {
  if (g_windowManager == 0) return;
  kill(g_windowManager, SIGTERM);
  int status = 0;
  // Collects the ended process, so that it is not left as a zombie.
  waitpid(g_windowManager, &status, 0);
  g_windowManager = 0;
}

// Runs once after the last test. The windows stop first, while the window manager they were shown
// under is still there.
class WindowEnvironment : public ::testing::Environment {
 public:
  void TearDown() override {
    StopWindows();
    StopWindowManager();
  }
};

// The first attempt decides for the whole binary: later calls get the same answer, and a failed
// start is not tried again.
bool g_tried = false;
bool g_started = false;

}  // namespace

bool TestResources::Find(uint32_t type, uint32_t id, const uint8_t*& data, uint32_t& size) const {
  auto it = items_.find({type, id});
  if (it == items_.end()) return false;
  // Points into the stored string and does not copy it; the bytes hold until Add replaces the same
  // type and id.
  data = reinterpret_cast<const uint8_t*>(it->second.data());
  size = uint32_t(it->second.size());
  return true;
}

TestResources& Resources() {
  // Made on first use and kept until the process ends, so the pointer installed as the program's
  // resources stays good.
  static TestResources resources;
  return resources;
}

std::string Xrc(const std::string& object) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<resource xmlns=\"http://www.wxwidgets.org/wxxrc\" version=\"2.5.3.0\">\n" +
         object + "\n</resource>\n";
}

std::string DialogLayout(const char* folder, uint32_t id) {
  return ProgramResource(folder, RT_DIALOG, id);
}

std::string ProgramResource(const char* folder, uint32_t type, uint32_t id) {
  const ResourceFolder resources(folder);
  const uint8_t* data = nullptr;
  uint32_t size = 0;
  if (!resources.Find(type, id, data, size)) return std::string();
  // Copied out before the local folder object, which holds the bytes, is destroyed.
  return std::string(reinterpret_cast<const char*>(data), size);
}

bool AddProgramResource(const char* folder, uint32_t type, uint32_t id) {
  std::string bytes = ProgramResource(folder, type, id);
  // A resource of zero bytes cannot be told from a missing one here, so both give false.
  if (bytes.empty()) return false;
  Resources().Add(type, id, std::move(bytes));
  return true;
}

void AddMainFrameResources(uint32_t id) {
  Resources().Add(RT_MENU, id,
                  Xrc("<object class=\"wxMenuBar\" name=\"" + std::to_string(id) +
                      "\"><object class=\"wxMenu\"><label>_File</label>"
                      "<object class=\"wxMenuItem\" name=\"57600\"><label>_New</label>"
                      "</object></object></object>"));
  Resources().Add(RT_STRING, id, "Vexora Test");
}

bool StartTestWindows() {
  if (g_tried) return g_started;
  g_tried = true;
  vx::platform::SetProgramResources(&Resources());
  // Static and writable, since argv takes a non-const pointer and the string must still exist
  // after this function returns.
  static char name[] = "platform_ui_tests";
  char* argv[] = {name, nullptr};
  // Started ahead of the toolkit, and only when there is a display it could manage.
  if (DisplayAvailable()) StartWindowManager();
  g_started = StartWindows(1, argv);
  if (g_started) {
    ::testing::AddGlobalTestEnvironment(new WindowEnvironment);
    SetUnscriptedModalHandler(FailUnscripted);
    g_log = new RecordingLog;
    // SetActiveTarget returns the former target and leaves it to the caller to delete.
    delete wxLog::SetActiveTarget(g_log);
    // Gives the window manager up to five seconds to take the screen. If it does not, a note is
    // printed and the tests run all the same.
    if (g_windowManager != 0 && !FlushUntil(WindowManagerRunning, 5000))
      std::fprintf(stderr, "The window manager did not take the screen.\n");
  } else {
    // The environment that would stop it at the end is registered only after a successful start.
    StopWindowManager();
  }
  return g_started;
}

void UiTest::SetUp() {
  // The skip returns from here with nothing installed; TearDown still runs and stops at its
  // HasWindows check.
  if (!StartTestWindows()) GTEST_SKIP() << "no display: the window tests run under xvfb-run";
  previousScript_ = SetModalScript(&script_);
  previousSink_ = vx::platform::SetMessageBoxSink(&boxes_);
  // Baselines, because both counts run on through the whole binary and a test must not fail for
  // what an earlier one caused.
  checksAtStart_ = FailedToolkitChecks();
  logsAtStart_ = g_log != nullptr ? g_log->records.size() : 0;
}

void UiTest::TearDown() {
  if (!HasWindows()) return;
  // Handles pending events while this test's script and sink are still installed, so what they
  // bring up is counted against this test.
  FlushEvents();
  // The script and the sink are members of the fixture, so the former ones must be back before it
  // is destroyed.
  SetModalScript(previousScript_);
  vx::platform::SetMessageBoxSink(previousSink_);
  EXPECT_EQ(script_.PendingSteps(), 0u) << "modal steps left that no window took";
  EXPECT_EQ(FailedToolkitChecks(), checksAtStart_) << "wxWidgets reported failed checks";
  if (g_log != nullptr)
    for (size_t k = logsAtStart_; k < g_log->records.size(); ++k)
      ADD_FAILURE() << "wxWidgets logged: " << g_log->records[k];
}

CMDIFrameWnd* OpenMainFrame(CWinApp& app, UINT resource, int width, int height) {
  auto* main = new CMDIFrameWnd;
  if (!main->LoadFrame(resource)) {
    // A frame whose window was made and ended took its object with it.
    if (CFrameWnd::Exists(main)) delete main;
    return nullptr;
  }
  app.m_pMainWnd = main;
  main->MoveWindow(0, 0, width, height);
  main->ShowWindow(SW_SHOW);
  FlushEvents();
  return main;
}

void CloseApplication(CWinApp& app, CFrameWnd* main) {
  // Exists comes first because the frame may already be deleted; IsWindow may be called only on an
  // object that still lives.
  if (!CFrameWnd::Exists(main) || !main->IsWindow()) return;
  app.CloseAllDocuments(TRUE);
  main->DestroyWindow();
}

ScopedEnvironment::ScopedEnvironment(const char* name, const std::string& value) : name_(name) {
  const char* previous = std::getenv(name);
  // Tells a variable that was unset from one that was set but empty, since the destructor has to
  // restore each differently.
  had_ = previous != nullptr;
  // Copied at once, as the setenv below may invalidate the pointer getenv returned.
  if (had_) previous_ = previous;
  setenv(name, value.c_str(), 1);
}

ScopedEnvironment::~ScopedEnvironment() {
  if (had_) {
    setenv(name_.c_str(), previous_.c_str(), 1);
  } else {
    unsetenv(name_.c_str());
  }
}

std::filesystem::path PictureFolder() {
  // Errors do not throw here; a folder that could not be made shows up when SavePicture fails to
  // write into it.
  std::error_code error;
  const std::filesystem::path folder =
      std::filesystem::read_symlink("/proc/self/exe", error).parent_path() / "pictures";
  std::filesystem::create_directories(folder, error);
  return folder;
}

void SavePicture(CWnd* window, const char* name) {
  const std::string path = (PictureFolder() / (std::string(name) + ".png")).string();
  std::string message;
  EXPECT_TRUE(SaveWindowPicture(window, path.c_str(), &message)) << message;
}

bool FlushUntil(const std::function<bool()>& settled, int milliseconds) {
  // A steady clock, so that setting the system time cannot shorten or lengthen the wait.
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  for (;;) {
    FlushEvents();
    // Checked after handling events and before looking at the time, so the condition is tested at
    // least once even with a limit of 0.
    if (settled()) return true;
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

void PressKey(CWnd* topLevel, int wxKeyCode, bool control) {
  wxWindow* top = WxOf(topLevel->GetSafeHwnd());
  // Returns from this function alone; the calling test goes on with the failure recorded.
  ASSERT_NE(top, nullptr);
  wxKeyEvent event(wxEVT_CHAR_HOOK);
  event.m_keyCode = wxKeyCode;
  event.m_controlDown = control;
  event.SetEventObject(top);
  // Hands the event straight to the top-level window, so neither the keyboard focus nor the
  // display server plays a part.
  top->ProcessWindowEvent(event);
}

COLORREF ScreenPixel(CWnd* window, int x, int y, bool paintFirst) {
  wxWindow* wx = WxOf(window->GetSafeHwnd());
  if (wx == nullptr) return CLR_INVALID;
  if (paintFirst) {
    // A window under another holds what the other shows.
    if (wxWindow* top = wxGetTopLevelParent(wx)) top->Raise();
    FlushEvents();
  }
  wxBitmap pixel(1, 1, 24);
  {
    // The inner block ends both device contexts before the conversion below, because a bitmap
    // should not be read while a memory context still has it selected.
    wxClientDC source(wx);
    wxMemoryDC memory(pixel);
    memory.Blit(0, 0, 1, 1, &source, x, y);
  }
  const wxImage image = pixel.ConvertToImage();
  return RGB(image.GetRed(0, 0), image.GetGreen(0, 0), image.GetBlue(0, 0));
}

std::string ItemText(CWnd* window, int id) {
  CString text;
  window->GetDlgItemText(id, text);
  return text.GetString();
}

std::vector<std::string> ComboTexts(CComboBox& combo) {
  std::vector<std::string> texts;
  for (int k = 0; k < combo.GetCount(); ++k) {
    CString text;
    combo.GetLBText(k, text);
    texts.emplace_back(text.GetString());
  }
  return texts;
}

std::string WindowText(CWnd* window) {
  CString text;
  window->GetWindowText(text);
  return text.GetString();
}

}  // namespace vx::ui::testing
