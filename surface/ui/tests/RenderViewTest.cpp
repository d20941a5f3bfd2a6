// The render engine painting into real views: a child frame of three scene views (a cube mesh in
// front of an image plane) in two static splitters, its pixels read back from the display where
// the views are, not from their pictures. The frame time is measured by bench/ui.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/CDocTemplate.h"
#include "platform/ui/CWinApp.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/tests/UiTestSupport.h"
#include "surface/ui/tests/SceneView.h"

namespace {

using scene_view::PlaneColour;
using scene_view::SceneChild;
using scene_view::SceneDoc;
using scene_view::SceneView;

class RenderViewApp : public CWinApp {
 public:
  RenderViewApp() : CWinApp("Vexora Render Test") {}
};

class RenderViewTest : public vx::ui::testing::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    if (IsSkipped()) return;
    app_ = std::make_unique<RenderViewApp>();
    docTemplate_ = new CMultiDocTemplate(0, RUNTIME_CLASS(SceneDoc), RUNTIME_CLASS(SceneChild),
                                         RUNTIME_CLASS(SceneView));
    app_->AddDocTemplate(docTemplate_);
    main_ = new CMDIFrameWnd;
    // Twice the size (GDK_SCALE=2) still fits the test display of 1280 x 1024.
    ASSERT_TRUE(main_->Create(nullptr, "Render", WS_OVERLAPPEDWINDOW, RECT{0, 0, 600, 450}, nullptr,
                              0));
    app_->m_pMainWnd = main_;
    main_->ShowWindow(SW_SHOW);
    vx::ui::FlushEvents();
  }
  void TearDown() override {
    if (app_) vx::ui::testing::CloseApplication(*app_, main_);
    app_.reset();
    UiTest::TearDown();
  }

  std::unique_ptr<RenderViewApp> app_;
  CMultiDocTemplate* docTemplate_ = nullptr;
  CMDIFrameWnd* main_ = nullptr;
};

// The display's device pixels per client pixel the test runs with (the ctest entry
// surface_ui_tests/device_scale sets GDK_SCALE=2).
int DisplayScale() {
  const char* scale = std::getenv("GDK_SCALE");
  return scale != nullptr && std::string(scale) == "2" ? 2 : 1;
}

bool IsPlaneColour(COLORREF colour) {
  return GetGValue(colour) == 96 && GetBValue(colour) == 160;
}

TEST_F(RenderViewTest, TheSceneReachesEachViewOfASplitChildFrame) {
  CDocument* document = docTemplate_->OpenDocumentFile(nullptr);
  ASSERT_NE(document, nullptr);
  std::vector<SceneView*> views;
  for (POSITION at = document->GetFirstViewPosition(); at != nullptr;)
    views.push_back(static_cast<SceneView*>(document->GetNextView(at)));
  ASSERT_EQ(views.size(), 3u);
  ASSERT_TRUE(vx::ui::testing::FlushUntil([&] {
    for (SceneView* view : views)
      if (view->frames_ == 0) return false;
    return true;
  }));
  vx::ui::testing::SavePicture(main_, "render_split_child");
  for (size_t k = 0; k < views.size(); ++k) {
    SceneView* view = views[k];
    RECT client;
    view->GetClientRect(&client);
    ASSERT_GT(client.right, 40) << k;
    ASSERT_GT(client.bottom, 40) << k;
    const std::string name = "view " + std::to_string(k);
    // The frame has the device pixels of the view: twice the client size with GDK_SCALE=2.
    const int scale = view->scale_;
    EXPECT_EQ(scale, DisplayScale()) << name;
    EXPECT_GE(view->FrameWidth(), client.right * scale) << name;
    EXPECT_LT(view->FrameWidth(), client.right * scale + 4) << name;
    EXPECT_EQ(view->FrameHeight(), client.bottom * scale) << name;
    // The plane's ramp at the view's left edge and near its right one: frame column = client x
    // times the scale.
    for (int x : {3, int(client.right) - 4}) {
      EXPECT_EQ(vx::ui::testing::ScreenPixel(view, x, 3), PlaneColour(x * scale))
          << name << " x " << x;
      EXPECT_EQ(vx::ui::testing::ScreenPixel(view, x, client.bottom - 4), PlaneColour(x * scale))
          << name << " x " << x;
    }
    // The shaded cube in the middle covers the plane: neither the plane nor the black
    // background shows there.
    const COLORREF middle = vx::ui::testing::ScreenPixel(view, client.right / 2, client.bottom / 2);
    EXPECT_FALSE(IsPlaneColour(middle)) << name;
    EXPECT_NE(middle, RGB(0, 0, 0)) << name;
  }
}

}  // namespace
