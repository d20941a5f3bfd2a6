// The project document opened through its document template: a child frame with two views,
// the hints of the open reaching the views after the document's own reaction, the title and
// path from the project, a new document refused, and the closing hint before the views go.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "cad/IVLine.h"
#include "foundation/MObjectList.h"
#include "objects/MUpdateInfo.h"
#include "platform/ui/CDocTemplate.h"
#include "platform/ui/CommonDialogs.h"
#include "platform/ui/CFrameWnd.h"
#include "platform/ui/CSplitterWnd.h"
#include "platform/ui/CView.h"
#include "platform/ui/CWinApp.h"
#include "platform/ui/ResourceFolder.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/tests/UiTestSupport.h"
#include "project/tests/ProjectFixtures.h"
#include "project/ui/CVexoraNTDoc.h"
#include "project/ui/tests/MainFrameFixtures.h"
#include "surface/ui/CDlgCreatePolylines.h"
#include "TestPaths.h"

namespace {

constexpr UINT kMainResource = 9500;
constexpr UINT kDocResource = 9501;

// What the views saw: view number, hint code, and whether the document was modified then.
struct Seen {
  int view;
  int32_t code;
  bool modified;
};
std::vector<Seen> g_seen;
int g_views = 0;

class RecordingView : public CView {
  DECLARE_DYNCREATE(RecordingView)

 public:
  RecordingView() : number_(g_views++) {}
  void OnDraw(CDC*) override {}
  void OnUpdate(CView*, LPARAM hint, CObject*) override {
    if (hint == 0) return;
    auto* base = reinterpret_cast<MUpdateBase*>(hint);
    auto* info = static_cast<MUpdateInfo*>(base->Cast(&MUpdateInfo::classMUpdateInfo));
    auto* doc = static_cast<CVexoraNTDoc*>(GetDocument());
    if (info != nullptr && base->GetDocument() == doc->GetHintDocument())
      g_seen.push_back({number_, info->GetCode(), doc->IsModified() != FALSE});
  }

 private:
  int number_;
};
IMPLEMENT_DYNCREATE(RecordingView, CView)

// Two views side by side, as a project window shows several.
class TwoViewChild : public CMDIChildWnd {
  DECLARE_DYNCREATE(TwoViewChild)

 protected:
  BOOL OnCreateClient(LPCREATESTRUCT, CCreateContext* context) override {
    return splitter_.CreateStatic(this, 1, 2) &&
           splitter_.CreateView(0, 0, context->m_pNewViewClass, SIZE{200, 200}, context) &&
           splitter_.CreateView(0, 1, context->m_pNewViewClass, SIZE{200, 200}, context);
  }
  CSplitterWnd splitter_;
};
IMPLEMENT_DYNCREATE(TwoViewChild, CMDIChildWnd)

using project_ui_test::MenuXrc;
using project_ui_test::TestApp;

class CVexoraNTDocTest : public vx::ui::testing::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    if (IsSkipped()) return;
    auto& resources = vx::ui::testing::Resources();
    resources.Add(RT_MENU, kMainResource, MenuXrc(kMainResource));
    resources.Add(RT_MENU, kDocResource, MenuXrc(kDocResource));
    resources.Add(RT_STRING, kMainResource, "Vexora Test");
    resources.Add(RT_STRING, kDocResource,
                  "\nProject\nProject\nVexora Projects (*.vpj)\n.vpj\nVexora.Project\nProject");
    g_seen.clear();
    g_views = 0;
    app_ = std::make_unique<TestApp>();
    docTemplate_ = new CMultiDocTemplate(kDocResource, RUNTIME_CLASS(CVexoraNTDoc),
                                         RUNTIME_CLASS(TwoViewChild), RUNTIME_CLASS(RecordingView));
    app_->AddDocTemplate(docTemplate_);
    main_ = vx::ui::testing::OpenMainFrame(*app_, kMainResource);
    ASSERT_NE(main_, nullptr);
    project_test::WriteImageFile(dir_.Path("s0.img"), {.position = 0});
    project_test::WriteImageFile(dir_.Path("s1.img"), {.position = 2});
    MProjectData project;
    project.GetPath() = dir_.Path("p.vpj").c_str();
    ASSERT_TRUE(project.AddImageFile(dir_.Name("s0.img")));
    ASSERT_TRUE(project.AddImageFile(dir_.Name("s1.img")));
    ASSERT_TRUE(project.ReadImages());
    ASSERT_TRUE(project.SelectSegmentFile(MProjectData::kStoredCurrent));
    ASSERT_TRUE(project.Write());
  }
  void TearDown() override {
    if (app_) {
      vx::ui::testing::CloseApplication(*app_, main_);
      app_.reset();
    }
    UiTest::TearDown();
    EXPECT_EQ(MDocument::LiveCount(), 0);
  }

  project_test::ScratchDirectory dir_;
  std::unique_ptr<TestApp> app_;
  CMultiDocTemplate* docTemplate_ = nullptr;
  CMDIFrameWnd* main_ = nullptr;
};

TEST_F(CVexoraNTDocTest, OpenedThroughItsTemplateWithTwoViews) {
  auto* doc =
      static_cast<CVexoraNTDoc*>(docTemplate_->OpenDocumentFile(dir_.Path("p.vpj").c_str()));
  ASSERT_NE(doc, nullptr) << boxes_.Boxes().size();
  EXPECT_STREQ(doc->GetTitle().GetString(), "Doe^Jane");
  EXPECT_EQ(std::string(doc->GetPathName().GetString()), dir_.Path("p.vpj"));
  EXPECT_FALSE(doc->IsModified());
  EXPECT_EQ(g_views, 2);

  // A hint reaches the document first: both views see the project marked already.
  g_seen.clear();
  MUpdateInfo modified(doc->GetHintDocument());
  modified.SetCode(MUpdateInfo::kModified);
  modified.Send();
  ASSERT_EQ(g_seen.size(), 2u);
  for (const Seen& seen : g_seen) {
    EXPECT_EQ(seen.code, MUpdateInfo::kModified);
    EXPECT_TRUE(seen.modified);
  }
  EXPECT_NE(g_seen[0].view, g_seen[1].view);
  EXPECT_TRUE(doc->IsModified());

  // Saving clears the flag; closing announces hint 8 to both views before they go.
  EXPECT_TRUE(doc->DoFileSave());
  EXPECT_FALSE(doc->IsModified());
  g_seen.clear();
  doc->OnCloseDocument();
  vx::ui::FlushEvents();
  ASSERT_EQ(g_seen.size(), 2u);
  EXPECT_EQ(g_seen[0].code, MUpdateInfo::kDocumentClosing);
  EXPECT_EQ(g_seen[1].code, MUpdateInfo::kDocumentClosing);
  EXPECT_EQ(MDocument::LiveCount(), 0);
}

TEST_F(CVexoraNTDocTest, ANewDocumentAndASecondOpenAreRefused) {
  EXPECT_EQ(docTemplate_->OpenDocumentFile(nullptr), nullptr);
  bool told = false;
  for (const auto& box : boxes_.Boxes())
    told = told || box.text == "Sorry, this function has not yet been implemented.";
  EXPECT_TRUE(told);
  auto* doc = docTemplate_->OpenDocumentFile(dir_.Path("p.vpj").c_str());
  ASSERT_NE(doc, nullptr);
  // A second document of the template refuses to open while the first is there.
  EXPECT_EQ(docTemplate_->OpenDocumentFile(dir_.Path("p.vpj").c_str()), nullptr);
  told = false;
  for (const auto& box : boxes_.Boxes())
    told = told || box.text == "Sorry, All documents have to be closed first !";
  EXPECT_TRUE(told);
  EXPECT_EQ(MDocument::LiveCount(), 1);
  EXPECT_FALSE(doc->IsModified());
}

}  // namespace

namespace {

// The mask dialogs open from the document's commands over the project's masks. (Calculate 3D
// writes the program's settings file when it opens, so only Create Polylines is run here; its
// dialog is tested in surface/ui over a settings file of its own.)
TEST_F(CVexoraNTDocTest, TheMaskCommandsOpenTheirDialogs) {
  for (UINT id : {CDlgCreatePolylines::kTemplate}) {
    const std::string layout = vx::ui::testing::DialogLayout(VX_RESOURCES, id);
    ASSERT_FALSE(layout.empty()) << id;
    vx::ui::testing::Resources().Add(RT_DIALOG, id, layout);
  }
  auto* doc =
      static_cast<CVexoraNTDoc*>(docTemplate_->OpenDocumentFile(dir_.Path("p.vpj").c_str()));
  ASSERT_NE(doc, nullptr);
  std::vector<std::string> captions;
  for (UINT command : {CVexoraNTDoc::kCreatePolylines}) {
    script_.Then([&](vx::ui::ModalRun& run) {
      captions.push_back(run.text);
      run.window->GetDlgItem(IDCANCEL)->SendMessage(BM_CLICK);
    });
    main_->SendMessage(WM_COMMAND, command, 0);
  }
  EXPECT_EQ(captions, (std::vector<std::string>{"Create Polylines"}));
  EXPECT_EQ(script_.PendingSteps(), 0u);
  doc->OnCloseDocument();
  vx::ui::FlushEvents();
}

// The keyboard entries open the empty forms and OK creates the object with the typed values;
// the fits on polylines open their dialogs over the model's database, and Cancel fits nothing.
TEST_F(CVexoraNTDocTest, TheObjectCommandsOpenTheirDialogs) {
  for (UINT id : {245u, 246u, 247u, 248u, 249u, 250u, 214u, 218u, 244u}) {
    const std::string layout = vx::ui::testing::DialogLayout(VX_RESOURCES, id);
    ASSERT_FALSE(layout.empty()) << id;
    vx::ui::testing::Resources().Add(RT_DIALOG, id, layout);
  }
  const vx::ui::ResourceFolder folder(VX_RESOURCES);
  const uint8_t* data = nullptr;
  uint32_t size = 0;
  ASSERT_TRUE(folder.Find(RT_BITMAP, 201, data, size));
  vx::ui::testing::Resources().Add(RT_BITMAP, 201,
                                   std::string(reinterpret_cast<const char*>(data), size));
  auto* doc =
      static_cast<CVexoraNTDoc*>(docTemplate_->OpenDocumentFile(dir_.Path("p.vpj").c_str()));
  ASSERT_NE(doc, nullptr);
  const uint32_t before = doc->GetCore().GetObjects().GetCount();
  std::vector<std::string> captions;
  for (UINT command :
       {CVexoraNTDoc::kEnterPoint, CVexoraNTDoc::kEnterCircle, CVexoraNTDoc::kEnterPlane,
        CVexoraNTDoc::kEnterCylinder, CVexoraNTDoc::kEnterSphere, CVexoraNTDoc::kFitLine,
        CVexoraNTDoc::kFitSphere, CVexoraNTDoc::kFitPlane, CVexoraNTDoc::kFitCylinder,
        CVexoraNTDoc::kFitCurves, CVexoraNTDoc::kFitSurface, CVexoraNTDoc::kEnterLine}) {
    script_.Then([&, command](vx::ui::ModalRun& run) {
      captions.push_back(run.text);
      if (command == CVexoraNTDoc::kEnterLine) {
        EXPECT_EQ(vx::ui::testing::ItemText(run.window, 1324), "0");
        run.window->SetDlgItemText(1324, "10");
        run.window->GetDlgItem(IDOK)->SendMessage(BM_CLICK);
      } else {
        run.window->GetDlgItem(IDCANCEL)->SendMessage(BM_CLICK);
      }
    });
    main_->SendMessage(WM_COMMAND, command, 0);
  }
  EXPECT_EQ(captions, (std::vector<std::string>{
                          "Point info", "Circle Info", "Plane Info", "Cylinder info",
                          "Sphere Info", "Select Polyline-set", "Select Polyline-set",
                          "Select Polyline-set", "Select Polyline-set", "Curve Fit Parameters",
                          "Surface Fit Parameters", "Line info"}));
  EXPECT_EQ(script_.PendingSteps(), 0u);
  MObjectList& objects = doc->GetCore().GetObjects();
  ASSERT_EQ(objects.GetCount(), before + 1);
  IVLine* line = IVLine::From(*objects.GetAt(objects.GetCount() - 1));
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->GetShape().end[0], 10.0f);
  EXPECT_EQ(line->GetShape().start[0], 0.0f);
  doc->OnCloseDocument();
  vx::ui::FlushEvents();
}

TEST_F(CVexoraNTDocTest, TheDentalCommandsExportAndImportThePlan) {
  auto* doc =
      static_cast<CVexoraNTDoc*>(docTemplate_->OpenDocumentFile(dir_.Path("p.vpj").c_str()));
  ASSERT_NE(doc, nullptr);
  // Without a plan file the import says so and creates nothing.
  const size_t shown = boxes_.Boxes().size();
  const uint32_t before = doc->GetCore().GetObjects().GetCount();
  main_->SendMessage(WM_COMMAND, CVexoraNTDoc::kImportDentalPlan, 0);
  ASSERT_EQ(boxes_.Boxes().size(), shown + 1);
  EXPECT_NE(boxes_.Boxes().back().text.find("dentavio.pln cannot be opened"), std::string::npos)
      << boxes_.Boxes().back().text;
  EXPECT_EQ(doc->GetCore().GetObjects().GetCount(), before);
  // The exports write the file the save dialog chose; a cancelled dialog writes nothing.
  for (UINT command : {CVexoraNTDoc::kExportImplants, CVexoraNTDoc::kExportDentalPolylines}) {
    script_.Then([&](vx::ui::ModalRun& run) {
      EXPECT_EQ(run.kind, vx::ui::ModalRun::Kind::kFileDialog);
      EXPECT_EQ(run.style, uint32_t(OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT));
      run.paths = {dir_.Path("plan.txt")};
      run.Answer(IDOK);
    });
    ::unlink(dir_.Path("plan.txt").c_str());
    main_->SendMessage(WM_COMMAND, command, 0);
    EXPECT_EQ(::access(dir_.Path("plan.txt").c_str(), F_OK), 0) << command;
    script_.Then([](vx::ui::ModalRun& run) { run.Answer(IDCANCEL); });
    ::unlink(dir_.Path("plan.txt").c_str());
    main_->SendMessage(WM_COMMAND, command, 0);
    EXPECT_NE(::access(dir_.Path("plan.txt").c_str(), F_OK), 0) << command;
  }
  EXPECT_EQ(script_.PendingSteps(), 0u);
  doc->OnCloseDocument();
  vx::ui::FlushEvents();
}

}  // namespace
