#pragma once
// What the tests of the segmentation bars and dialogs share: the application's main MDI frame
// (the test support's), the bars docked on its top edge, a stand-in for the main frame's hint
// routing that passes every hint to the windows under test and records it (after the document,
// a HintRecorder), a fixture project (a mask table with chosen masks in use), and the pointer
// moved and pressed with real X events (XTest through wxUIActionSimulator).
#include <gtest/gtest.h>

#include <wx/uiaction.h>
#include <wx/utils.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "TestPaths.h"
#include "imaging/MSegmentation.h"
#include "imaging/tests/HintRecorder.h"
#include "objects/MUpdateBase.h"
#include "platform/ui/CControlBar.h"
#include "platform/ui/CFrameWnd.h"
#include "platform/ui/CWinApp.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/tests/UiTestSupport.h"

namespace bar_test {

constexpr UINT kMainResource = 9700;

class TestApp : public CWinApp {
 public:
  TestApp() : CWinApp("Vexora Test") {}
};

// The main frame's side of MUpdateBase::Send: every hint goes to each receiver in order (as the
// frame passes it to its bars and dialogs) and is recorded.
class HintRouter : public MHintWindow {
 public:
  void OnHint(MUpdateBase& hint) override {
    recorder.SendUpdate(hint);
    for (auto& receiver : receivers) receiver(hint);
  }
  MHintDocument* GetActiveDocument() override { return active; }

  std::vector<std::function<void(MUpdateBase&)>> receivers;
  HintRecorder recorder;
  MHintDocument* active = nullptr;
};

// A project's mask table: the masks of `used` in use, each with its default name.
inline void UseMasks(MSegmentation& table, const std::vector<uint16_t>& used) {
  for (uint16_t index : used) table.UseMask(index);
}

class BarTest : public vx::ui::testing::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    if (IsSkipped()) return;
    GetCursorPos(&pointer_);
    auto& resources = vx::ui::testing::Resources();
    resources.Add(RT_MENU, kMainResource,
                  vx::ui::testing::Xrc("<object class=\"wxMenuBar\" name=\"" +
                                       std::to_string(kMainResource) +
                                       "\"><object class=\"wxMenu\"><label>_File</label>"
                                       "<object class=\"wxMenuItem\" name=\"57601\">"
                                       "<label>_Open...</label></object></object></object>"));
    resources.Add(RT_STRING, kMainResource, "Vexora Test");
    app_ = std::make_unique<TestApp>();
    main_ = vx::ui::testing::OpenMainFrame(*app_, kMainResource, 1270, 600);
    ASSERT_NE(main_, nullptr);
    main_->EnableDocking(CBRS_ALIGN_ANY);
    previousMain_ = MUpdateBase::GetMainWindow();
    MUpdateBase::SetMainWindow(&router_);
  }
  void TearDown() override {
    if (!IsSkipped()) {
      MUpdateBase::SetMainWindow(previousMain_);
      if (app_) vx::ui::testing::CloseApplication(*app_, main_);
      app_.reset();
      SetCursorPos(pointer_.x, pointer_.y);
      vx::ui::FlushEvents();
    }
    UiTest::TearDown();
  }
  // Adds the program's layout `id` to the resources.
  static void AddLayout(UINT id) {
    const std::string layout = vx::ui::testing::DialogLayout(VX_RESOURCES, id);
    ASSERT_FALSE(layout.empty()) << id;
    vx::ui::testing::Resources().Add(RT_DIALOG, id, layout);
  }
  // Docks a made bar on the frame's top edge and waits until it has its size.
  void Dock(CControlBar& bar) {
    bar.EnableDocking(CBRS_ALIGN_TOP);
    main_->DockControlBar(&bar);
    main_->RecalcLayout();
    ASSERT_TRUE(vx::ui::testing::FlushUntil([&] {
      RECT client;
      bar.GetClientRect(&client);
      return client.bottom > 10;
    }));
  }
  // The pointer at a client point of `window`, moved, pressed and released with real X events.
  static CPoint OnScreen(CWnd* window, int x, int y) {
    CPoint point(x, y);
    window->ClientToScreen(&point);
    return point;
  }
  static void Settle() {
    for (int k = 0; k < 5; ++k) {
      vx::ui::FlushEvents();
      wxMilliSleep(10);
    }
  }
  void PointerTo(CWnd* window, int x, int y) {
    const CPoint point = OnScreen(window, x, y);
    input_.MouseMove(point.x, point.y);
    Settle();
  }
  void PointerDown() {
    input_.MouseDown();
    Settle();
  }
  void PointerUp() {
    input_.MouseUp();
    Settle();
  }
  // A hint from the document to everything, as MUpdateBase::Send delivers it.
  void Broadcast(MUpdateBase& hint) { hint.Send(); }

  std::unique_ptr<TestApp> app_;
  CMDIFrameWnd* main_ = nullptr;
  HintRouter router_;
  HintRecorder document_;
  wxUIActionSimulator input_;

 private:
  MHintWindow* previousMain_ = nullptr;
  CPoint pointer_;
};

}  // namespace bar_test
