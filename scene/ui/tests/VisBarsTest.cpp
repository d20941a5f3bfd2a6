// The 2D and 3D visualisation bars from the program's layouts and pictures, docked in the
// application's main frame, with a fixture project (its segmentation and its object store) in
// code: hints in, the controls' states and the hints out through a recording document and main
// window, and pictures of the bars.
#include <gtest/gtest.h>

#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "TestPaths.h"
#include "app/ui/MCtrlContrast.h"
#include "cad/MCadModel.h"
#include "imaging/MSegmentation.h"
#include "imaging/MUpdateMouseThreshold.h"
#include "objects/tests/RecordingHints.h"
#include "platform/ui/CFrameWnd.h"
#include "platform/ui/CWinApp.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/WindowSystem.h"
#include "platform/ui/tests/UiTestSupport.h"
#include "scene/ui/C2DVisBar.h"
#include "scene/ui/C3DVisBar.h"
#include "surface/objects/IVSrf.h"

namespace {

using hint_testing::Recorded;
using hint_testing::RecordingDocument;
using hint_testing::RecordingMainWindow;
using vx::ui::ModalRun;

// The frame's resources are registered and the frame is opened under this same id.
constexpr UINT kMainResource = 9620;

class BarsApp : public CWinApp {
 public:
  BarsApp() : CWinApp("Vexora Bars Test") {}
};

// What the screen shows of the window's client area.
wxImage Grab(CWnd* window) {
  wxWindow* wx = vx::ui::WxOf(window->GetSafeHwnd());
  // A window without a wx counterpart gives an empty image.
  if (wx == nullptr) return wxImage();
  // The pixels are copied from the screen, so the window has to be on top and painted before the
  // copy.
  if (wxWindow* top = wxGetTopLevelParent(wx)) top->Raise();
  vx::ui::FlushEvents();
  const wxSize size = wx->GetClientSize();
  wxBitmap bitmap(size.x, size.y, 24);
  {
    wxClientDC source(wx);
    // The inner block ends the memory device context, which releases the bitmap before it is
    // converted.
    wxMemoryDC memory(bitmap);
    memory.Blit(0, 0, size.x, size.y, &source, 0, 0);
  }
  return bitmap.ConvertToImage();
}

// Counts the pixels that match the colour exactly; each comparison adds 0 or 1, so a blended edge
// pixel does not count.
int CountColour(const wxImage& image, COLORREF colour) {
  int count = 0;
  for (int y = 0; y < image.GetHeight(); ++y)
    for (int x = 0; x < image.GetWidth(); ++x)
      count += RGB(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y)) == colour;
  return count;
}

// Copies the image's bytes, three per pixel, so that they outlive a temporary image and can be
// compared as set elements.
std::vector<uint8_t> Pixels(const wxImage& image) {
  const uint8_t* data = image.GetData();
  return std::vector<uint8_t>(data, data + size_t(image.GetWidth()) * image.GetHeight() * 3);
}

// Opens an application with a dockable main frame for each test. Hints sent to document_ are
// recorded there, and window_ passes them on to the receivers a test has added. The bars are
// locals of the test bodies, so they are gone before TearDown closes the frame.
class VisBarsTest : public vx::ui::testing::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    // A skip in the base class only leaves the base's SetUp, so it has to be checked here before
    // any window is made.
    if (IsSkipped()) return;
    vx::ui::testing::AddMainFrameResources(kMainResource);
    // Both layouts and the button pictures must be registered before a test calls Create on a bar.
    for (UINT id : {C2DVisBar::kTemplate, C3DVisBar::kTemplate})
      ASSERT_TRUE(vx::ui::testing::AddProgramResource(VX_RESOURCES, RT_DIALOG, id)) << id;
    ASSERT_TRUE(vx::ui::testing::AddProgramResource(VX_RESOURCES, RT_BITMAP, C2DVisBar::kPictures));
    app_ = std::make_unique<BarsApp>();
    main_ = vx::ui::testing::OpenMainFrame(*app_, kMainResource, 1240, 300);
    ASSERT_NE(main_, nullptr);
    main_->EnableDocking(CBRS_ALIGN_ANY);
  }
  void TearDown() override {
    // After a skipped or early failed SetUp there is no application to close.
    if (app_) {
      vx::ui::testing::CloseApplication(*app_, main_);
      app_.reset();
    }
    UiTest::TearDown();
  }
  // The bar must allow docking itself, as the frame does in SetUp; the new layout and the flushed
  // events then give it its final place.
  void Dock(CDialogBar& bar) {
    bar.EnableDocking(CBRS_ALIGN_TOP | CBRS_ALIGN_BOTTOM);
    main_->DockControlBar(&bar);
    main_->RecalcLayout();
    vx::ui::FlushEvents();
  }
  // Sends the bar the notification a clicked button would send. The control itself sees no click,
  // so a check box does not change its mark.
  static void Click(CDialogBar& bar, int id) {
    bar.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), LPARAM(bar.GetDlgItem(id)->m_hWnd));
  }

  std::unique_ptr<BarsApp> app_;
  CMDIFrameWnd* main_ = nullptr;
  RecordingMainWindow window_;
  RecordingDocument document_;
};

// The project's segmentation: masks 0, 3 and 5 in use, 3 the active one.
void FixtureMasks(MSegmentation& segmentation) {
  // Only mask 5 gets a name of its own, so the list test meets default names as well as a chosen
  // one.
  for (uint16_t m : {0, 3, 5}) segmentation.UseMask(m);
  segmentation.GetMask(5)->SetName("Skull");
  segmentation.SetCurrent(3);
}

// Hands the bar the mask state directly, so document_ records nothing. `shown` has one bit per
// mask: 0x21 is bits 0 and 5, for masks 0 and 5.
void SendMasks(C2DVisBar& bar, MHintDocument* document, MSegmentation& segmentation,
               uint32_t shown) {
  MUpdateInfo hint(nullptr, document);
  hint.SetCode(MUpdateInfo::kMask);
  hint.SetSubCode(MUpdateInfo::kMaskDisplaySet);
  hint.SetPointer(0, &segmentation);
  hint.SetInt(1, 0);
  hint.SetInt(2, int32_t(shown));
  bar.OnHint(hint);
}

using vx::ui::testing::ComboTexts;

// Follows one bar through a whole session: creation, the project's announcements, each kind of
// user change, a tool change and the closing. Later steps depend on earlier ones, for example the
// modes sent near the end contain the shades choice made before.
TEST_F(VisBarsTest, TheTwoDimensionalBarListsTheMasksAndSendsItsChanges) {
  C2DVisBar bar;
  ASSERT_TRUE(bar.Create(main_, WS_VISIBLE | CBRS_TOP));
  Dock(bar);
  // Hints sent through the document come back to the bar this way, its own included, as they do in
  // the main frame.
  window_.receivers.push_back([&](MUpdateBase& hint) { bar.OnHint(hint); });
  EXPECT_EQ(vx::ui::testing::WindowText(&bar), "2D Visualization Properties");
  for (int k = 0; k < 16; ++k) EXPECT_FALSE(bar.GetButton(k).IsWindowVisible()) << k;
  EXPECT_EQ(ComboTexts(bar.GetShadesCombo()),
            (std::vector<std::string>{"Full", "Active", "Binary"}));
  EXPECT_EQ(ComboTexts(bar.GetMasksCombo()), (std::vector<std::string>{"All", "Active", "None"}));

  // The project announces its grey range, window and masks.
  MSegmentation segmentation;
  FixtureMasks(segmentation);
  MUpdateInfo range(nullptr, &document_);
  // Ints 0 and 1 are the ends of the grey range, here 0 and 4095.
  range.SetCode(MUpdateInfo::kGreyWindow);
  range.SetInt(0, 0);
  range.SetInt(1, 4095);
  bar.OnHint(range);
  MUpdateInfo contrast(nullptr, &document_);
  contrast.SetCode(MUpdateInfo::kContrast);
  contrast.SetInt(0, 1);
  // Ints 1 and 2 are the low and high bounds, which must show up in both the edits and the
  // contrast control.
  contrast.SetInt(1, 100);
  contrast.SetInt(2, 2000);
  bar.OnHint(contrast);
  // Bit 3 is not set although mask 3 is the active one; its row must be listed all the same.
  SendMasks(bar, &document_, segmentation, 0x21);
  EXPECT_EQ(vx::ui::testing::ItemText(&bar, C2DVisBar::kLow), "100");
  EXPECT_EQ(vx::ui::testing::ItemText(&bar, C2DVisBar::kHigh), "2000");
  EXPECT_EQ(bar.GetContrast()->GetLow(), 100);
  EXPECT_EQ(bar.GetContrast()->GetHigh(), 2000);
  // Masks 0, 3 and 5 on buttons 1223, 1225 and 1226; the other 13 hidden.
  for (int k = 0; k < 16; ++k) EXPECT_EQ(bar.GetButton(k).IsWindowVisible(), k < 3) << k;
  EXPECT_EQ(bar.GetButton(0).GetDlgCtrlID(), 1223);
  EXPECT_EQ(bar.GetButton(2).GetDlgCtrlID(), 1226);
  EXPECT_EQ(
      ComboTexts(bar.GetActiveMaskCombo()),
      (std::vector<std::string>{MMaskTable::DefaultName(0), MMaskTable::DefaultName(3), "Skull"}));
  // Mask 3 is the current one and stands in row 1 of the three.
  EXPECT_EQ(bar.GetActiveMaskCombo().GetCurSel(), 1);
  vx::ui::FlushEvents();
  vx::ui::testing::SavePicture(&bar, "vis2d_masks");
  // Each visible button shows its mask's colour around its picture.
  for (int k = 0; k < 3; ++k) {
    const COLORREF colour =
        segmentation.GetMask(bar.GetModel().Rows()[size_t(k)].mask)->GetColor().GetColorRef();
    // More than ten exact pixels are asked for, so a few stray matches do not pass.
    EXPECT_GT(CountColour(Grab(&bar.GetButton(k)), colour), 10) << k;
  }

  // "V" of the active mask sends nothing; "V" of mask 5 hides it.
  document_.hints.clear();
  // Id 1225 is button 1, whose row holds mask 3, the active mask; the model refuses to hide it.
  Click(bar, 1225);
  EXPECT_TRUE(document_.hints.empty());
  Click(bar, 1226);
  ASSERT_EQ(document_.hints.size(), 1u);
  // This refers into the recorded list and must not be used after the next clear().
  const Recorded& hidden = document_.hints[0];
  EXPECT_EQ(hidden.sender, &bar);
  EXPECT_EQ(hidden.code, MUpdateInfo::kMask);
  EXPECT_EQ(hidden.subCode, MUpdateInfo::kMaskDisplaySet);
  EXPECT_EQ(hidden.pointers[0], &segmentation);
  EXPECT_EQ(hidden.ints[1], 5);
  // The set was 0x21; taking out bit 5, which is 0x20, leaves 0x01.
  EXPECT_EQ(hidden.ints[2], 0x01);
  EXPECT_EQ(bar.GetModel().Rows()[2].picture, VisBar2DModel::kHiddenPicture);
  vx::ui::FlushEvents();
  vx::ui::testing::SavePicture(&bar, "vis2d_mask5_hidden");

  // Choosing mask 5 as the active mask shows it again.
  document_.hints.clear();
  // Setting the selection in code raises no notification, so the message a user's choice would
  // cause is sent by hand.
  bar.GetActiveMaskCombo().SetCurSel(2);
  bar.SendMessage(WM_COMMAND, MAKEWPARAM(C2DVisBar::kActiveMask, CBN_SELCHANGE),
                  LPARAM(bar.GetActiveMaskCombo().m_hWnd));
  ASSERT_EQ(document_.hints.size(), 1u);
  EXPECT_EQ(document_.hints[0].subCode, MUpdateInfo::kMaskActive);
  // Bit 5 comes back: 0x01 with 0x20 gives 0x21.
  EXPECT_EQ(document_.hints[0].ints[2], 0x21);
  EXPECT_EQ(segmentation.GetCurrent(), 5);
  EXPECT_EQ(bar.GetActiveMaskCombo().GetCurSel(), 2);

  // The shades combo.
  document_.hints.clear();
  // Item 2 is "Binary", and the hint carries that index in int 0.
  bar.GetShadesCombo().SetCurSel(2);
  bar.SendMessage(WM_COMMAND, MAKEWPARAM(C2DVisBar::kShades, CBN_SELCHANGE),
                  LPARAM(bar.GetShadesCombo().m_hWnd));
  ASSERT_EQ(document_.hints.size(), 1u);
  EXPECT_EQ(document_.hints[0].code, MUpdateInfo::kDisplayChoices2D);
  EXPECT_EQ(document_.hints[0].subCode, 1);
  EXPECT_EQ(document_.hints[0].ints[0], 2);

  // The thresholding tool disables the three combos; the selection tool enables them and the
  // modes go out again.
  MUpdateMouseThreshold threshold(nullptr, &document_);
  bar.OnHint(threshold);
  EXPECT_FALSE(bar.GetShadesCombo().IsWindowEnabled());
  EXPECT_FALSE(bar.GetMasksCombo().IsWindowEnabled());
  EXPECT_FALSE(bar.GetActiveMaskCombo().IsWindowEnabled());
  vx::ui::FlushEvents();
  vx::ui::testing::SavePicture(&bar, "vis2d_thresholding");
  // Cleared after the thresholding step, so the single hint expected below can only come from the
  // selection tool.
  document_.hints.clear();
  MUpdateMouse selection(nullptr, &document_);
  bar.OnHint(selection);
  EXPECT_TRUE(bar.GetShadesCombo().IsWindowEnabled());
  ASSERT_EQ(document_.hints.size(), 1u);
  EXPECT_EQ(document_.hints[0].subCode, 3);
  // The shades mode is still the 2 chosen above; the masks mode in int 1 was never touched and
  // stays 0.
  EXPECT_EQ(document_.hints[0].ints[0], 2);
  EXPECT_EQ(document_.hints[0].ints[1], 0);

  // Another document's closing leaves the bar; its own clears the list and hides the buttons.
  RecordingDocument other;
  MUpdateInfo closing(nullptr, &other);
  closing.SetCode(MUpdateInfo::kDocumentClosing);
  // This closing names a document the bar does not follow, so the three entries must stay.
  bar.OnHint(closing);
  EXPECT_EQ(bar.GetActiveMaskCombo().GetCount(), 3);
  // The same hint is pointed at the bar's own document and now goes out by Send, reaching the bar
  // through the main window's receivers.
  closing.SetSource(nullptr, &document_);
  closing.Send();
  EXPECT_EQ(bar.GetActiveMaskCombo().GetCount(), 0);
  for (int k = 0; k < 16; ++k) EXPECT_FALSE(bar.GetButton(k).IsWindowVisible()) << k;
  // The segmentation is a local of this test, so the model must not keep its address after the
  // closing.
  EXPECT_EQ(bar.GetModel().GetSegmentation(), nullptr);
  vx::ui::FlushEvents();
  vx::ui::testing::SavePicture(&bar, "vis2d_closed");
}

// Drags the same grip twice, first with no document known to the bar and then with one, to tell
// moving the window apart from sending it.
TEST_F(VisBarsTest, ADragInTheContrastControlSendsOneContrastHintPerMove) {
  C2DVisBar bar;
  ASSERT_TRUE(bar.Create(main_, WS_VISIBLE | CBRS_TOP));
  Dock(bar);
  MCtrlContrast* contrast = bar.GetContrast();
  ASSERT_NE(contrast, nullptr);
  const auto drag = [&] {
    const int y = 12;
    // The grip's place is read anew on each call, because an earlier drag has moved it.
    const int x = contrast->GetHighPosition() + 4;  // on the high grip
    contrast->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    for (int step = 1; step <= 3; ++step)
      contrast->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x - 10 * step, y));
    // The button is released where the last move ended, 30 pixels to the left, so the release adds
    // no further movement.
    contrast->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(x - 30, y));
  };
  drag();
  EXPECT_TRUE(document_.hints.empty()) << "no document known yet";
  // Without a document the window still moves and the edit follows; only the hint is held back.
  EXPECT_EQ(vx::ui::testing::ItemText(&bar, C2DVisBar::kHigh), std::to_string(contrast->GetHigh()));

  MUpdateInfo contrastHint(nullptr, &document_);
  contrastHint.SetCode(MUpdateInfo::kContrast);
  contrastHint.SetInt(0, 1);
  contrastHint.SetInt(1, 0);
  contrastHint.SetInt(2, 4095);
  // This tells the bar its document and puts the window back to 0 to 4095, so the second drag
  // starts from the full range.
  bar.OnHint(contrastHint);
  drag();
  // Three moves give three hints; pressing and releasing the button add none.
  ASSERT_EQ(document_.hints.size(), 3u);
  // Starting at 4095 makes the first hint prove a movement too, not just the later ones.
  int32_t previous = 4095;
  for (const Recorded& hint : document_.hints) {
    EXPECT_EQ(hint.code, MUpdateInfo::kContrast);
    EXPECT_EQ(hint.ints[0], 1);
    EXPECT_EQ(hint.ints[1], 0);
    EXPECT_LT(hint.ints[2], previous) << "the high bound moves down";
    previous = hint.ints[2];
  }
  // After the loop `previous` is the bound of the last hint, which the edit must show.
  EXPECT_EQ(vx::ui::testing::ItemText(&bar, C2DVisBar::kHigh), std::to_string(previous));
}

// The fixture project's object store: `count` surfaces, surface k coloured (40 + 10 k, 160,
// 220 − 10 k) with transparency level 0, the odd ones hidden.
MHandle<MCadModel> FixtureStore(int count) {
  MHandle<MCadModel> store;
  EXPECT_TRUE(store.Create());
  for (int k = 0; k < count; ++k) {
    MObjectRef surface("IVSrf");
    IVSrf* srf = IVSrf::From(surface);
    srf->surfaceColor = MColor(uint8_t(40 + 10 * k), 160, uint8_t(220 - 10 * k), 0);
    // Surface 0 counts as loaded, surface 1 does not, and so on in turn; the loaded state is what
    // the "V" button shows and switches.
    srf->SetMeshLoaded(k % 2 == 0);
    EXPECT_TRUE(store.GetPtr()->AddObject(surface));
  }
  return store;
}

// Takes one bar from an empty state through an opened project, a view with transparency, each kind
// of button and the closing. The surfaces belong to the fixture's store, so the effect of a press
// can be read from the surface as well as from the hint.
TEST_F(VisBarsTest, TheThreeDimensionalBarShowsTheSurfacesAndStepsTheirTransparency) {
  C3DVisBar bar;
  ASSERT_TRUE(bar.Create(main_, WS_VISIBLE | CBRS_TOP));
  Dock(bar);
  window_.receivers.push_back([&](MUpdateBase& hint) { bar.OnHint(hint); });
  EXPECT_EQ(vx::ui::testing::WindowText(&bar), "3D Visualization Properties");
  // Transparency has to wait for a view's settings, while depth shading is available from the
  // start.
  EXPECT_FALSE(bar.GetTransparencyBox().IsWindowEnabled());
  EXPECT_TRUE(bar.GetDepthShadingBox().IsWindowEnabled());

  MHandle<MCadModel> store = FixtureStore(3);
  MUpdateInfo opened(nullptr, &document_);
  opened.SetCode(MUpdateInfo::kProjectOpened);
  // Pointer 0 carries the object store from which the model fills its rows.
  opened.SetPointer(0, store.GetPtr());
  bar.OnHint(opened);
  for (int k = 0; k < 16; ++k) {
    EXPECT_EQ(bar.GetShowButton(k).IsWindowVisible(), k < 3) << k;
    EXPECT_FALSE(bar.GetTransparencyButton(k).IsWindowVisible()) << "transparency is off";
  }

  // A 3D view with transparency on: the check boxes are enabled, the "T" buttons of the three
  // filled rows shown, and only theirs.
  MUpdateInfo settings(nullptr, &document_);
  settings.SetCode(MUpdateInfo::kViewKind);
  settings.SetInt(0, 1);
  // Int 1 is the transparency flag; the same int comes back as 0 when the box is switched off
  // further down.
  settings.SetInt(1, 1);
  settings.SetInt(2, 0);
  bar.OnHint(settings);
  EXPECT_TRUE(bar.GetTransparencyBox().IsWindowEnabled());
  EXPECT_EQ(bar.GetTransparencyBox().GetCheck(), BST_CHECKED);
  for (int k = 0; k < 16; ++k)
    EXPECT_EQ(bar.GetTransparencyButton(k).IsWindowVisible(), k < 3) << k;
  vx::ui::FlushEvents();
  vx::ui::testing::SavePicture(&bar, "vis3d_surfaces");
  for (int k = 0; k < 3; ++k)
    EXPECT_GT(CountColour(Grab(&bar.GetShowButton(k)), RGB(40 + 10 * k, 160, 220 - 10 * k)), 10)
        << k;

  // "T" of row 0 four times: levels 31, 23, 15, 0 with pictures 4, 3, 2, 1, each drawn
  // differently.
  IVSrf* first = IVSrf::From(bar.GetModel().GetRowObject(0));
  ASSERT_NE(first, nullptr);
  struct Step {
    int level, picture;
  };
  // Equal pictures fall together in a set, so four entries at the end prove that all four drawings
  // differ.
  std::set<std::vector<uint8_t>> drawn;
  for (const Step& step : {Step{31, 4}, Step{23, 3}, Step{15, 2}, Step{0, 1}}) {
    SCOPED_TRACE(step.level);
    document_.hints.clear();
    Click(bar, C3DVisBar::kTransparencyIds[0]);
    // The level sits above the low three bits of `kind`: level 31 is a value from 248 to 255,
    // level 0 one from 0 to 7.
    EXPECT_EQ(first->surfaceColor.kind >> 3, step.level);
    EXPECT_EQ(bar.GetModel().GetRow(0).transparencyPicture, step.picture);
    ASSERT_EQ(document_.hints.size(), 1u);
    EXPECT_EQ(document_.hints[0].kind, Recorded::kSurface);
    EXPECT_EQ(document_.hints[0].requestKind, MUpdateSTLBased::kColour);
    EXPECT_EQ(document_.hints[0].object, first);
    // The new picture must be painted before the button is saved and its pixels are read.
    vx::ui::FlushEvents();
    vx::ui::testing::SavePicture(&bar.GetTransparencyButton(0),
                                 ("vis3d_t_picture" + std::to_string(step.picture)).c_str());
    drawn.insert(Pixels(Grab(&bar.GetTransparencyButton(0))));
  }
  EXPECT_EQ(drawn.size(), 4u) << "four different pictures";

  // "V" of row 0 (shown) asks to hide it.
  document_.hints.clear();
  Click(bar, C3DVisBar::kShowIds[0]);
  ASSERT_EQ(document_.hints.size(), 1u);
  EXPECT_EQ(document_.hints[0].requestKind, MUpdateSTLBased::kShowHide);
  // Surface 0 was loaded, so the press asks for the opposite, 0.
  EXPECT_EQ(document_.hints[0].load, 0);
  EXPECT_EQ(bar.GetModel().GetRow(0).showPicture, VisBar3DModel::kHiddenPicture);

  // The transparency box hides the "T" buttons and says so.
  document_.hints.clear();
  // Click does not change the box's mark, so it is cleared first to match what a real click would
  // leave.
  bar.GetTransparencyBox().SetCheck(BST_UNCHECKED);
  Click(bar, C3DVisBar::kTransparency);
  for (int k = 0; k < 16; ++k) EXPECT_FALSE(bar.GetTransparencyButton(k).IsWindowVisible());
  ASSERT_EQ(document_.hints.size(), 1u);
  EXPECT_EQ(document_.hints[0].code, MUpdateInfo::kViewKind);
  EXPECT_EQ(document_.hints[0].ints[1], 0);

  // Directions and the background colour.
  document_.hints.clear();
  for (size_t d = 0; d < C3DVisBar::kDirectionIds.size(); ++d) {
    EXPECT_TRUE(bar.GetDlgItem(C3DVisBar::kDirectionIds[d])->IsWindowEnabled());
    // The buttons are pressed in table order, so hint d must carry direction d + 1, from 1 to 6.
    Click(bar, C3DVisBar::kDirectionIds[d]);
  }
  ASSERT_EQ(document_.hints.size(), 6u);
  for (size_t d = 0; d < 6; ++d) {
    EXPECT_EQ(document_.hints[d].code, MUpdateInfo::kViewDirection);
    EXPECT_EQ(document_.hints[d].ints[0], int32_t(d) + 1);
  }
  document_.hints.clear();
  // The answer is queued before the click, because the click does not return until the modal
  // dialog has ended.
  script_.Then([](ModalRun& run) {
    EXPECT_EQ(run.kind, ModalRun::Kind::kColorDialog);
    // The dialog opens with the model's current background, which is still black here.
    EXPECT_EQ(run.colour, RGB(0, 0, 0));
    run.colour = RGB(30, 60, 90);
    run.Answer(IDOK);
  });
  Click(bar, C3DVisBar::kBackground);
  ASSERT_EQ(document_.hints.size(), 1u);
  // Checked with an assertion, since the next line reads through the pointer.
  ASSERT_NE(document_.hints[0].pointers[3], nullptr);
  EXPECT_EQ(static_cast<const MColor*>(document_.hints[0].pointers[3])->GetColorRef(),
            RGB(30, 60, 90));

  // The closing document empties the rows and releases the store.
  MUpdateInfo closing(nullptr, &document_);
  closing.SetCode(MUpdateInfo::kDocumentClosing);
  closing.Send();
  for (int k = 0; k < 16; ++k) EXPECT_FALSE(bar.GetShowButton(k).IsWindowVisible()) << k;
  // Only this test's own handle is left, so the model has given up both the store and its hold on
  // it.
  EXPECT_EQ(store.GetRefCount(), 1);
  vx::ui::FlushEvents();
  vx::ui::testing::SavePicture(&bar, "vis3d_closed");
}

// The pointer's real clicks (XTest): a "T" button steps its surface, a "V" button of a mask
// hides it, and a drag of the contrast control's high grip sends the window to the document.
TEST_F(VisBarsTest, RealClicksAndDragsReachTheBars) {
  POINT pointer;
  // The simulated input moves the real pointer; its place is kept here and restored at the end.
  GetCursorPos(&pointer);
  C2DVisBar bar2d;
  C3DVisBar bar3d;
  ASSERT_TRUE(bar2d.Create(main_, WS_VISIBLE | CBRS_TOP));
  ASSERT_TRUE(bar3d.Create(main_, WS_VISIBLE | CBRS_BOTTOM));
  Dock(bar2d);
  Dock(bar3d);
  // Both bars see every hint, as in the main frame, so each must ignore what concerns the other.
  window_.receivers.push_back([&](MUpdateBase& hint) {
    bar2d.OnHint(hint);
    bar3d.OnHint(hint);
  });
  MSegmentation segmentation;
  FixtureMasks(segmentation);
  MHandle<MCadModel> store = FixtureStore(2);
  MUpdateInfo opened(nullptr, &document_);
  opened.SetCode(MUpdateInfo::kProjectOpened);
  opened.SetPointer(0, store.GetPtr());
  // These hints go through the document and are recorded, which is why the list is cleared before
  // the first click.
  opened.Send();
  MUpdateInfo settings(nullptr, &document_);
  settings.SetCode(MUpdateInfo::kViewKind);
  settings.SetInt(0, 1);
  settings.SetInt(1, 1);
  settings.Send();
  MUpdateInfo contrast(nullptr, &document_);
  contrast.SetCode(MUpdateInfo::kContrast);
  contrast.SetInt(0, 1);
  contrast.SetInt(1, 0);
  contrast.SetInt(2, 4095);
  contrast.Send();
  // 0x29 is bits 0, 3 and 5, so all three masks start out shown.
  SendMasks(bar2d, &document_, segmentation, 0x29);
  vx::ui::FlushEvents();
  vx::ui::testing::SavePicture(main_, "vis_bars_docked");

  wxUIActionSimulator input;
  // Real input arrives some time after it is made, so five rounds of handling events and waiting
  // 10 ms give it about 50 ms.
  const auto settle = [] {
    for (int k = 0; k < 5; ++k) {
      vx::ui::FlushEvents();
      wxMilliSleep(10);
    }
  };
  const auto click = [&](CWnd& button) {
    RECT rect;
    // The rectangle is in screen coordinates, as the simulator expects; the click goes to its
    // centre.
    button.GetWindowRect(&rect);
    input.MouseMove((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
    settle();
    input.MouseClick();
    settle();
  };
  IVSrf* first = IVSrf::From(bar3d.GetModel().GetRowObject(0));
  ASSERT_NE(first, nullptr);
  document_.hints.clear();
  click(bar3d.GetTransparencyButton(0));
  // An assertion, because the checks that follow read the first hint.
  ASSERT_TRUE(vx::ui::testing::FlushUntil([&] { return !document_.hints.empty(); }));
  EXPECT_EQ(first->surfaceColor.kind >> 3, 31);
  EXPECT_EQ(document_.hints[0].requestKind, MUpdateSTLBased::kColour);

  document_.hints.clear();
  click(bar2d.GetButton(2));
  ASSERT_TRUE(vx::ui::testing::FlushUntil([&] { return !document_.hints.empty(); }));
  EXPECT_EQ(document_.hints[0].ints[1], 5);
  // Taking bit 5 out of 0x29 leaves 0x09, masks 0 and 3.
  EXPECT_EQ(document_.hints[0].ints[2], 0x09) << "mask 5 hidden";

  MCtrlContrast* control = bar2d.GetContrast();
  RECT rect;
  control->GetWindowRect(&rect);
  const int y = (rect.top + rect.bottom) / 2;
  // The grip position counts from the control's left edge, so the edge is added to reach screen
  // coordinates; 4 more pixels land on the grip.
  const int x = rect.left + control->GetHighPosition() + 4;
  document_.hints.clear();
  input.MouseMove(x, y);
  settle();
  input.MouseDown();
  settle();
  // Four moves of 15 pixels take the grip 60 pixels to the left, with events handled after each so
  // that they are not merged into one.
  for (int step = 1; step <= 4; ++step) {
    input.MouseMove(x - 15 * step, y);
    settle();
  }
  input.MouseUp();
  settle();
  // At least four, not exactly four, since real pointer input may bring further move events.
  ASSERT_TRUE(vx::ui::testing::FlushUntil([&] { return document_.hints.size() >= 4; }));
  for (const Recorded& hint : document_.hints) {
    EXPECT_EQ(hint.code, MUpdateInfo::kContrast);
    EXPECT_EQ(hint.ints[0], 1);
  }
  EXPECT_LT(document_.hints.back().ints[2], 4095);
  // The edit has to agree with the last hint sent, whatever the exact bound turned out to be.
  EXPECT_EQ(vx::ui::testing::ItemText(&bar2d, C2DVisBar::kHigh),
            std::to_string(document_.hints.back().ints[2]));
  SetCursorPos(pointer.x, pointer.y);
  vx::ui::FlushEvents();
}

}  // namespace
