#pragma once
// What the window tests share: the windows started once for the test binary (the tests skip
// without a display: tools/test runs them under xvfb-run; with VX_TEST_WINDOW_MANAGER naming a
// program, such as openbox, that window manager is started on the display first and ended with
// the binary), every warning or error wxWidgets logs failing the test, dialog templates and bitmaps
// given in code as the program's resources, modal windows answered by a script (a modal window that
// no step answers fails the test), message boxes recorded by a script sink, and the folder
// beside the test binary where pictures of windows go.
#include <gtest/gtest.h>

#include <wx/event.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/MessageBoxService.h"
#include "platform/ResourceModule.h"
#include "platform/gdi/GdiDrawing.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/UiSystem.h"

class CComboBox;
class CFrameWnd;
class CMDIFrameWnd;
class CWinApp;
class CWnd;

namespace vx::ui::testing {

// Resources given in code.
class TestResources : public vx::platform::ResourceModule {
 public:
  void Add(uint32_t type, uint32_t id, std::string bytes) { items_[{type, id}] = std::move(bytes); }
  bool Find(uint32_t type, uint32_t id, const uint8_t*& data, uint32_t& size) const override;

 private:
  std::map<std::pair<uint32_t, uint32_t>, std::string> items_;
};

// The resources of the test binary, installed as the program's.
TestResources& Resources();
// An XRC document around one object.
std::string Xrc(const std::string& object);

// The text of dialog layout `id` in the resource folder `folder` (as the program finds it,
// "<id>-<name>.xrc"), empty when there is none.
std::string DialogLayout(const char* folder, uint32_t id);
// The bytes of resource `type` / `id` in the resource folder `folder`, empty when there is none.
std::string ProgramResource(const char* folder, uint32_t type, uint32_t id);
// Adds that resource to Resources() → false when the folder holds none.
bool AddProgramResource(const char* folder, uint32_t type, uint32_t id);
// What OpenMainFrame needs of resource `id`: a menu bar with a "File" menu holding "New"
// (57600), and the title string "Vexora Test".
void AddMainFrameResources(uint32_t id);

// Starts the windows once → false without a display.
bool StartTestWindows();

class UiTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  ModalScript script_;
  vx::platform::ScriptMessageBoxSink boxes_;

 private:
  ModalScript* previousScript_ = nullptr;
  vx::platform::MessageBoxSink* previousSink_ = nullptr;
  int checksAtStart_ = 0;
  size_t logsAtStart_ = 0;
};

// The application's main MDI frame made from menu resource `resource`, `width` × `height` at the
// origin and shown → null when it cannot be made.
CMDIFrameWnd* OpenMainFrame(CWinApp& app, UINT resource, int width = 640, int height = 480);
// Closes every document of a test's application, and its main window when that still exists
// (a test may have destroyed it).
void CloseApplication(CWinApp& app, CFrameWnd* main);

// Sets an environment variable while the object lives and restores it (or unsets it) after:
// a window test gives HOME a fixture folder, so that its pictures never show the machine's own
// folders.
class ScopedEnvironment {
 public:
  ScopedEnvironment(const char* name, const std::string& value);
  ~ScopedEnvironment();
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

 private:
  std::string name_, previous_;
  bool had_ = false;
};

// Where pictures go: "pictures" beside the test binary.
std::filesystem::path PictureFolder();
// Writes a picture of the window there, as <name>.png.
void SavePicture(CWnd* window, const char* name);

// The colour the display holds for the window's client pixel (x, y), its top-level window
// raised and the pending events handled first; with paintFirst false, what the display holds
// now, nothing handled (what a window painted before returning).
COLORREF ScreenPixel(CWnd* window, int x, int y, bool paintFirst = true);

// The text of the window's child `id`, and the window's own text (a dialog's title).
std::string ItemText(CWnd* window, int id);
std::string WindowText(CWnd* window);
// The texts of a combo box's entries, in list order.
std::vector<std::string> ComboTexts(CComboBox& combo);

// Runs the windows' events until `settled` holds or `milliseconds` have passed → whether it
// holds. The X server applies a top-level window's new size when it answers, not when the
// program asks, so a test that reads a size it has just set waits for it here.
bool FlushUntil(const std::function<bool()>& settled, int milliseconds = 5000);

// Sends a key through the top-level window's keyboard handling, as a key press would.
void PressKey(CWnd* topLevel, int wxKeyCode, bool control = false);

}  // namespace vx::ui::testing
