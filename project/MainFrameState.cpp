/*
 * Turns update hints and toggle commands into lists of window changes, without touching a window
 * itself. OnHint updates the three current-bar pointers through Switch and collects the result in
 * a Changes value that the caller carries out. The pointers are shared state: the enabling of the
 * toggle commands and the target of Toggle both depend on what the last hints left in them.
 */
#include "project/MainFrameState.h"

#include "objects/MUpdateInfo.h"
#include "objects/MUpdateMouse.h"

namespace {

// Sub-codes of the hints the frame reads.
constexpr int32_t kProfileHidden = 2;
constexpr int32_t kGantryTiltStarts = 0;
constexpr int32_t kGantryTiltEnds = 2;

}  // namespace

void MainFrameState::Switch(Bar& current, Bar next, Changes& changes) {
  if (next == current) return;
  // The old bar is hidden before the new one is shown, so going from kThresholding to kDrawing
  // records {kThresholding, false}, then {kDrawing, true}. Starting from kNone records just the
  // show.
  if (current != Bar::kNone) changes.bars.push_back({current, false});
  current = next;
  if (current != Bar::kNone) changes.bars.push_back({current, true});
}

MainFrameState::Bar MainFrameState::ToolBarOfMode(uint32_t mode) {
  switch (mode) {
    case 2: return Bar::kThresholding;
    case 3: return Bar::kRegionGrowing;
    case 4: return Bar::kCavityFill;
    case 5: return Bar::kDrawing;
    case 19: return Bar::kPolylineSelector;
    default: return Bar::kNone;
  }
}

MainFrameState::Changes MainFrameState::OnHint(MUpdateBase& hint) {
  Changes changes;
  if (auto* info = static_cast<MUpdateInfo*>(hint.Cast(&MUpdateInfo::classMUpdateInfo))) {
    switch (info->GetCode()) {
      case MUpdateInfo::kDocumentClosing:
        changes.profile = Visibility::kHide;
        changes.gantryTilt = Visibility::kHide;
        gantryTiltRunning_ = false;
        Switch(toolBar_, Bar::kNone, changes);
        Switch(visualisationBar_, Bar::kNone, changes);
        Switch(panel_, Bar::kNone, changes);
        break;
      case MUpdateInfo::kImageProfile:
        // Sub-code 2 leaves the dialog at kKeep rather than hiding it; closing the document is
        // what hides it here.
        if (info->GetSubCode() != kProfileHidden) changes.profile = Visibility::kShow;
        break;
      case MUpdateInfo::kGantryTilt:
        if (info->GetSubCode() == kGantryTiltStarts) {
          gantryTiltRunning_ = true;
          changes.gantryTilt = Visibility::kShow;
        } else if (info->GetSubCode() == kGantryTiltEnds) {
          gantryTiltRunning_ = false;
          changes.gantryTilt = Visibility::kHide;
        }
        break;
      case MUpdateInfo::kViewKind:
        Switch(panel_, Bar::kProjectManagement, changes);
        Switch(visualisationBar_,
               info->GetInt(0) != 0 ? Bar::kVisualisation3D : Bar::kVisualisation2D, changes);
        break;
      default:
        break;
    }
  } else if (auto* mouse =
                 static_cast<MUpdateMouse*>(hint.Cast(&MUpdateMouse::classMUpdateMouse))) {
    // A temporary mode change keeps the current tool bar, while a lasting change to a mode without
    // a bar, such as 7, hides it.
    if (mouse->temporaryFlag == 0) Switch(toolBar_, ToolBarOfMode(mouse->modeId), changes);
    changes.focusActiveView = true;
  }
  return changes;
}

// The gantry tilt block is not consulted here; it has to be asked separately through
// BlocksCommands.
MainFrameState::Enabling MainFrameState::CommandEnabling(uint32_t id, bool activeProject) const {
  switch (id) {
    case kMaskManagement:
    case kFileNew:
    case kFilePrint:
    case kFilePrintPreview:
    case kFilePrintSetup:
      return Enabling::kDisabled;
    case kToolProperties:
    case kVisualisationProperties:
    case kProjectManagementToggle:
      return ToggleTarget(id) != Bar::kNone ? Enabling::kEnabled : Enabling::kDisabled;
    case kProjectInfo:
    case kOrganizeImages:
      return activeProject ? Enabling::kEnabled : Enabling::kDisabled;
    case kImport:
    case kConversionWizard:
    case kSupportWizard:
    case kPreferences:
    case kAdvancedScsi:
    case kNewWindow3Way:
    case kNewWindow4Way:
    case kTutorial:
      return Enabling::kEnabled;
    default:
      return Enabling::kNotFrames;
  }
}

MainFrameState::Bar MainFrameState::ToggleTarget(uint32_t id) const {
  switch (id) {
    case kToolProperties: return toolBar_;
    case kVisualisationProperties: return visualisationBar_;
    case kProjectManagementToggle: return panel_;
    default: return Bar::kNone;
  }
}

// The pointer stays set when its bar is hidden, so the same command can show the bar again. A
// later hint that names this same bar records no change, because Switch returns early.
MainFrameState::Changes MainFrameState::Toggle(uint32_t id, bool visible) const {
  Changes changes;
  const Bar bar = ToggleTarget(id);
  if (bar != Bar::kNone) changes.bars.push_back({bar, !visible});
  return changes;
}
