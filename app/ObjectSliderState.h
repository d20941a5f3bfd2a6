#pragma once
// ObjectSliderState: the rules of the object slider bar of a project window, without its window.
//
// The bar relays one value inside a range, both announced by update hint 17 (kSlicePosition):
// its sub-code is a set of flags (1: integer slots 0 and 1 hold the range's first and end value;
// 2: slot 2 holds the value, sent while the slider is dragged; 4: slot 2 holds the value, sent
// when the drag ends). The slider shows the largest value at its top: a vertical slider counts
// its positions downwards, so position = end − value − 1.
//
// The state remembers the document of the last hint that another component sent, and forgets it
// when hint 8 (kDocumentClosing) names that document; nothing of a closed project reaches the
// next one.
#include <cstdint>

class MHintDocument;
class MUpdateBase;
class MUpdateInfo;

class ObjectSliderState {
 public:
  // What a hint asks of the slider.
  struct Slider {
    bool enable = false;   // the slider takes the settings below and is enabled
    bool disable = false;  // the slider is disabled (its document closed)
    int32_t low = 0;       // range low .. high
    int32_t high = 0;
    int32_t page = 0;      // page size
    int32_t position = 0;  // within low .. high
  };

  // `bar` is the address by which the bar names itself as a sender (never null).
  explicit ObjectSliderState(const void* bar) : bar_(bar) {}

  // Takes one hint: a hint sent by the bar itself changes nothing → a Slider with neither flag.
  // Otherwise the hint's document is remembered, and
  //  - code 17 gives the slider low .. end − 1, page (end − low − 1) / 10 and position
  //    end − value − 1, with low, end and value read as unsigned 16-bit numbers (0 where their
  //    flag is missing) → enable. Where end ≤ low the range would be empty (GTK refuses
  //    low .. low − 1): the slider is disabled instead. A value at or above end puts the thumb at
  //    the top (position low), since the position is kept within the range.
  //  - code 8 for the remembered document forgets it → disable.
  Slider OnHint(MUpdateBase& hint);

  // The hint a move of the slider sends: this bar as sender, the remembered document, code 17,
  // sub-code 5 when the drag ended (endTrack) and 3 otherwise, slots 0 = low, 1 = high and
  // 2 = high − position → false (the hint untouched) when no document is remembered.
  bool MakeMoveHint(int32_t low, int32_t high, int32_t position, bool endTrack,
                    MUpdateInfo& hint) const;

  MHintDocument* GetDocument() const { return document_; }

 private:
  const void* bar_;
  MHintDocument* document_ = nullptr;
};
