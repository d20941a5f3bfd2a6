#pragma once
// EnablingConditions: the one table of the named conditions under which the program's commands
// are enabled, as predicates over a small EnablingState that the document and the main frame
// fill. Every update-UI handler asks this table (Enable(EnablingConditions::Holds(...))) instead
// of testing the document or the views itself, so each rule is written once and tested without
// a window. A new rule is a new row: its id, its name and its predicate.
//
// The conditions the Parts give:
// - "project open": a document holds a project.
// - "mask thresholded": the project's current mask holds a thresholded segmentation.
// - "2D view active" / "3D view active": the active view shows 2D slices / the 3D scene (both
//   false without an active view).
// - "images loaded": the image data is in memory, so drawing and polyline tools can run; the
//   images count as unloaded when a 3D view exists and the images-unloaded flag is set.
// - "gantry tilt correctable": the volume's tilt angle is not 0.0 and not (the unload setting
//   is on and a 3D view exists).
// - "never": the commands the main frame keeps disabled (printing).
#include <cstdint>

// What the enabling conditions read. The document fills the project part, the main frame the
// view part; a default state is "nothing open".
struct EnablingState {
  bool projectOpen = false;
  bool maskThresholded = false;  // the current mask's segmentation is thresholded
  bool viewActive = false;       // some view of the document is active
  bool view3D = false;           // the active view is 3D
  int32_t view3DCount = 0;       // the 3D views open
  bool unloadImagesSetting = false;
  bool imagesUnloaded = false;  // the images-unloaded flag
  float tiltAngle = 0.0f;       // the image volume's gantry tilt, degrees
};

class EnablingConditions {
 public:
  enum Id : uint8_t {
    kProjectOpen,
    kMaskThresholded,
    k2DViewActive,
    k3DViewActive,
    kImagesLoaded,
    kTiltCorrectable,
    kNever,
    kCount,
  };
  // One row of the table: the id, the name (as the list above gives it) and the predicate.
  struct Condition {
    Id id;
    const char* name;
    bool (*holds)(const EnablingState& state);
  };

  // Whether condition `id` holds in `state`; false for an id outside the table.
  static bool Holds(Id id, const EnablingState& state);
  // Whether every condition of the list holds (true for an empty list).
  static bool HoldsAll(const Id* ids, int32_t count, const EnablingState& state);
  // The row of `id`; null outside the table.
  static const Condition* Find(Id id);
  // The row named `name` (exact match); null when there is none.
  static const Condition* FindByName(const char* name);
  // The rows in id order, kCount of them.
  static const Condition* Table();
};
