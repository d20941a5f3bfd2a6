#pragma once
// What the tests of the segmentation bars and dialogs share: the application's main MDI frame
// (the test support's), the bars docked on its top edge, a stand-in for the main frame's hint
// routing that passes every hint to the windows under test and records it (after the document,
// a hint_testing::RecordingDocument), a fixture project (a mask table with chosen masks in use), and the pointer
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
#include "objects/tests/RecordingHints.h"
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
    vx::ui::testing::AddMainFrameResources(kMainResource);
    app_ = std::make_unique<TestApp>();
    main_ = vx::ui::testing::OpenMainFrame(*app_, kMainResource, 1270, 600);
    ASSERT_NE(main_, nullptr);
    main_->EnableDocking(CBRS_ALIGN_ANY);
  }
  void TearDown() override {
    if (!IsSkipped()) {
      if (app_) vx::ui::testing::CloseApplication(*app_, main_);
      app_.reset();
      SetCursorPos(pointer_.x, pointer_.y);
      vx::ui::FlushEvents();
    }
    UiTest::TearDown();
  }
  // Adds the program's layout `id` to the resources.
  static void AddLayout(UINT id) {
    ASSERT_TRUE(vx::ui::testing::AddProgramResource(VX_RESOURCES, RT_DIALOG, id)) << id;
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
  hint_testing::RecordingMainWindow router_;
  hint_testing::RecordingDocument document_;
  wxUIActionSimulator input_;

 private:
  CPoint pointer_;
};

}  // namespace bar_test
