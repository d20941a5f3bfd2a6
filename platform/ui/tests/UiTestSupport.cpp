#include "platform/ui/tests/UiTestSupport.h"

#include <wx/toplevel.h>

#include <chrono>
#include <thread>

#include "platform/ui/CWnd.h"
#include "platform/ui/WindowPicture.h"
#include "platform/ui/WindowSystem.h"

namespace vx::ui::testing {
namespace {

void FailUnscripted(const char* description) {
  ADD_FAILURE() << "modal window left unanswered: " << description;
}

class WindowEnvironment : public ::testing::Environment {
 public:
  void TearDown() override { StopWindows(); }
};

bool g_tried = false;
bool g_started = false;

}  // namespace

bool TestResources::Find(uint32_t type, uint32_t id, const uint8_t*& data, uint32_t& size) const {
  auto it = items_.find({type, id});
  if (it == items_.end()) return false;
  data = reinterpret_cast<const uint8_t*>(it->second.data());
  size = uint32_t(it->second.size());
  return true;
}

TestResources& Resources() {
  static TestResources resources;
  return resources;
}

std::string Xrc(const std::string& object) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<resource xmlns=\"http://www.wxwidgets.org/wxxrc\" version=\"2.5.3.0\">\n" +
         object + "\n</resource>\n";
}

bool StartTestWindows() {
  if (g_tried) return g_started;
  g_tried = true;
  vx::platform::SetProgramResources(&Resources());
  static char name[] = "platform_ui_tests";
  char* argv[] = {name, nullptr};
  g_started = StartWindows(1, argv);
  if (g_started) {
    ::testing::AddGlobalTestEnvironment(new WindowEnvironment);
    SetUnscriptedModalHandler(FailUnscripted);
  }
  return g_started;
}

void UiTest::SetUp() {
  if (!StartTestWindows()) GTEST_SKIP() << "no display: the window tests run under xvfb-run";
  previousScript_ = SetModalScript(&script_);
  previousSink_ = vx::platform::SetMessageBoxSink(&boxes_);
  checksAtStart_ = FailedToolkitChecks();
}

void UiTest::TearDown() {
  if (!HasWindows()) return;
  FlushEvents();
  SetModalScript(previousScript_);
  vx::platform::SetMessageBoxSink(previousSink_);
  EXPECT_EQ(script_.PendingSteps(), 0u) << "modal steps left that no window took";
  EXPECT_EQ(FailedToolkitChecks(), checksAtStart_) << "wxWidgets reported failed checks";
}

std::filesystem::path PictureFolder() {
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
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  for (;;) {
    FlushEvents();
    if (settled()) return true;
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

void PressKey(CWnd* topLevel, int wxKeyCode, bool control) {
  wxWindow* top = WxOf(topLevel->GetSafeHwnd());
  ASSERT_NE(top, nullptr);
  wxKeyEvent event(wxEVT_CHAR_HOOK);
  event.m_keyCode = wxKeyCode;
  event.m_controlDown = control;
  event.SetEventObject(top);
  top->ProcessWindowEvent(event);
}

std::string ItemText(CWnd* window, int id) {
  CString text;
  window->GetDlgItemText(id, text);
  return text.GetString();
}

std::string WindowText(CWnd* window) {
  CString text;
  window->GetWindowText(text);
  return text.GetString();
}

}  // namespace vx::ui::testing
