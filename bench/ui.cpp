// The window layer beside plain wxWidgets in the same process, on the display (run it under
// xvfb-run): the repaint of one 1024 x 1024 view (ours: a CView drawing its picture through the
// raster and the picture reaching the screen; plain wx: a panel drawing a ready bitmap), and the
// opening and closing of a child frame with two static splitters and three views (ours:
// CMDIChildWnd, CSplitterWnd and CView; plain wx: wxMDIChildFrame, two wxSplitterWindows and
// three panels). Prints the median time of each and our ratio to plain wx (goals: within 1.5x
// for the repaint, within 2x for the child frame). Then the frame time of a view rendering a
// scene of the render engine (a cube mesh before an image plane) in such a child frame, beside
// plain wx putting a ready bitmap of the view's size on the screen; and the first dialog of a
// process (ours: CDialog from the creation-info layout; plain wx: wxXmlResource loading the same
// layout), each in a process of its own started from this one (--first-dialog ours|plain), so
// that neither finds the other's work done. Without a display it says so and ends.
#include <wx/bitmap.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/dialog.h>
#include <wx/frame.h>
#include <wx/mdi.h>
#include <wx/panel.h>
#include <wx/splitter.h>
#include <wx/xrc/xmlres.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include <string>

#include "platform/ResourceModule.h"
#include "platform/ui/CDialog.h"
#include "platform/ui/CDocTemplate.h"
#include "platform/ui/CDocument.h"
#include "platform/ui/CFrameWnd.h"
#include "platform/ui/CView.h"
#include "platform/ui/CWinApp.h"
#include "platform/ui/ResourceFolder.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/WindowSystem.h"
#include "surface/ui/tests/SceneView.h"

namespace {

constexpr int kSide = 1024;

double MedianMs(int runs, const std::function<void()>& run) {
  std::vector<double> times;
  for (int k = 0; k < runs; ++k) {
    const auto start = std::chrono::steady_clock::now();
    run();
    times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() -
                                                              start)
                        .count());
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

class BenchDoc : public CDocument {
  DECLARE_DYNCREATE(BenchDoc)
};
IMPLEMENT_DYNCREATE(BenchDoc, CDocument)

// A view that fills itself and draws a few marks, as a slice view draws its picture.
class BenchView : public CView {
  DECLARE_DYNCREATE(BenchView)

 public:
  void OnDraw(CDC* dc) override {
    RECT client;
    GetClientRect(&client);
    dc->FillSolidRect(&client, RGB(20, 30, 40));
    RECT mark{100, 100, 300, 200};
    dc->FillSolidRect(&mark, RGB(200, 180, 40));
  }
};
IMPLEMENT_DYNCREATE(BenchView, CView)


class BenchApp : public CWinApp {
 public:
  BenchApp() : CWinApp("Vexora Bench") {}
};

// Paints the window now (GTK draws it in Update).
void PaintNow(wxWindow* window) {
  window->Refresh(false);
  window->Update();
}

// Plain wx beside ours: a frame whose panel draws a ready bitmap of `size` at every paint.
struct PlainPanel {
  explicit PlainPanel(const wxSize& size)
      : frame(new wxFrame(nullptr, wxID_ANY, "Plain", wxPoint(0, 0),
                          wxSize(size.x + 20, size.y + 20))),
        panel(new wxPanel(frame, wxID_ANY, wxPoint(0, 0), size)),
        ready(size.x, size.y, 24) {
    {
      wxMemoryDC dc(ready);
      dc.SetBackground(wxBrush(wxColour(20, 30, 40)));
      dc.Clear();
    }
    panel->SetBackgroundStyle(wxBG_STYLE_PAINT);
    panel->Bind(wxEVT_PAINT, [this](wxPaintEvent&) {
      wxPaintDC dc(panel);
      dc.DrawBitmap(ready, 0, 0, false);
      ++paints;
    });
  }
  ~PlainPanel() { frame->Destroy(); }
  PlainPanel(const PlainPanel&) = delete;
  PlainPanel& operator=(const PlainPanel&) = delete;
  wxFrame* frame;
  wxPanel* panel;
  wxBitmap ready;
  int paints = 0;
};

// Runs the events until `painted` holds (the window is on the screen and was drawn once), for
// at most five seconds.
void WaitUntilPainted(const std::function<bool()>& painted) {
  for (int k = 0; k < 500 && !painted(); ++k) {
    vx::ui::FlushEvents();
    wxMilliSleep(10);
  }
}

constexpr UINT kDialogTemplate = 259;  // the creation-info dialog

// The first dialog of this process, shown and drawn → milliseconds, printed for the parent.
int FirstDialog(bool ours) {
  const std::string layout = std::string(VX_RESOURCES) + "/dialogs/259-creation-info.xrc";
  vx::ui::ResourceFolder folder(VX_RESOURCES);
  vx::platform::SetProgramResources(&folder);
  const auto start = std::chrono::steady_clock::now();
  CDialog dialog;
  wxDialog* plain = nullptr;
  if (ours) {
    if (!dialog.Create(kDialogTemplate)) return 1;
    dialog.ShowWindow(SW_SHOW);
  } else {
    wxXmlResource::Get()->InitAllHandlers();
    if (!wxXmlResource::Get()->Load(layout)) return 1;
    plain = wxXmlResource::Get()->LoadDialog(nullptr, "259");
    if (plain == nullptr) return 1;
    plain->Show();
  }
  vx::ui::FlushEvents();
  const double ms =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  std::printf("%.3f\n", ms);
  if (ours) {
    dialog.DestroyWindow();
  } else {
    plain->Destroy();
  }
  vx::ui::FlushEvents();
  return 0;
}

// The median of the first-dialog times of `runs` processes of this program.
double FirstDialogMs(const char* self, const char* which, int runs) {
  std::vector<double> times;
  for (int k = 0; k < runs; ++k) {
    const std::string command = std::string("'") + self + "' --first-dialog " + which;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) continue;
    double ms = 0;
    const bool read = std::fscanf(pipe, "%lf", &ms) == 1;
    if (pclose(pipe) == 0 && read) times.push_back(ms);
  }
  if (times.empty()) return 0;
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  std::string message;
  if (!vx::ui::StartWindows(argc, argv, &message)) {
    std::printf("No display (%s): run the window benchmark under xvfb-run.\n", message.c_str());
    return 0;
  }
  if (argc == 3 && std::string(argv[1]) == "--first-dialog") {
    const int result = FirstDialog(std::string(argv[2]) == "ours");
    vx::ui::StopWindows();
    return result;
  }
  constexpr int kRuns = 60;
  // The repaint of one view.
  auto* frame = new CFrameWnd;
  frame->Create(nullptr, "Bench", WS_OVERLAPPEDWINDOW, RECT{0, 0, kSide + 20, kSide + 20}, nullptr,
                0);
  CCreateContext context;
  context.m_pNewViewClass = RUNTIME_CLASS(BenchView);
  CWnd* view = frame->CreateView(&context);
  frame->ShowWindow(SW_SHOW);
  view->MoveWindow(0, 0, kSide, kSide);
  WaitUntilPainted([&] { return view->GetSafeHwnd()->picturesShown > 0; });
  wxWindow* viewWindow = vx::ui::WxOf(view->GetSafeHwnd());
  const double ours = MedianMs(kRuns, [&] {
    view->Invalidate(FALSE);
    viewWindow->Update();
  });
  auto plainView = std::make_unique<PlainPanel>(wxSize(kSide, kSide));
  plainView->frame->Show();
  WaitUntilPainted([&] { return plainView->paints > 0; });
  const double plain = MedianMs(kRuns, [&] { PaintNow(plainView->panel); });
  std::printf("repaint of a %d x %d view   ours %7.3f ms   plain wx %7.3f ms   ours / plain = %.2f"
              " (goal 1.5)\n",
              kSide, kSide, ours, plain, ours / plain);
  frame->DestroyWindow();
  plainView.reset();
  vx::ui::FlushEvents();

  // A child frame with two splitters and three views, opened and closed.
  {
    using scene_view::SceneChild;
    BenchApp app;
    auto* docTemplate = new CMultiDocTemplate(0, RUNTIME_CLASS(BenchDoc), RUNTIME_CLASS(SceneChild),
                                              RUNTIME_CLASS(BenchView));
    app.AddDocTemplate(docTemplate);
    auto* main = new CMDIFrameWnd;
    main->Create(nullptr, "Bench", WS_OVERLAPPEDWINDOW, RECT{0, 0, 1000, 800}, nullptr, 0);
    app.m_pMainWnd = main;
    main->ShowWindow(SW_SHOW);
    vx::ui::FlushEvents();
    const double oursChild = MedianMs(20, [&] {
      CDocument* document = docTemplate->OpenDocumentFile(nullptr);
      vx::ui::FlushEvents();
      if (document != nullptr) document->OnCloseDocument();
      vx::ui::FlushEvents();
    });
    auto* parent = new wxMDIParentFrame(nullptr, wxID_ANY, "Plain", wxPoint(0, 0), wxSize(1000, 800));
    parent->Show();
    vx::ui::FlushEvents();
    const double plainChild = MedianMs(20, [&] {
      auto* child = new wxMDIChildFrame(parent, wxID_ANY, "Scan");
      auto* outer = new wxSplitterWindow(child);
      auto* left = new wxPanel(outer);
      auto* right = new wxSplitterWindow(outer);
      auto* top = new wxPanel(right);
      auto* bottom = new wxPanel(right);
      right->SplitHorizontally(top, bottom, 200);
      outer->SplitVertically(left, right, 300);
      child->Activate();
      vx::ui::FlushEvents();
      child->Destroy();
      vx::ui::FlushEvents();
    });
    std::printf("child frame, 2 splitters, 3 views   ours %7.3f ms   plain wx %7.3f ms   ours / plain"
                " = %.2f (goal 2)\n",
                oursChild, plainChild, oursChild / plainChild);
    main->DestroyWindow();
    parent->Destroy();
    vx::ui::FlushEvents();
  }

  // A frame of the render engine in a view of a split child frame.
  {
    BenchApp app;
    using scene_view::SceneChild, scene_view::SceneDoc, scene_view::SceneView;
    auto* docTemplate = new CMultiDocTemplate(0, RUNTIME_CLASS(SceneDoc), RUNTIME_CLASS(SceneChild),
                                              RUNTIME_CLASS(SceneView));
    app.AddDocTemplate(docTemplate);
    auto* main = new CMDIFrameWnd;
    main->Create(nullptr, "Bench", WS_OVERLAPPEDWINDOW, RECT{0, 0, 1000, 800}, nullptr, 0);
    app.m_pMainWnd = main;
    main->ShowWindow(SW_SHOW);
    CDocument* document = docTemplate->OpenDocumentFile(nullptr);
    POSITION at = document != nullptr ? document->GetFirstViewPosition() : nullptr;
    auto* sceneView = at != nullptr ? static_cast<scene_view::SceneView*>(document->GetNextView(at))
                                    : nullptr;
    if (sceneView != nullptr) {
      WaitUntilPainted([&] { return sceneView->frames_ > 0; });
      wxWindow* window = vx::ui::WxOf(sceneView->GetSafeHwnd());
      const wxSize size = window->GetClientSize();
      const int framesBefore = sceneView->frames_;
      const double oursFrame = MedianMs(kRuns, [&] {
        sceneView->Invalidate(FALSE);
        window->Update();
      });
      const int frames = sceneView->frames_ - framesBefore;
      PlainPanel plainView(size);
      plainView.frame->Show();
      WaitUntilPainted([&] { return plainView.paints > 0; });
      const double plainFrameMs = MedianMs(kRuns, [&] { PaintNow(plainView.panel); });
      std::printf("render frame of a %d x %d scene view (%d frames)   ours %7.3f ms   plain wx (a ready"
                  " bitmap) %7.3f ms   ours / plain = %.2f\n",
                  size.x, size.y, frames, oursFrame, plainFrameMs, oursFrame / plainFrameMs);
    }
    if (document != nullptr) document->OnCloseDocument();
    main->DestroyWindow();
    vx::ui::FlushEvents();
  }
  vx::ui::StopWindows();

  // The first dialog of a process.
  std::error_code error;
  const std::string self = std::filesystem::read_symlink("/proc/self/exe", error).string();
  const double oursDialog = FirstDialogMs(self.c_str(), "ours", 7);
  const double plainDialog = FirstDialogMs(self.c_str(), "plain", 7);
  if (oursDialog > 0 && plainDialog > 0) {
    std::printf("first dialog of a process   ours %7.3f ms   plain wx %7.3f ms   ours / plain = %.2f\n",
                oursDialog, plainDialog, oursDialog / plainDialog);
  } else {
    std::printf("first dialog of a process: a run failed\n");
  }
  return 0;
}
