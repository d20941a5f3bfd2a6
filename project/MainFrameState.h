#pragma once
// MainFrameState: the main frame's rules without its windows: which of its bars and dialogs the
// update hints show and hide, the order in which the frame hands hints and commands on, the
// block of every command while a gantry tilt correction runs, and which of the frame's own
// commands are enabled.
//
// Three pointers name the bars in front: the current tool bar (one of the four segmentation bars
// or the polyline selector), the current visualisation bar (2D or 3D) and the current panel
// (the project management bar); all kNone at construction. A switch to another bar hides the
// current one (when set), takes the new one and shows it (when set); a switch to the same bar
// changes nothing.
//
// Hints (OnHint): an MUpdateInfo with code
//   8 (the document is closing): both dialogs hidden, the block ends, every current bar hidden
//     and all three pointers kNone;
//   14 (grey-value profile): the profile dialog shown unless the sub-code is 2;
//   22 (gantry tilt): sub-code 0 shows the gantry tilt dialog and starts the block, sub-code 2
//     hides it and ends the block, other sub-codes nothing;
//   27 (view kind): the panel becomes the project management bar, the visualisation bar the 3D
//     one when integer slot 0 is non-zero, else the 2D one;
// other codes nothing. An MUpdateMouse (a tool change) that is not temporary makes the tool
// bar the one of its mode (2 thresholding, 3 region growing, 4 cavity fill, 5 edit → drawing,
// 19 polyline growing → polyline selector, every other mode none); every MUpdateMouse, temporary
// or not, then sends the keyboard focus to the active view. Other classes change nothing.
#include <array>
#include <cstdint>
#include <vector>

class MUpdateBase;

class MainFrameState {
 public:
  // The frame's bars, as the pointers name them.
  enum class Bar : uint8_t {
    kNone,
    kThresholding,
    kRegionGrowing,
    kCavityFill,
    kDrawing,
    kPolylineSelector,
    kVisualisation2D,
    kVisualisation3D,
    kProjectManagement,
  };
  // The frame's modeless dialogs that hints show and hide.
  enum class Dialog : uint8_t { kProfile, kGantryTilt };

  // Who receives every hint after the frame's own reaction, in order (the active child frame
  // comes last, when there is one and it is not the main frame).
  struct HintReceiver {
    bool isBar;
    Bar bar;        // when isBar
    Dialog dialog;  // otherwise
  };
  static constexpr std::array<HintReceiver, 10> kHintOrder = {{
      {true, Bar::kThresholding, Dialog::kProfile},
      {true, Bar::kRegionGrowing, Dialog::kProfile},
      {true, Bar::kCavityFill, Dialog::kProfile},
      {true, Bar::kPolylineSelector, Dialog::kProfile},
      {true, Bar::kVisualisation2D, Dialog::kProfile},
      {true, Bar::kVisualisation3D, Dialog::kProfile},
      {true, Bar::kDrawing, Dialog::kProfile},
      {true, Bar::kProjectManagement, Dialog::kProfile},
      {false, Bar::kNone, Dialog::kProfile},
      {false, Bar::kNone, Dialog::kGantryTilt},
  }};
  // The bars that are offered a command before the frame's own route, in order, each only while
  // its window exists and is visible; the first that handles it ends the route.
  static constexpr std::array<Bar, 6> kCommandOrder = {
      Bar::kThresholding, Bar::kRegionGrowing,    Bar::kCavityFill,
      Bar::kDrawing,      Bar::kPolylineSelector, Bar::kProjectManagement};

  // The commands of the frame's own message map.
  enum Command : uint32_t {
    kMaskManagement = 32778,
    kOrganizeImages = 32824,
    kImport = 32827,
    kNewWindow4Way = 32830,
    kNewWindow3Way = 32840,
    kConversionWizard = 32848,
    kSupportWizard = 32891,
    kVisualisationProperties = 32933,
    kPreferences = 32965,
    kAdvancedScsi = 33032,
    kProjectManagementToggle = 33045,
    kProjectInfo = 33053,
    kTutorial = 33128,
    kToolProperties = 33130,
    kFileNew = 57600,
    kFilePrintSetup = 57606,
    kFilePrint = 57607,
    kFilePrintPreview = 57609,
  };
  // Whether a command is one of the frame's and may run now.
  enum class Enabling : uint8_t { kNotFrames, kEnabled, kDisabled };

  // What a hint or a toggle asks of the windows, to be done in this order: the bars shown or
  // hidden one after the other, then the dialogs, then the focus.
  enum class Visibility : uint8_t { kKeep, kShow, kHide };
  struct Changes {
    struct BarChange {
      Bar bar;
      bool show;
      bool operator==(const BarChange&) const = default;
    };
    std::vector<BarChange> bars;
    Visibility profile = Visibility::kKeep;
    Visibility gantryTilt = Visibility::kKeep;
    bool focusActiveView = false;
  };

  MainFrameState() = default;

  // The hint rules above.
  Changes OnHint(MUpdateBase& hint);

  // A frame command's enabling: the print commands, File/New and 32778 always disabled; the
  // bar toggles enabled while their pointer is set; Project/Info and Organize Images enabled
  // while a project window is active; the frame's other commands always enabled; kNotFrames
  // for a command that is not the frame's.
  Enabling CommandEnabling(uint32_t id, bool activeProject) const;
  // The bar a toggle command shows or hides (kNone when its pointer is unset or `id` is no
  // toggle).
  Bar ToggleTarget(uint32_t id) const;
  // The toggle: its bar shown when `visible` is false, hidden when true (no change without a
  // bar).
  Changes Toggle(uint32_t id, bool visible) const;

  // True while the gantry tilt correction dialog is shown: the frame's commands beep and do
  // nothing.
  bool BlocksCommands() const { return gantryTiltRunning_; }

  Bar CurrentToolBar() const { return toolBar_; }
  Bar CurrentVisualisationBar() const { return visualisationBar_; }
  Bar CurrentPanel() const { return panel_; }

  // The tool bar of a tool mode number (kNone for the modes without one).
  static Bar ToolBarOfMode(uint32_t mode);

 private:
  static void Switch(Bar& current, Bar next, Changes& changes);

  bool gantryTiltRunning_ = false;
  Bar toolBar_ = Bar::kNone;
  Bar visualisationBar_ = Bar::kNone;
  Bar panel_ = Bar::kNone;
};
