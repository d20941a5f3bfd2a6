#include "scene/MGreyWindowTable.h"

#include <new>

bool ShareGreyWindow(MHandle<MGreyWindowTable>& handle, const MGreyWindow12& window) {
  MGreyWindowTable* body = new (std::nothrow) MGreyWindowTable(window);
  if (body == nullptr) return false;
  handle.Attach(body);
  // Attach added the handle's own reference; the creation reference is not kept by anyone.
  body->Release();
  return true;
}
