#include "platform/ui/UiSystem.h"

#include <wx/app.h>
#include <wx/apptrait.h>
#include <wx/evtloop.h>
#include <wx/fs_mem.h>
#include <wx/image.h>
#include <wx/init.h>
#include <wx/settings.h>
#include <wx/toplevel.h>
#include <wx/xrc/xmlres.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/MessageBoxService.h"
#include "platform/MessageQueue.h"
#include "platform/ScreenDescription.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/ui/CTabCtrl.h"
#include "platform/ui/CWnd.h"
#include "platform/ui/ScreenMessageBoxSink.h"
#include "platform/ui/WindowSystem.h"
#include "platform/ui/XrcHandlers.h"

namespace vx::ui {
namespace {

class UiApp : public wxApp {
 public:
  bool OnInit() override { return true; }
  int OnExit() override { return 0; }
};

bool g_started = false;
bool g_drainScheduled = false;
int g_failedChecks = 0;
int g_argc = 0;
std::vector<char*> g_argv;

void DrainQueue() {
  g_drainScheduled = false;
  vx::platform::Message message;
  while (vx::platform::ThreadMessageQueue().Remove(message)) {
    MSG msg;
    msg.hwnd = reinterpret_cast<HWND>(message.window);
    msg.message = message.message;
    msg.wParam = message.wParam;
    msg.lParam = message.lParam;
    ::DispatchMessage(&msg);
  }
}

// What PumpMessages does with the windows: lets them repaint and react, then delivers the
// posted messages.
class WindowMessageHandler : public vx::platform::MessageHandler {
 public:
  void UpdateMainWindow() override {
    if (wxTheApp != nullptr) wxTheApp->Yield(true);
  }
  void DispatchMessage(const vx::platform::Message& message) override {
    MSG msg;
    msg.hwnd = reinterpret_cast<HWND>(message.window);
    msg.message = message.message;
    msg.wParam = message.wParam;
    msg.lParam = message.lParam;
    ::DispatchMessage(&msg);
  }
};

WindowMessageHandler g_messageHandler;
vx::platform::MessageHandler* g_previousHandler = nullptr;
ScreenMessageBoxSink g_screenSink;
vx::platform::MessageBoxSink* g_previousSink = nullptr;

void ToolkitCheckFailed(const wxString& file, int line, const wxString& function,
                        const wxString& condition, const wxString& message) {
  ++g_failedChecks;
  std::fprintf(stderr, "wxWidgets check failed: %s:%d %s: %s %s\n", file.utf8_str().data(), line,
               function.utf8_str().data(), condition.utf8_str().data(), message.utf8_str().data());
}

COLORREF ColourOf(wxSystemColour index) {
  const wxColour c = wxSystemSettings::GetColour(index);
  return RGB(c.Red(), c.Green(), c.Blue());
}

// The desktop theme's colours as the system colours of the drawing layer.
void TakeThemeColours() {
  struct Pair {
    int32_t index;
    wxSystemColour colour;
  };
  const Pair pairs[] = {
      {COLOR_BTNFACE, wxSYS_COLOUR_BTNFACE},
      {COLOR_BTNSHADOW, wxSYS_COLOUR_BTNSHADOW},
      {COLOR_BTNHIGHLIGHT, wxSYS_COLOUR_BTNHIGHLIGHT},
      {COLOR_BTNTEXT, wxSYS_COLOUR_BTNTEXT},
      {COLOR_3DDKSHADOW, wxSYS_COLOUR_3DDKSHADOW},
      {COLOR_3DLIGHT, wxSYS_COLOUR_3DLIGHT},
      {COLOR_WINDOW, wxSYS_COLOUR_WINDOW},
      {COLOR_WINDOWTEXT, wxSYS_COLOUR_WINDOWTEXT},
      {COLOR_HIGHLIGHT, wxSYS_COLOUR_HIGHLIGHT},
      {COLOR_HIGHLIGHTTEXT, wxSYS_COLOUR_HIGHLIGHTTEXT},
      {COLOR_GRAYTEXT, wxSYS_COLOUR_GRAYTEXT},
      {COLOR_INFOBK, wxSYS_COLOUR_INFOBK},
      {COLOR_INFOTEXT, wxSYS_COLOUR_INFOTEXT},
      {COLOR_MENU, wxSYS_COLOUR_MENU},
      {COLOR_MENUTEXT, wxSYS_COLOUR_MENUTEXT},
      {COLOR_APPWORKSPACE, wxSYS_COLOUR_APPWORKSPACE},
      {COLOR_ACTIVECAPTION, wxSYS_COLOUR_ACTIVECAPTION},
      {COLOR_CAPTIONTEXT, wxSYS_COLOUR_CAPTIONTEXT},
      {COLOR_WINDOWFRAME, wxSYS_COLOUR_WINDOWFRAME},
  };
  std::vector<int32_t> indices;
  std::vector<COLORREF> colours;
  for (const Pair& pair : pairs) {
    indices.push_back(pair.index);
    colours.push_back(ColourOf(pair.colour));
  }
  vx::platform::SetSysColors(int32_t(indices.size()), indices.data(), colours.data());
}

void DescribeScreen() {
  vx::platform::ScreenDescription screen = vx::platform::GetScreenDescription();
  int width = 0, height = 0;
  wxDisplaySize(&width, &height);
  if (width > 0 && height > 0) {
    screen.width = width;
    screen.height = height;
    screen.sizeReported = true;
  }
  const int depth = wxDisplayDepth();
  screen.bitsPerPixel = depth >= 24 ? 32 : depth;
  // A display of 8 bits or fewer shows its colours through a hardware palette.
  screen.paletteDevice = depth > 0 && depth <= 8;
  screen.paletteSize = screen.paletteDevice ? 1 << depth : 0;
  vx::platform::SetScreenDescription(screen);
}

}  // namespace

bool DisplayAvailable() {
  const char* x = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (x != nullptr && *x != 0) || (wayland != nullptr && *wayland != 0);
}

bool StartWindows(int argc, char** argv, std::string* message) {
  if (g_started) return true;
  if (!DisplayAvailable()) {
    if (message != nullptr) *message = "No display: DISPLAY and WAYLAND_DISPLAY are not set.";
    return false;
  }
  g_argv.clear();
  for (int k = 0; k < argc; ++k) g_argv.push_back(argv[k]);
  static char name[] = "vexora";
  if (g_argv.empty()) g_argv.push_back(name);
  g_argc = int(g_argv.size());
  g_argv.push_back(nullptr);
  wxSetAssertHandler(ToolkitCheckFailed);
  wxApp::SetInstance(new UiApp);
  if (!wxEntryStart(g_argc, g_argv.data())) {
    if (message != nullptr) *message = "The display cannot be opened.";
    return false;
  }
  wxTheApp->CallOnInit();
  // Events are run by modal loops, FlushEvents and the program's own loop; an active loop lets
  // them all ask for pending events.
  static wxEventLoopBase* loop = wxTheApp->GetTraits()->CreateEventLoop();
  wxEventLoopBase::SetActive(loop);
  wxInitAllImageHandlers();
  wxFileSystem::AddHandler(new wxMemoryFSHandler);
  wxXmlResource::Get()->InitAllHandlers();
  AddXrcHandlers(*wxXmlResource::Get());
  RegisterTabControlClass();
  g_started = true;
  TakeThemeColours();
  DescribeScreen();
  g_previousHandler = vx::platform::SetMessageHandler(&g_messageHandler);
  g_previousSink = vx::platform::SetMessageBoxSink(&g_screenSink);
  wxTheApp->Bind(wxEVT_IDLE, [](wxIdleEvent& event) {
    event.Skip();
    DeletePendingWindows();
  });
  return true;
}

void StopWindows() {
  if (!g_started) return;
  // The windows left: top-level ones with their children.
  for (;;) {
    HWND open = nullptr;
    for (wxWindow* top : wxTopLevelWindows) {
      if ((open = HandleOf(top)) != nullptr) break;
    }
    if (open == nullptr) break;
    DestroyWindowAndWx(open);
  }
  FlushEvents();
  vx::platform::SetMessageBoxSink(g_previousSink);
  vx::platform::SetMessageHandler(g_previousHandler);
  g_started = false;
  wxTheApp->OnExit();
  wxEntryCleanup();
}

bool HasWindows() { return g_started; }

void FlushEvents(int rounds) {
  if (!g_started) return;
  for (int k = 0; k < rounds; ++k) {
    bool any = false;
    while (wxTheApp->Pending()) {
      wxTheApp->Dispatch();
      any = true;
    }
    wxTheApp->ProcessPendingEvents();
    if (wxTheApp->HasPendingEvents()) any = true;
    DeletePendingWindows();
    if (vx::platform::ThreadMessageQueue().Count() != 0) {
      DrainQueue();
      any = true;
    }
    wxTheApp->ProcessIdle();
    if (!any) break;
  }
}

void ScheduleQueueDrain() {
  if (!g_started || g_drainScheduled) return;
  g_drainScheduled = true;
  wxTheApp->CallAfter(&DrainQueue);
}

int FailedToolkitChecks() { return g_failedChecks; }

}  // namespace vx::ui
