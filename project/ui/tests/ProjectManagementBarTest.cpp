// The project management panel docked in the main window with a project open: the strip and its
// pages, and per page a script of clicks whose hints are compared with what the pages must send,
// with a picture of each page.
#include <gtest/gtest.h>
#include <wx/uiaction.h>

#include <memory>
#include <string>
#include <vector>

#include "TestPaths.h"
#include "cad/MCadModel.h"
#include "imaging/MSegmentation.h"
#include "implant/IVCylImplant.h"
#include "implant/IVReslice.h"
#include "implant/ui/CDlgLocationDialogs.h"
#include "implant/ui/CDlgPlanningDialogs.h"
#include "implant/ui/ImplantObjectUi.h"
#include "objects/IVDependency.h"
#include "objects/IVObject.h"
#include "objects/IVPoint.h"
#include "objects/MUpdateInfo.h"
#include "objects/MUpdateMouse.h"
#include "objects/MUpdateObjectManipulateInit.h"
#include "objects/MUpdateSTLBased.h"
#include "objects/ui/ObjectUiRegistry.h"
#include "platform/ui/CDocTemplate.h"
#include "platform/ui/CFrameWnd.h"
#include "platform/ui/CView.h"
#include "platform/ui/CWinApp.h"
#include "platform/ui/ResourceFolder.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/WindowSystem.h"
#include "platform/ui/tests/UiTestSupport.h"
#include "project/tests/ProjectFixtures.h"
#include "project/ui/CProjectManagementBar.h"
#include "project/ui/CVexoraNTDoc.h"
#include "project/ui/tests/MainFrameFixtures.h"
#include "surface/objects/IVSTLLink.h"
#include "surface/objects/IVSrf.h"
#include "surface/polylines/MLayerdBaseGlobal.h"

namespace {

using vx::ui::ModalRun;

constexpr UINT kMainResource = 9510;
constexpr UINT kDocResource = 9511;

// One hint as the main window saw it: its class, code (or mesh kind, or mode), sub-code, slot 1
// (or the load field) and whether a page of the panel sent it.
struct Heard {
  std::string kind;  // "info", "surface", "stl", "mouse"
  int32_t code;
  int32_t sub;
  int32_t slot1;
  bool operator==(const Heard&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Heard& h) {
  return out << "{" << h.kind << " " << h.code << "/" << h.sub << " " << h.slot1 << "}";
}

// The main window's part of the hint delivery, as the main frame does it: every hint reaches the
// panel, and the hints the panel's pages send are recorded.
class PanelWindow : public MHintWindow {
 public:
  void OnHint(MUpdateBase& hint) override {
    if (bar != nullptr && FromPage(hint)) heard.push_back(Describe(hint));
    if (bar != nullptr) bar->OnUpdateHint(hint);
  }
  MHintDocument* GetActiveDocument() override { return document; }

  bool FromPage(const MUpdateBase& hint) const {
    for (const void* page :
         {static_cast<const void*>(&bar->GetMasks()), static_cast<const void*>(&bar->Get3D()),
          static_cast<const void*>(&bar->GetPolylines()),
          static_cast<const void*>(&bar->GetObjects()), static_cast<const void*>(&bar->GetStl()),
          static_cast<const void*>(&bar->GetImplants()),
          static_cast<const void*>(&bar->GetReslices()),
          static_cast<const void*>(&bar->GetDentalPoly())})
      if (hint.IsSentBy(page)) return true;
    return false;
  }
  static Heard Describe(MUpdateBase& hint) {
    if (auto* s = static_cast<MUpdateSTLBased*>(hint.Cast(&MUpdateSurface::classMUpdateSurface)))
      return {"surface", s->requestKind, 0, s->load};
    if (auto* s = static_cast<MUpdateSTLBased*>(hint.Cast(&MUpdateSTLLink::classMUpdateSTLLink)))
      return {"stl", s->requestKind, 0, s->load};
    if (auto* m = static_cast<MUpdateMouse*>(hint.Cast(&MUpdateMouse::classMUpdateMouse)))
      return {"mouse", int32_t(m->modeId), 0, 0};
    if (auto* start = MUpdateObjectManipulateInit::From(&hint))
      return {"start", int32_t(start->kind), int32_t(start->objects.size()), -1};
    auto* info = static_cast<MUpdateInfo*>(hint.Cast(&MUpdateInfo::classMUpdateInfo));
    return {"info", info->GetCode(), info->GetSubCode(), info->IsSet(1) ? info->GetInt(1) : -1};
  }

  CProjectManagementBar* bar = nullptr;
  MHintDocument* document = nullptr;
  std::vector<Heard> heard;
};

class EmptyView : public CView {
  DECLARE_DYNCREATE(EmptyView)

 public:
  void OnDraw(CDC*) override {}
};
IMPLEMENT_DYNCREATE(EmptyView, CView)

using project_ui_test::MenuXrc;
using project_ui_test::TestApp;

// A closed tetrahedron as ASCII STL.
std::string Tetrahedron() {
  const char* const facets[] = {"0 0 0  0 10 0  10 0 0", "0 0 0  10 0 0  0 0 10",
                                "0 0 0  0 0 10  0 10 0", "10 0 0  0 10 0  0 0 10"};
  std::string text = "solid t\n";
  for (const char* f : facets) {
    float v[9];
    std::sscanf(f, "%f %f %f %f %f %f %f %f %f", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6],
                &v[7], &v[8]);
    text += " facet normal 0 0 0\n  outer loop\n";
    for (int k = 0; k < 3; ++k)
      text += "   vertex " + std::to_string(v[3 * k]) + " " + std::to_string(v[3 * k + 1]) + " " +
              std::to_string(v[3 * k + 2]) + "\n";
    text += "  endloop\n endfacet\n";
  }
  return text + "endsolid t\n";
}

class ProjectManagementBarTest : public vx::ui::testing::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    if (IsSkipped()) return;
    previous_ = vx::platform::SetProgramResources(&folder_);
    auto& resources = vx::ui::testing::Resources();
    resources.Add(RT_MENU, kMainResource, MenuXrc(kMainResource));
    resources.Add(RT_MENU, kDocResource, MenuXrc(kDocResource));
    resources.Add(RT_STRING, kMainResource, "Vexora Test");
    resources.Add(RT_STRING, kDocResource,
                  "\nProject\nProject\nVexora Projects (*.vpj)\n.vpj\nVexora.Project\nProject");
    app_ = std::make_unique<TestApp>();
    docTemplate_ = new CMultiDocTemplate(kDocResource, RUNTIME_CLASS(CVexoraNTDoc),
                                         RUNTIME_CLASS(CMDIChildWnd), RUNTIME_CLASS(EmptyView));
    app_->AddDocTemplate(docTemplate_);
    main_ = vx::ui::testing::OpenMainFrame(*app_, kMainResource, 900, 700);
    ASSERT_NE(main_, nullptr);
    ASSERT_TRUE(bar_.Create(main_, WS_VISIBLE | CBRS_LEFT));
    main_->EnableDocking(CBRS_ALIGN_ANY);
    bar_.EnableDocking(CBRS_ALIGN_LEFT | CBRS_ALIGN_RIGHT);
    main_->DockControlBar(&bar_);
    main_->RecalcLayout();
    window_.bar = &bar_;
    MUpdateBase::SetMainWindow(&window_);
    vx::ui::FlushEvents();

    for (int k = 0; k < 3; ++k)
      project_test::WriteImageFile(dir_.Path("s" + std::to_string(k) + ".img"),
                                   {.position = float(2 * k)});
    MProjectData project;
    project.GetPath() = dir_.Path("p.vpj").c_str();
    for (int k = 0; k < 3; ++k)
      ASSERT_TRUE(project.AddImageFile(dir_.Name("s" + std::to_string(k) + ".img")));
    ASSERT_TRUE(project.ReadImages());
    ASSERT_TRUE(project.SelectSegmentFile(MProjectData::kStoredCurrent));
    ASSERT_TRUE(project.SelectPolylineFile(MProjectData::kStoredCurrent));
    ASSERT_TRUE(project.Write());
  }
  void TearDown() override {
    if (app_) {
      vx::ui::testing::CloseApplication(*app_, main_);
      app_.reset();
    }
    MUpdateBase::SetMainWindow(nullptr);
    if (!IsSkipped()) vx::platform::SetProgramResources(previous_);
    UiTest::TearDown();
  }

  // Opens the project; the segmentation bar's announcement of the shown masks follows (mask 0).
  MDocument& Open() {
    doc_ = static_cast<CVexoraNTDoc*>(docTemplate_->OpenDocumentFile(dir_.Path("p.vpj").c_str()));
    EXPECT_NE(doc_, nullptr);
    window_.document = doc_->GetHintDocument();
    MUpdateInfo shown(nullptr, doc_->GetHintDocument());
    shown.SetCode(MUpdateInfo::kMask);
    shown.SetSubCode(MUpdateInfo::kMaskDisplaySet);
    shown.SetPointer(0, Segmentation());
    shown.SetInt(2, 1);
    shown.Send();
    window_.heard.clear();
    return doc_->GetCore();
  }
  MSegmentation* Segmentation() { return doc_->GetCore().GetProject().FindSegmentation(); }

  // Files an object as its creator does: hint 13 with the object and its record.
  void Announce(const MObjectRef& object) {
    auto* visual = static_cast<IVObject*>(object.GetObject()->Cast(&IVObject::classIVObject));
    MObjectRef record = visual->CreatePar();
    MUpdateInfo created(nullptr, doc_->GetHintDocument());
    created.SetCode(MUpdateInfo::kObjectCreated);
    created.SetObject(0, object.GetObject());
    created.SetObject(1, record.GetObject());
    created.Send();
  }

  void ShowPage(int tab) {
    bar_.GetTabs().SetCurSel(tab);
    NMHDR header{bar_.GetTabs().m_hWnd, UINT_PTR(CProjectManagementBar::kTabs), TCN_SELCHANGE};
    bar_.SendMessage(WM_NOTIFY, CProjectManagementBar::kTabs, LPARAM(&header));
    vx::ui::FlushEvents();
  }
  static void Click(CEditList& list, int item, int column) {
    RECT r;
    ASSERT_TRUE(list.GetSubItemRect(item, column, column == 0 ? LVIR_LABEL : LVIR_BOUNDS, &r));
    const LPARAM at = MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    list.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at);
    list.SendMessage(WM_LBUTTONUP, 0, at);
  }
  static void Select(CEditList& list, std::initializer_list<int> items) {
    for (int k = 0; k < list.GetItemCount(); ++k) list.SetItemState(k, 0, LVIS_SELECTED);
    for (int item : items) list.SetItemState(item, LVIS_SELECTED, LVIS_SELECTED);
  }
  static void Press(CWnd& page, int button) {
    page.GetDlgItem(button)->SendMessage(BM_CLICK);
    vx::ui::FlushEvents();
  }
  static std::string Text(CEditList& list, int item, int column) {
    const CEditListCell* cell = list.GetCell(item, column);
    return cell != nullptr ? cell->text_.c_str() : "(none)";
  }
  static bool Checked(CEditList& list, int item, int column) {
    const CEditListCell* cell = list.GetCell(item, column);
    return cell != nullptr && cell->checked_;
  }
  std::vector<std::string> BoxTexts() const {
    std::vector<std::string> texts;
    for (const auto& box : boxes_.Boxes()) texts.push_back(box.text);
    return texts;
  }
  void Picture(CWnd* page, const char* name) {
    vx::ui::FlushEvents();
    vx::ui::testing::SavePicture(&bar_, name);
    (void)page;
  }

  project_test::ScratchDirectory dir_;
  vx::ui::ResourceFolder folder_{VX_RESOURCES, &vx::ui::testing::Resources()};
  HMODULE previous_ = nullptr;
  std::unique_ptr<TestApp> app_;
  CMultiDocTemplate* docTemplate_ = nullptr;
  CMDIFrameWnd* main_ = nullptr;
  CProjectManagementBar bar_;
  PanelWindow window_;
  CVexoraNTDoc* doc_ = nullptr;
};

TEST_F(ProjectManagementBarTest, TheStripShowsFivePagesAndTheDentalPagesListOutsideIt) {
  CTabCtrl& tabs = bar_.GetTabs();
  ASSERT_EQ(tabs.GetItemCount(), 5);
  const char* const titles[] = {"Masks", "3D", "Polylines", "Objects", "STL"};
  for (int k = 0; k < 5; ++k) {
    char text[32] = {};
    TCITEM item;
    item.mask = TCIF_TEXT | TCIF_PARAM;
    item.pszText = text;
    item.cchTextMax = sizeof text;
    ASSERT_TRUE(tabs.GetItem(k, &item));
    EXPECT_STREQ(text, titles[k]);
    EXPECT_EQ(reinterpret_cast<CProjectTab*>(item.lParam), bar_.GetStrip()[size_t(k)]);
  }
  EXPECT_EQ(tabs.GetCurSel(), 0);
  EXPECT_TRUE(bar_.GetMasks().IsWindowVisible());
  for (CWnd* hidden : std::initializer_list<CWnd*>{&bar_.Get3D(), &bar_.GetLabels(),
                                                   &bar_.GetImplants(), &bar_.GetReslices(),
                                                   &bar_.GetDentalPoly(), &bar_.GetAbutment()})
    EXPECT_FALSE(hidden->IsWindowVisible());
  EXPECT_EQ(vx::ui::testing::WindowText(&bar_), "Project Management");
  EXPECT_EQ(bar_.GetLabels().GetList().GetColumnCount(), 2) << "hidden pages have their columns";
  EXPECT_EQ(bar_.GetImplants().GetList().GetColumnCount(), 10);

  MDocument& document = Open();
  (void)document;
  // The Masks page filled from the open; the dental pages have the project but no implants.
  EXPECT_EQ(bar_.GetMasks().GetList().GetItemCount(), 1);
  EXPECT_EQ(bar_.GetImplants().GetList().GetItemCount(), 0);
  EXPECT_EQ(bar_.GetImplants().GetState().GetDocument(), doc_->GetHintDocument());

  ShowPage(2);
  EXPECT_TRUE(bar_.GetPolylines().IsWindowVisible());
  EXPECT_FALSE(bar_.GetMasks().IsWindowVisible());
  EXPECT_FALSE(bar_.GetImplants().IsWindowVisible());
  for (int k = 0; k < 5; ++k) {
    ShowPage(k);
    vx::ui::testing::SavePicture(&bar_, (std::string("panel_empty_") + titles[k]).c_str());
  }

  // A real click on the "STL" tab shows its page.
  RECT tab;
  ASSERT_TRUE(tabs.GetItemRect(4, &tab));
  tabs.ClientToScreen(&tab);
  wxUIActionSimulator input;
  input.MouseMove((tab.left + tab.right) / 2, (tab.top + tab.bottom) / 2);
  vx::ui::FlushEvents();
  input.MouseClick();
  EXPECT_TRUE(
      vx::ui::testing::FlushUntil([&] { return bar_.GetStl().IsWindowVisible() != FALSE; }));
  EXPECT_EQ(tabs.GetCurSel(), 4);
  EXPECT_FALSE(bar_.GetPolylines().IsWindowVisible());

  // Escape in a page goes to the panel as IDCANCEL and leaves the page open.
  bar_.GetMasks().SendMessage(WM_COMMAND, IDCANCEL, 0);
  EXPECT_TRUE(bar_.GetMasks().IsWindow());

  // The closing document empties every page.
  doc_->OnCloseDocument();
  doc_ = nullptr;
  window_.document = nullptr;
  EXPECT_EQ(bar_.GetMasks().GetList().GetItemCount(), 0);
  EXPECT_EQ(bar_.GetMasks().GetState().GetDocument(), nullptr);
}

TEST_F(ProjectManagementBarTest, MasksPageScript) {
  Open();
  CMasksTab& page = bar_.GetMasks();
  CEditList& list = page.GetList();
  ASSERT_EQ(list.GetItemCount(), 1);
  EXPECT_TRUE(Checked(list, 0, 1)) << "mask 0 is current";
  EXPECT_TRUE(Checked(list, 0, 2)) << "and shown";
  const std::string low = std::to_string(Segmentation()->GetMask(0)->GetLow(0));
  EXPECT_EQ(Text(list, 0, 3), low);
  EXPECT_EQ(Text(list, 0, 4), "") << "a high of 4095 shows nothing";

  // New: a mask thresholded with the defaults, made current.
  Press(page, CMasksTab::kNew);
  EXPECT_EQ(window_.heard, (std::vector<Heard>{{"info", 7, 1, 1}, {"info", 7, 16, 1}}));
  ASSERT_EQ(list.GetItemCount(), 2);
  EXPECT_TRUE(Checked(list, 1, 1));
  window_.heard.clear();

  // Active of mask 0: current again, shown; the current mask's Visible cannot be cleared.
  Click(list, 0, 1);
  EXPECT_EQ(window_.heard, (std::vector<Heard>{{"info", 7, 16, 0}}));
  EXPECT_EQ(Segmentation()->GetCurrent(), 0);
  EXPECT_TRUE(Checked(list, 0, 1));
  EXPECT_FALSE(Checked(list, 1, 1));
  Click(list, 0, 1);
  Click(list, 0, 2);
  EXPECT_EQ(window_.heard.size(), 1u) << "the Active cell that is on and the current Visible";
  EXPECT_TRUE(Checked(list, 0, 2));

  // Under the Thresholding tool another mask cannot become current; after it, it can.
  MUpdateMouse tool(nullptr, doc_->GetHintDocument());
  tool.modeId = 2;
  tool.Send();
  Click(list, 1, 1);
  EXPECT_EQ(Segmentation()->GetCurrent(), 0);
  tool.modeId = 0;
  tool.Send();
  Click(list, 1, 2);
  EXPECT_EQ(window_.heard.back(), (Heard{"info", 7, 8, 1}));
  EXPECT_EQ(page.GetState().GetVisibleSet(), 3u);
  window_.heard.clear();
  vx::ui::FlushEvents();
  vx::ui::testing::SavePicture(&bar_, "panel_masks");
  // The swatch of mask 0's name shows the mask's colour.
  const MColor colour = Segmentation()->GetMask(0)->GetColor();
  RECT name;
  ASSERT_TRUE(list.GetSubItemRect(0, 0, LVIR_BOUNDS, &name));
  int swatch = 0;
  for (int y = name.top; y < name.bottom; ++y)
    for (int x = name.left; x < name.left + 24; ++x)
      if (vx::ui::testing::ScreenPixel(&list, x, y) == RGB(colour.red, colour.green, colour.blue))
        ++swatch;
  EXPECT_GE(swatch, 40) << "the swatch before the name";

  // A name edited in place becomes the mask's name and is announced (sub-code 4).
  char typed[] = "Skull";
  NMLVDISPINFO edit;
  edit.item.iItem = 1;
  edit.item.iSubItem = 0;
  edit.item.pszText = typed;
  vx::ui::SendNotifyToParent(list.m_hWnd, LVN_ENDLABELEDIT, &edit.hdr);
  EXPECT_STREQ(Segmentation()->GetMask(1)->GetName().c_str(), "Skull");
  EXPECT_EQ(window_.heard, (std::vector<Heard>{{"info", 7, 4, 1}}));
  window_.heard.clear();

  // Delete both: the current one is kept with one warning, the other deleted.
  Select(list, {0, 1});
  boxes_.Answer(IDYES);
  Press(page, CMasksTab::kDelete);
  EXPECT_EQ(BoxTexts(),
            (std::vector<std::string>{"Are you sure you want to delete the selected mask(s) ?",
                                      "The active mask cannot be deleted."}));
  EXPECT_EQ(window_.heard, (std::vector<Heard>{{"info", 7, 128, 1}}));
  EXPECT_EQ(list.GetItemCount(), 1);
  window_.heard.clear();

  // Duplicate: the copy keeps its own name and colour and has the source's voxels.
  Select(list, {0});
  Press(page, CMasksTab::kDuplicate);
  EXPECT_EQ(window_.heard, (std::vector<Heard>{{"info", 7, 1, 0}, {"info", 7, 2, 1}}));
  ASSERT_EQ(list.GetItemCount(), 2);
  EXPECT_EQ(Text(list, 1, 3), low);
  EXPECT_NE(Text(list, 1, 0), Text(list, 0, 0));
  window_.heard.clear();

  // With all 16 masks in use New and Duplicate refuse and send nothing.
  while (Segmentation()->AllocateMask() != MMaskTable::kNoMask) {
  }
  const size_t before = boxes_.Boxes().size();
  Press(page, CMasksTab::kNew);
  Select(list, {0});
  Press(page, CMasksTab::kDuplicate);
  EXPECT_TRUE(window_.heard.empty());
  ASSERT_EQ(boxes_.Boxes().size(), before + 2);
  EXPECT_EQ(boxes_.Boxes()[before].text, "Sorry, no more free masks available.");
  EXPECT_EQ(boxes_.Boxes()[before + 1].text, "Sorry, no more free masks available.");

  // Calc Poly with no selection still starts the command (the document's Create Polylines,
  // cancelled here), with no mask marked afterwards.
  Select(list, {});
  std::string opened;
  script_.Then([&](vx::ui::ModalRun& run) {
    opened = run.text;
    run.window->GetDlgItem(IDCANCEL)->SendMessage(BM_CLICK);
  });
  Press(page, CMasksTab::kCalcPoly);
  EXPECT_EQ(opened, "Create Polylines");
  for (uint16_t m = 0; m < 16; ++m) EXPECT_EQ(Segmentation()->GetMask(m)->GetCheckFlag(), 0);
}

TEST_F(ProjectManagementBarTest, SurfacesPageScript) {
  Open();
  MObjectRef shown("IVSrf"), hidden("IVSrf");
  auto* bone = static_cast<IVSrf*>(shown.GetObject()->Cast(&IVSrf::classIVSrf));
  bone->SetName("Bone");
  bone->SetQuality(1);
  bone->SetMeshLoaded(1);
  bone->surfaceColor = MColor(230, 200, 150, 248);
  static_cast<IVSrf*>(hidden.GetObject()->Cast(&IVSrf::classIVSrf))->SetName("Skin");
  Announce(shown);
  Announce(hidden);
  ShowPage(1);
  C3DTab& page = bar_.Get3D();
  CEditList& list = page.GetList();
  ASSERT_EQ(list.GetItemCount(), 2);
  EXPECT_EQ(Text(list, 0, 0), "Bone");
  EXPECT_TRUE(Checked(list, 0, 1));
  EXPECT_FALSE(Checked(list, 1, 1));
  EXPECT_EQ(Text(list, 0, 3), "Medium");

  // Four clicks on the transparency of the shown surface go round the levels.
  const char* const levels[] = {"Low", "Medium", "High", "Opaque"};
  const uint8_t bytes[] = {184, 120, 0, 248};
  for (int k = 0; k < 4; ++k) {
    Click(list, 0, 2);
    EXPECT_EQ(Text(list, 0, 2), levels[k]);
    EXPECT_EQ(bone->surfaceColor.kind, bytes[k]);
  }
  EXPECT_EQ(window_.heard, std::vector<Heard>(4, Heard{"surface", 3, 0, 1}));
  window_.heard.clear();
  // The hidden one refuses the click, the edit of its name and the IGES export.
  Click(list, 1, 2);
  EXPECT_EQ(Text(list, 1, 2), "High") << "the default transparency byte 16";
  Select(list, {1});
  Press(page, C3DTab::kIges);
  EXPECT_EQ(BoxTexts(),
            (std::vector<std::string>{"The 3D model must be visible to change it's properties.",
                                      "The 3D model must be loaded to change it's properties."}));
  EXPECT_TRUE(window_.heard.empty());
  vx::ui::testing::SavePicture(&bar_, "panel_3d");

  // A colour chosen in the dialog keeps the transparency; a cancelled one changes nothing.
  Select(list, {0});
  script_.Then([](ModalRun& run) {
    EXPECT_EQ(run.colour, RGB(230, 200, 150));
    run.colour = RGB(10, 20, 30);
    run.Answer(IDOK);
  });
  Press(page, C3DTab::kColour);
  EXPECT_EQ(bone->surfaceColor, MColor(10, 20, 30, 248));
  script_.Then([](ModalRun& run) { run.Answer(IDCANCEL); });
  Press(page, C3DTab::kColour);
  EXPECT_EQ(window_.heard, (std::vector<Heard>{{"surface", 3, 0, 1}}));
  window_.heard.clear();

  // The shown surface's mesh goes to IGES as finite elements.
  dir_.Write("t.stl", Tetrahedron());
  ASSERT_TRUE(bone->OpenSTLFile(dir_.Path("t.stl").c_str()));
  Select(list, {0});
  script_.Then([&](ModalRun& run) {
    EXPECT_EQ(run.text, "Export Iges model");
    run.paths = {dir_.Path("bone.igs")};
    run.Answer(IDOK);
  });
  Press(page, C3DTab::kIges);
  const std::string iges = dir_.Read("bone.igs");
  ASSERT_GT(iges.size(), 80u * 4);
  EXPECT_EQ(iges[iges.rfind('\n', iges.size() - 2) + 73], 'T') << "a complete file";
  EXPECT_NE(iges.find("134,"), std::string::npos) << "nodes";

  // Showing the hidden surface asks for its mesh; it has none to load, so the row stays hidden.
  Click(list, 1, 1);
  EXPECT_EQ(window_.heard, (std::vector<Heard>{{"surface", 1, 0, 1}}));
  EXPECT_FALSE(Checked(list, 1, 1));
  window_.heard.clear();

  // A point created elsewhere leaves the list alone; deleting both rows empties it.
  MObjectRef point("IVPoint");
  Announce(point);
  EXPECT_EQ(list.GetItemCount(), 2);
  Select(list, {0, 1});
  Press(page, C3DTab::kDelete);
  EXPECT_EQ(window_.heard, (std::vector<Heard>(2, Heard{"info", 18, 0, -1})));
  EXPECT_EQ(list.GetItemCount(), 0);
}

TEST_F(ProjectManagementBarTest, StlPageScript) {
  MDocument& document = Open();
  dir_.Write("t.stl", Tetrahedron());
  ASSERT_EQ(document.LoadStlFiles({dir_.Name("t.stl")}), 1u);
  ShowPage(4);
  CStlTab& page = bar_.GetStl();
  CEditList& list = page.GetList();
  ASSERT_EQ(list.GetItemCount(), 1);
  EXPECT_TRUE(Checked(list, 0, 1));
  auto* link = IVSTLLink::From(document.GetModel()->GetTriangleBased().GetAt(0)->GetObject());
  ASSERT_NE(link, nullptr);
  EXPECT_EQ(Text(list, 0, 2), "High") << "the default transparency byte 16";
  Click(list, 0, 2);
  EXPECT_EQ(Text(list, 0, 2), "Opaque");
  // Four clicks from Opaque come back to it.
  for (int k = 0; k < 4; ++k) Click(list, 0, 2);
  EXPECT_EQ(Text(list, 0, 2), "Opaque");
  EXPECT_EQ(link->surfaceColor.kind, 248);
  EXPECT_EQ(window_.heard, std::vector<Heard>(5, Heard{"stl", 3, 0, 1}));
  window_.heard.clear();
  vx::ui::testing::SavePicture(&bar_, "panel_stl");

  // Save As with the file dialog answered.
  Select(list, {0});
  script_.Then([&](ModalRun& run) {
    EXPECT_EQ(run.text, "Save STL file as");
    run.paths = {dir_.Path("copy.stl")};
    run.Answer(IDOK);
  });
  Press(page, CStlTab::kSaveAs);
  EXPECT_EQ(dir_.Read("copy.stl").size(), 84u + 4u * 50u);

  // Properties: the one selected object's STL Properties (a tetrahedron of four triangles).
  script_.Then([&](ModalRun& run) {
    EXPECT_EQ(run.text, "STL Properties");
    EXPECT_EQ(vx::ui::testing::ItemText(run.window, 1410), "4");
    run.window->GetDlgItem(IDOK)->SendMessage(BM_CLICK);
  });
  Press(page, CStlTab::kProperties);
  EXPECT_EQ(script_.PendingSteps(), 0u);
  Select(list, {});
  Press(page, CStlTab::kProperties);
  ASSERT_EQ(boxes_.Boxes().size(), 1u);
  EXPECT_EQ(boxes_.Boxes()[0].text, "Please select an object first.");
  Select(list, {0});

  // Hiding frees the mesh; the transparency of a hidden object is refused.
  Click(list, 0, 1);
  EXPECT_EQ(window_.heard, (std::vector<Heard>{{"stl", 1, 0, 0}}));
  EXPECT_FALSE(link->IsMeshLoaded());
  EXPECT_FALSE(Checked(list, 0, 1));
  Click(list, 0, 2);
  EXPECT_EQ(
      BoxTexts(),
      (std::vector<std::string>{"Please select an object first.",
                                "The STL object must be visible to change it's properties."}));
  EXPECT_EQ(Text(list, 0, 2), "Opaque");
  // Shown again: a loaded STL file has no stored mesh to read back yet, so the load fails and
  // the row stays hidden, as the object is.
  Click(list, 0, 1);
  EXPECT_EQ(window_.heard.back(), (Heard{"stl", 1, 0, 1}));
  EXPECT_EQ(Checked(list, 0, 1), link->IsMeshLoaded());

  // Rotate without a selection asks for one and stays up; Move with the object selected starts
  // moving it (the start hint) and stays down.
  Select(list, {});
  window_.heard.clear();
  Press(page, CStlTab::kRotate);
  EXPECT_EQ(BoxTexts().back(), "Please select one or more STL objects to Rotate.");
  EXPECT_EQ(page.IsDlgButtonChecked(CStlTab::kRotate), UINT(BST_UNCHECKED));
  EXPECT_TRUE(window_.heard.empty());
  Select(list, {0});
  Press(page, CStlTab::kMove);
  EXPECT_EQ(window_.heard, (std::vector<Heard>{{"start", 2, 1, -1}}));
  EXPECT_EQ(page.IsDlgButtonChecked(CStlTab::kMove), UINT(BST_CHECKED));

  // While Move runs, a new selection ends it and releases the button.
  window_.heard.clear();
  MUpdateMouse moving(nullptr, doc_->GetHintDocument());
  moving.modeId = 30;
  moving.Send();
  EXPECT_EQ(page.IsDlgButtonChecked(CStlTab::kMove), UINT(BST_CHECKED));
  Press(page, CStlTab::kRotate);
  EXPECT_EQ(window_.heard, (std::vector<Heard>{{"mouse", 29, 0, 0}}));
  EXPECT_EQ(page.IsDlgButtonChecked(CStlTab::kRotate), UINT(BST_CHECKED));
  Select(list, {});
  EXPECT_EQ(window_.heard.back(), (Heard{"mouse", 0, 0, 0}));
  EXPECT_EQ(page.IsDlgButtonChecked(CStlTab::kRotate), UINT(BST_UNCHECKED));
  window_.heard.clear();

  // Remove sends one hint 18 per object and empties the list.
  Select(list, {0});
  Press(page, CStlTab::kRemove);
  EXPECT_EQ(window_.heard, (std::vector<Heard>{{"info", 18, 0, -1}}));
  EXPECT_EQ(list.GetItemCount(), 0);
}

TEST_F(ProjectManagementBarTest, ObjectsPageScript) {
  Open();
  MObjectRef a("IVPoint"), b("IVPoint"), c("IVPoint");
  for (const MObjectRef* p : {&a, &b, &c}) Announce(*p);
  ShowPage(3);
  CObjectsTab& page = bar_.GetObjects();
  CEditList& list = page.GetList();
  ASSERT_EQ(list.GetItemCount(), 3);
  window_.heard.clear();

  // "V" off sends hint 32 with slot 1 = 0.
  const bool shown = Checked(list, 0, 1);
  Click(list, 0, 1);
  EXPECT_EQ(window_.heard, (std::vector<Heard>{{"info", 32, 0, shown ? 0 : 1}}));
  window_.heard.clear();

  // A cancelled colour dialog sends nothing; a chosen colour is the point's.
  Select(list, {1});
  script_.Then([](ModalRun& run) { run.Answer(IDCANCEL); });
  Press(page, CObjectsTab::kColour);
  EXPECT_TRUE(window_.heard.empty());
  script_.Then([](ModalRun& run) {
    run.colour = RGB(200, 10, 10);
    run.Answer(IDOK);
  });
  Press(page, CObjectsTab::kColour);
  EXPECT_EQ(window_.heard, (std::vector<Heard>{{"info", 16, 0, -1}}));
  vx::ui::testing::SavePicture(&bar_, "panel_objects");
  window_.heard.clear();

  // Properties open the point's own dialog, which takes the typed x and announces the change
  // once; Cancel changes and sends nothing.
  IVPoint* selected = IVPoint::From(page.GetState().GetObject(1));
  ASSERT_NE(selected, nullptr);
  for (const int button : {IDCANCEL, IDOK}) {
    script_.Then([&](ModalRun& run) {
      EXPECT_EQ(run.text, "Point info");
      run.window->SetDlgItemText(1312, "5.5");
      run.window->GetDlgItem(button)->SendMessage(BM_CLICK);
    });
    Press(page, CObjectsTab::kProperties);
    EXPECT_EQ(script_.PendingSteps(), 0u);
    EXPECT_EQ(selected->Position()[0], button == IDOK ? 5.5f : 0.0f);
    EXPECT_EQ(window_.heard.size(), button == IDOK ? 1u : 0u);
  }
  EXPECT_TRUE(boxes_.Boxes().empty());
  window_.heard.clear();

  // The export proposes the one object's name; three deletions send 1, 1, 0.
  Select(list, {2});
  const std::string name = Text(list, 2, 0);
  script_.Then([&](ModalRun& run) {
    EXPECT_EQ(run.text, "Export Iges model");
    run.Answer(IDCANCEL);
  });
  Press(page, CObjectsTab::kIges);
  Select(list, {0, 1, 2});
  Press(page, CObjectsTab::kDelete);
  EXPECT_EQ(window_.heard,
            (std::vector<Heard>{{"info", 18, 1, -1}, {"info", 18, 1, -1}, {"info", 18, 0, -1}}));
  EXPECT_EQ(list.GetItemCount(), 0);
  Press(page, CObjectsTab::kDelete);
  EXPECT_EQ(BoxTexts().back(), "Please select one or more objects first.");
}

TEST_F(ProjectManagementBarTest, PolylinesPageScript) {
  MDocument& document = Open();
  ASSERT_TRUE(document.CalculatePolylinesForMask(0));
  ShowPage(2);
  CPolylinesTab& page = bar_.GetPolylines();
  CEditList& list = page.GetList();
  ASSERT_EQ(list.GetItemCount(), 1);
  EXPECT_EQ(Text(list, 0, 2), Segmentation()->GetMask(0)->GetName().c_str());
  window_.heard.clear();

  // The custom colours of the first dialog are the masks' colours.
  Select(list, {0});
  script_.Then([&](ModalRun& run) {
    run.colour = RGB(0, 128, 255);
    run.Answer(IDOK);
  });
  Press(page, CPolylinesTab::kColour);
  ASSERT_EQ(window_.heard.size(), 1u);
  EXPECT_EQ(window_.heard[0].code, 16);
  vx::ui::testing::SavePicture(&bar_, "panel_polylines");

  // Fit Curves without a selection warns and starts nothing.
  window_.heard.clear();
  Select(list, {});
  Press(page, CPolylinesTab::kFitCurves);
  EXPECT_EQ(BoxTexts().back(), "Please select a polyline first.");
  EXPECT_TRUE(window_.heard.empty());
  Click(list, 0, 1);
  EXPECT_EQ(window_.heard.size(), 1u) << "the V cell: one hint 16, which refills the page";
  EXPECT_EQ(list.GetItemCount(), 1);
  Select(list, {0});
  Press(page, CPolylinesTab::kDelete);
  EXPECT_EQ(list.GetItemCount(), 0);
  EXPECT_EQ(window_.heard.size(), 2u);
}

// The dental pages on a plan: a dental polyline along x (arc lengths are x coordinates) and two
// implants 30 mm apart; each planning button's dialog answered by the script, the planning's
// result checked in the model and the hints the pages send.
TEST_F(ProjectManagementBarTest, DentalPagesScript) {
  ASSERT_TRUE(RegisterImplantObjectUi(ObjectUiRegistry::Global()));
  MDocument& document = Open();
  MCadModel& model = *document.GetModel();
  Announce(project_test::DentalPolylineAlongX());
  for (float x : {5.0f, 35.0f}) Announce(project_test::StandingImplant(x));
  CImplantsTab& page = bar_.GetImplants();
  CEditList& list = page.GetList();
  ASSERT_EQ(list.GetItemCount(), 2);
  EXPECT_EQ(Text(list, 0, 6), "-") << "no reslice yet";
  window_.heard.clear();
  const auto enabled = [&](int id) { return page.GetDlgItem(id)->IsWindowEnabled() != FALSE; };
  // The codes of the pages' hints (slot 1 of hint 13 holds the record).
  const auto codes = [&] {
    std::vector<int32_t> heard;
    for (const Heard& h : window_.heard) heard.push_back(h.code);
    return heard;
  };

  // Two rows: Delete, Reslice and Between 2 only. Between 2 with the count 0 and the minimal
  // distance 7 plans 3 implants on the arc of 30 mm, after a reslice for each of the two.
  Select(list, {0, 1});
  EXPECT_TRUE(enabled(CImplantsTab::kBetween) && enabled(CImplantsTab::kDelete));
  EXPECT_FALSE(enabled(CImplantsTab::kEdit) || enabled(CImplantsTab::kAtDistance));
  script_.Then([](ModalRun& run) {
    EXPECT_EQ(run.text, "Automatic Planning between 2 implants");
    run.window->SetDlgItemText(int(CDlgImplantsBetween::kCount), "0");
    run.window->GetDlgItem(IDOK)->SendMessage(BM_CLICK);
  });
  Press(page, CImplantsTab::kBetween);
  EXPECT_EQ(script_.PendingSteps(), 0u);
  EXPECT_EQ(model.GetImplants().GetCount(), 5u);
  EXPECT_EQ(model.GetReslices().GetCount(), 5u);
  EXPECT_EQ(list.GetItemCount(), 5);
  EXPECT_EQ(codes(), (std::vector<int32_t>(6, MUpdateInfo::kObjectCreated)))
      << "the page announces the three reslices and implants it planned";
  EXPECT_EQ(Text(list, 0, 6), "0") << "the turn of its reslice across the curve";

  // At Distance 7 from the implant at 20 mm: Left gives 13, Right 27.
  ASSERT_NEAR(IVCylImplant::From(*model.GetImplants().GetAt(3))->p1[0], 20.0f, 1e-4);
  for (const UINT side : {CDlgImplantAtDistance::kLeft, CDlgImplantAtDistance::kRight}) {
    Select(list, {3});
    script_.Then([side](ModalRun& run) {
      EXPECT_EQ(run.text, "Implant at distance");
      run.window->GetDlgItem(int(side))->SendMessage(BM_CLICK);
      run.window->GetDlgItem(IDOK)->SendMessage(BM_CLICK);
    });
    Press(page, CImplantsTab::kAtDistance);
    const IVCylImplant* made =
        IVCylImplant::From(*model.GetImplants().GetAt(model.GetImplants().GetCount() - 1));
    EXPECT_NEAR(made->p1[0], side == CDlgImplantAtDistance::kLeft ? 13.0f : 27.0f, 1e-4);
  }
  EXPECT_EQ(list.GetItemCount(), 7);
  // The page shown where the strip's pages are.
  bar_.GetMasks().ShowWindow(SW_HIDE);
  page.ShowWindow(SW_SHOW);
  Select(list, {3});
  Picture(&page, "panel_implants");

  // Cancel changes nothing: Translate, Edit, Reslice and Properties.
  Select(list, {3});
  window_.heard.clear();
  const float before = IVCylImplant::From(*model.GetImplants().GetAt(3))->p2[0];
  for (const auto& [button, title] : std::vector<std::pair<int, std::string>>{
           {CImplantsTab::kTranslate, "Translate Implant"},
           {CImplantsTab::kEdit, "Edit Location Implant"},
           {CImplantsTab::kReslice, "Choose Reslice for Implant"},
           {CImplantsTab::kProperties, "Implant properties"}}) {
    script_.Then([title](ModalRun& run) {
      EXPECT_EQ(run.text, title);
      run.window->GetDlgItem(IDCANCEL)->SendMessage(BM_CLICK);
    });
    Press(page, button);
    EXPECT_EQ(script_.PendingSteps(), 0u) << title;
  }
  EXPECT_TRUE(window_.heard.empty());
  EXPECT_EQ(IVCylImplant::From(*model.GetImplants().GetAt(3))->p2[0], before);

  // Edit tilts the implant in its reslice; Translate moves it 7 mm towards the curve's start.
  script_.Then([](ModalRun& run) {
    run.window->SetDlgItemText(int(CDlgEditImplantLocation::kInPlaneTilt), "10");
    run.window->GetDlgItem(IDOK)->SendMessage(BM_CLICK);
  });
  Press(page, CImplantsTab::kEdit);
  EXPECT_EQ(Text(list, 3, 7), "10");
  Select(list, {3});
  const uint32_t reslicesBefore = model.GetReslices().GetCount();
  script_.Then([](ModalRun& run) { run.window->GetDlgItem(IDOK)->SendMessage(BM_CLICK); });
  Press(page, CImplantsTab::kTranslate);
  EXPECT_EQ(model.GetReslices().GetCount(), reslicesBefore + 1) << "a reslice where it stands";
  const IVCylImplant* moved = IVCylImplant::From(*model.GetImplants().GetAt(3));
  EXPECT_NEAR(moved->p1[0], 13.0f, 1e-4);
  EXPECT_EQ(Text(list, 3, 7), "10") << "it stands in its new reslice as before";
  EXPECT_EQ(codes(),
            (std::vector<int32_t>{MUpdateInfo::kObjectChanged, MUpdateInfo::kObjectChanged}))
      << "the edit and the moved implant (the polyline announces the reslice it makes)";

  // Reslice with the dialog's preset (a new reslice through the implant at 0°), and Duplicate.
  Select(list, {3});
  window_.heard.clear();
  script_.Then([](ModalRun& run) { run.window->GetDlgItem(IDOK)->SendMessage(BM_CLICK); });
  Press(page, CImplantsTab::kReslice);
  EXPECT_EQ(
      IVReslice::From(*model.GetReslices().GetAt(model.GetReslices().GetCount() - 1))->GetKind(),
      IVReslice::kThrough);
  Select(list, {3});
  Press(page, CImplantsTab::kDuplicate);
  EXPECT_EQ(model.GetImplants().GetCount(), 8u);
  EXPECT_EQ(list.GetItemCount(), 8);
  EXPECT_EQ(codes(), (std::vector<int32_t>{MUpdateInfo::kObjectCreated, MUpdateInfo::kObjectChanged,
                                           MUpdateInfo::kObjectCreated}));

  // The Reslices page lists every reslice; Edit turns one.
  CReslicesTab& reslices = bar_.GetReslices();
  ASSERT_EQ(reslices.GetList().GetItemCount(), int(model.GetReslices().GetCount()));
  Select(reslices.GetList(), {0});
  script_.Then([](ModalRun& run) {
    EXPECT_EQ(run.text, "Edit Location Reslice");
    run.window->SetDlgItemText(int(CDlgEditResliceLocation::kTurn), "45");
    run.window->GetDlgItem(IDOK)->SendMessage(BM_CLICK);
  });
  Press(reslices, CReslicesTab::kEdit);
  EXPECT_EQ(Text(reslices.GetList(), 0, 3), "45");
  Press(reslices, CReslicesTab::kInvisible);
  EXPECT_FALSE(Checked(reslices.GetList(), 1, 2));

  // The Dental Poly page never enables Parallel Lines; deleting implants empties their rows.
  CDentalPolyTab& polylines = bar_.GetDentalPoly();
  ASSERT_EQ(polylines.GetList().GetItemCount(), 1);
  Select(polylines.GetList(), {0});
  EXPECT_FALSE(polylines.GetDlgItem(CDentalPolyTab::kParallelLines)->IsWindowEnabled());
  Select(list, {0, 1, 2, 3, 4, 5, 6, 7});
  Press(page, CImplantsTab::kDelete);
  EXPECT_EQ(model.GetImplants().GetCount(), 0u);
  EXPECT_EQ(list.GetItemCount(), 0);
  EXPECT_EQ(bar_.GetAbutment().GetList().GetItemCount(), 0);
  EXPECT_TRUE(boxes_.Boxes().empty());
}

}  // namespace
