#pragma once
// The interaction modes of the image views without the windows: the table of the 28 mode rows
// (id, objects-first flag, extra bits; there is no mode 15), the two mode sets a view registers
// (2D and 3D, in registration order, with their start modes), the view's command ids, and the
// zoom arithmetic of the view window.
#include <cstdint>

namespace view_modes {

// Mode ids.
enum ModeId : uint32_t {
  kSelection = 0,
  kZoom = 1,
  kThresholding = 2,
  kRegionGrowing = 3,
  kCavityFill = 4,
  kEdit = 5,
  kProfile = 6,
  kImplantCylinder = 7,
  kResliceOld = 8,
  kDentalPolyline = 9,
  kFreeReslice = 10,
  kResliceOnPolyline = 11,
  kMoveOnce = 12,
  kMove = 13,
  kLabel = 14,
  kUnused16 = 16,
  kRotate = 17,
  kMeasure = 18,
  kPolylineGrowing = 19,
  kPoint = 20,
  kLine = 21,
  kCircle = 22,
  kSphere = 23,
  kPlane = 24,
  kCylinder = 25,
  kCone = 26,
  kNurbsCurve = 27,
  kFitSurface = 28,
  kObjectRotate = 29,
  kObjectMove = 30,
};

// One row of the mode table.
struct ModeRow {
  uint32_t id;
  uint8_t objectsFirst;
  uint8_t extra;  // 7: a one-shot mode
};

// The rows in the order the view holds its mode objects.
inline constexpr ModeRow kModeRows[] = {
    {0, 1, 0},  {1, 0, 7},  {12, 0, 7}, {13, 0, 0}, {2, 1, 0},  {3, 1, 0},  {4, 1, 0},
    {5, 1, 0},  {16, 1, 0}, {6, 1, 7},  {8, 1, 0},  {7, 0, 0},  {20, 0, 0}, {21, 0, 0},
    {24, 0, 0}, {22, 0, 0}, {23, 0, 0}, {26, 0, 0}, {25, 0, 0}, {27, 0, 0}, {9, 0, 0},
    {11, 1, 7}, {10, 0, 0}, {14, 0, 7}, {17, 0, 0}, {18, 0, 0}, {19, 1, 0}, {28, 0, 0},
    {29, 0, 0}, {30, 0, 0},
};
inline constexpr uint32_t kModeRowCount = sizeof kModeRows / sizeof kModeRows[0];

// The sets, in registration order.
inline constexpr uint32_t kSet2D[] = {0,  1,  2,  3,  4,  5,  16, 6,  8,  12, 13, 7,  20, 21,
                                      24, 22, 23, 26, 25, 27, 9,  11, 10, 14, 18, 19, 29, 30};
inline constexpr uint32_t kSet3D[] = {0, 1, 12, 13, 17, 18, 28, 29, 30};
inline constexpr uint32_t kStart2D = kSelection;
inline constexpr uint32_t kStart3D = kRotate;

// The row of a mode id; null for an id outside the table (15, above 30).
const ModeRow* FindMode(uint32_t id);

// Command ids of the view.
enum Command : uint32_t {
  kCmdRegionGrowing = 32785,
  kCmdEdit = 32786,
  kCmdSelection = 32791,
  kCmdThresholding = 32812,
  kCmdIndicatorOrientation = 32819,
  kCmdIndicatorTable = 32820,
  kCmdZoom = 32883,
  kCmdZoomIn = 32884,
  kCmdZoomOut = 32885,
  kCmdUnzoom = 32886,
  kCmdMoveOnce = 32887,
  kCmdRotate = 32888,
  kCmdPreviousSlice = 32889,
  kCmdNextSlice = 32890,
  kCmdProfile = 32892,
  kCmdImplantCylinder = 32895,
  kCmdResliceOld = 32896,
  kCmdToolAction = 32899,
  kCmdMove = 32900,
  kCmdLabel = 32904,
  kCmdOrientationLeft = 32907,
  kCmdOrientationRight = 32908,
  kCmdOrientationAnterior = 32909,
  kCmdOrientationPosterior = 32910,
  kCmdOrientationTop = 32911,
  kCmdOrientationBottom = 32912,
  kCmdGantryTilt = 32916,
  kCmdView3D = 32917,
  kCmdTransparent = 32923,
  kCmdIndicatorSlice = 32925,
  kCmdCavityFill = 32928,
  kCmdMeasure = 32935,
  kCmdEditErase = 32995,
  kCmdEditThreshold = 32996,
  kCmdPolylineGrowing = 33024,
  kCmdFitCircleOnPolylines = 33030,
  kCmdResliceOnPolyline = 33044,
  kCmdSemiAutomaticPlanning = 33049,
  kCmdLine = 33056,
  kCmdCircle = 33057,
  kCmdSphere = 33058,
  kCmdPlane = 33059,
  kCmdCylinder = 33060,
  kCmdCone = 33061,
  kCmdNurbsCurve = 33062,
  kCmdPoint = 33069,
  kCmdFitSphere = 33080,
  kCmdFitPlane = 33081,
  kCmdFitCylinder = 33082,
  kCmdUpdatePolylines = 33105,
  kCmdCalculatePolylines = 33106,
  kCmdTenSlicesDown = 33115,
  kCmdTenSlicesUp = 33116,
  kCmdDentalPolyline = 33127,
  kCmdFreeReslice = 33131,
};

// How a mode command switches its mode.
enum class Toggle : uint8_t {
  kToSelection,  // active again: Selection
  kToPrevious,   // active again: the previous mode
  kActivate,     // always activate
};

// One mode command: its id, mode and toggle pattern.
struct ModeCommand {
  uint32_t command;
  uint32_t mode;
  Toggle toggle;
};
inline constexpr ModeCommand kModeCommands[] = {
    {kCmdThresholding, kThresholding, Toggle::kToSelection},
    {kCmdRegionGrowing, kRegionGrowing, Toggle::kToSelection},
    {kCmdCavityFill, kCavityFill, Toggle::kToSelection},
    {kCmdEdit, kEdit, Toggle::kToSelection},
    {kCmdEditErase, kEdit, Toggle::kToSelection},
    {kCmdEditThreshold, kEdit, Toggle::kToSelection},
    {kCmdProfile, kProfile, Toggle::kToPrevious},
    {kCmdMeasure, kMeasure, Toggle::kToPrevious},
    {kCmdZoom, kZoom, Toggle::kToPrevious},
    {kCmdMoveOnce, kMoveOnce, Toggle::kToPrevious},
    {kCmdMove, kMove, Toggle::kToPrevious},
    {kCmdRotate, kRotate, Toggle::kToPrevious},
    {kCmdImplantCylinder, kImplantCylinder, Toggle::kActivate},
    {kCmdResliceOld, kResliceOld, Toggle::kActivate},
    {kCmdDentalPolyline, kDentalPolyline, Toggle::kActivate},
    {kCmdResliceOnPolyline, kResliceOnPolyline, Toggle::kActivate},
    {kCmdFreeReslice, kFreeReslice, Toggle::kActivate},
    {kCmdPolylineGrowing, kPolylineGrowing, Toggle::kToPrevious},
    {kCmdPoint, kPoint, Toggle::kToPrevious},
    {kCmdLine, kLine, Toggle::kToPrevious},
    {kCmdCircle, kCircle, Toggle::kToPrevious},
    {kCmdSphere, kSphere, Toggle::kToPrevious},
    {kCmdPlane, kPlane, Toggle::kToPrevious},
    {kCmdCylinder, kCylinder, Toggle::kToPrevious},
    {kCmdCone, kCone, Toggle::kToPrevious},
    {kCmdNurbsCurve, kNurbsCurve, Toggle::kToPrevious},
    {kCmdFitPlane, kFitSurface, Toggle::kToPrevious},
    {kCmdFitCylinder, kFitSurface, Toggle::kToPrevious},
    {kCmdFitSphere, kFitSurface, Toggle::kToPrevious},
};

// The mode command of a command id; null when it is not one.
const ModeCommand* FindModeCommand(uint32_t command);

// The view's accelerators: Ctrl with a key gives a command.
struct Accelerator {
  uint32_t virtualKey;
  uint32_t command;
};
inline constexpr Accelerator kAccelerators[] = {
    {0x26, kCmdNextSlice},      // Ctrl+Up
    {0x28, kCmdPreviousSlice},  // Ctrl+Down
    {0x21, kCmdTenSlicesUp},    // Ctrl+PageUp
    {0x22, kCmdTenSlicesDown},  // Ctrl+PageDown
    {0x20, kCmdToolAction},     // Ctrl+Space
    {'D', kCmdEdit},
    {'E', kCmdEditErase},
    {'T', kCmdEditThreshold},
};
// The command of Ctrl with the key; 0 for none.
uint32_t AcceleratorCommand(uint32_t virtualKey);

// The view window scaled about its centre: extent e = upper − lower becomes factor · 2 ·
// 0.5 · (e + 1) in x and y independently (0.75 zooms in by 25 %, 1.25 out), the centre kept.
void ScaleWindow(float& x0, float& y0, float& x1, float& y1, float factor);
// The window clipped to a slice of width × height pixels: lower edges below 0 become 0, upper
// edges at or beyond the size become size − 1.
void ClipWindow(float& x0, float& y0, float& x1, float& y1, int32_t width, int32_t height);

}  // namespace view_modes
