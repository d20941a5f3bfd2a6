#pragma once
// MMouseModeMeasure (id 18): the distance between two surface points in millimetres. A press
// over a drawn object starts a measurement at the scene point under the cursor (the device point
// with its depth through the inverse of the scene-to-device transform, times the scene axis's
// scale); the drag draws the line from the start by inversion and shows the length ("%6.2f mm",
// "XXX" while the cursor is over the background) in a tip at the line's middle. The release ends
// the measurement; line and tip stay until the next measurement or the view's next paint
// (CloseTip). A press over the background starts nothing.
//
// The tip is a window: the view gives the mode a Tip that shows it (none: no tip is shown). The
// last cursor and depth of the drag are shared by the measure modes of all views. A lost capture
// ends the measurement as a release does.
#include <cstdint>
#include <memory>
#include <string>

#include "app/MMouseMode.h"

class MMouseModeMeasure : public MMouseMode {
 public:
  static constexpr uintptr_t kCursor = 10006;

  // The tip window of the measurement.
  class Tip {
   public:
    virtual ~Tip() = default;
    virtual bool Exists() const = 0;
    // Creates the hidden tip (destroying one that exists).
    virtual void Create() = 0;
    virtual void Destroy() = 0;
    virtual void Show(bool show) = 0;
    // Shows `text` at the client point of the view.
    virtual void ShowAt(int32_t x, int32_t y, const char* text) = 0;
  };

  MMouseModeMeasure(uint32_t id, uint8_t objectsFirst, uint32_t extra, std::unique_ptr<Tip> tip);
  ~MMouseModeMeasure() override;

  // The text of a length in millimetres: "%6.2f mm" ("  5.00 mm" for 5).
  static std::string FormatLength(float length);
  // The scene point in millimetres of a device point with its depth.
  static void DeviceToMillimetres(IVEngine& engine, int32_t x, int32_t y, float depth,
                                  float point[3]);

  // Destroys the tip when it exists and no measurement runs → true when it did.
  bool CloseTip();
  bool IsMeasuring() const { return measuring_ != 0; }
  // The points of the current or last measurement (millimetres; the end point is −3.4028235e38
  // three times while none is known).
  const float* GetStart() const { return start_; }
  const float* GetEnd() const { return end_; }
  // The tip the view gave; null for none.
  const Tip* GetTip() const { return tip_.get(); }

  bool AppendPopupMenu(CMenu& menu) override;
  bool SetCursor(IVEngine& engine, int32_t x, int32_t y, float depth) override;
  bool LButtonDown(IVEngine& engine, uint32_t flags, int32_t x, int32_t y, float depth) override;
  void LButtonUp(IVEngine& engine, uint32_t flags, int32_t x, int32_t y, float depth) override;
  void LButtonDrag(IVEngine& engine, uint32_t flags, int32_t x, int32_t y, float depth) override;
  void CancelDrag() override;

 private:
  uint8_t measuring_ = 0;
  float start_[3] = {};
  float end_[3] = {};
  uint8_t lineDrawn_ = 0;
  int16_t startPixel_[2] = {};
  int16_t endPixel_[2] = {};
  std::unique_ptr<Tip> tip_;
};
