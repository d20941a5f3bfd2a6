/*
 * Keeps one setter function for the whole program and forwards cursor requests to it.
 */
#include "objects/ObjectCursor.h"

namespace object_cursor {

namespace {

Setter installed = nullptr;

}  // namespace

void Install(Setter setter) { installed = setter; }

bool Show(uintptr_t id) {
  if (installed == nullptr) return false;
  installed(id);
  return true;
}

}  // namespace object_cursor
