#pragma once
// What the segmentation tools of the image slice (IVImageSeg3D's mouse slots,
// IVImageSeg3DTools.cpp) need from outside the core: moving the mouse cursor and the view
// window belong to the window layer, the 16-bit grey values of a slice to whoever holds the
// image files. Each is a hook installed once at start-up (SetSliceToolHooks); without a hook
// the tools go on without it: the mouse cursor stays where it is, a marker click opens no menu,
// and the local threshold compares the grey values the 8-bit volume can give back (the grey
// table's 12-bit value of each display byte). The cursor shape of each part goes through
// object_cursor (ObjectCursor.h).
//
// The mouse arguments are those of IVObjectMouse: device coordinates of the engine's target
// with the depth of that pixel, mapped into volume coordinates by the engine's object transform
// (which the mode manager sets for the image slice before it routes an event).
#include <cstdint>

#include "foundation/MNdArray.h"

class CWnd;
class MUpdateInfo;
class IVEngine;
class IVImageSeg3D;
class IVParImageSeg3D;

// The mode ids of the tools (the view's mode table) that the hit test answers to.
inline constexpr uint32_t kSliceModeSelection = 0;
inline constexpr uint32_t kSliceModeRegionGrowing = 3;
inline constexpr uint32_t kSliceModeCavityFill = 4;
inline constexpr uint32_t kSliceModeEdit = 5;
inline constexpr uint32_t kSliceModeProfile = 6;
inline constexpr uint32_t kSliceModeReslice = 8;

// The Ctrl bit of the key flags of a mouse message.
inline constexpr uint32_t kSliceKeyControl = 0x0008;

// The cursors of the parts (object_cursor ids): the program's by resource id, besides the
// system's object_cursor::kSizeAll (section lines) and kUpArrow (reslice); 0 hides the cursor
// (the brush outline stands in for it).
inline constexpr uintptr_t kSliceCursorHidden = 0;
inline constexpr uintptr_t kSliceCursorGrowSeed = 1204;
inline constexpr uintptr_t kSliceCursorProfile = 1205;
inline constexpr uintptr_t kSliceCursorMarker = 10004;
inline constexpr uintptr_t kSliceCursorCavitySeed = 10005;

// The commands of the orientation menu: Left, Right, Anterior, Posterior, Top, Bottom.
inline constexpr uint32_t kSliceCommandFirstLetter = 32907;
inline constexpr uint32_t kSliceCommandLastLetter = 32912;

struct SliceToolHooks {
  // Puts the mouse cursor on the device point (x, y) of the engine's view.
  void (*moveCursor)(IVEngine& engine, int32_t x, int32_t y) = nullptr;
  // The window of the engine's view, where a marker opens its menu; null when unknown.
  CWnd* (*viewWindow)(IVEngine& engine) = nullptr;
  // Fills `grey` with the 16-bit grey values of the record's slice, one per edit-raster pixel
  // (width × height of IVImageSeg3D::GetSliceSize, dimension 0 the columns) → false when they
  // cannot be had.
  bool (*greySlice16)(IVImageSeg3D& slice, IVParImageSeg3D& record,
                      MNdArray<uint16_t>& grey) = nullptr;
};

// Replaces every hook (null members: none).
void SetSliceToolHooks(const SliceToolHooks& hooks);
const SliceToolHooks& GetSliceToolHooks();

// What a view does with a code 11 hint (the Drawing bar's brush and edit settings, or a
// slice's own clamped brush) for a record of the image slice: with sub-code bit 0 the brush
// takes slot 0's shape (1 circle, 0 square; another value keeps the shape), slot 3's same-size
// flag and slots 1 and 2's width and height, and is rebuilt for the row length of the record's
// edit raster (its own row length while the raster is empty) with the slice's pixel aspect;
// with bit 1 the edit operation becomes slot 4 (0 draw, 1 erase, 2 threshold; another value
// keeps it) and the threshold pair slot 5 (0 to 2; another value keeps it). → false, nothing
// changed, for a hint of another code.
bool ApplyEditSettings(IVImageSeg3D& slice, IVParImageSeg3D& record, const MUpdateInfo& hint);
