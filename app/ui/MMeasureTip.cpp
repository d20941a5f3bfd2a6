/*
 * Keeps at most one tip window: Create destroys the old one first.
 */
#include "app/ui/MMeasureTip.h"

MMeasureTip::~MMeasureTip() { Destroy(); }

void MMeasureTip::Create() {
  Destroy();
  tip_.Create(owner_);
}

void MMeasureTip::Destroy() {
  if (Exists()) tip_.DestroyWindow();
}
