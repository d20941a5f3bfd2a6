#include "foundation/MNodeList.h"

#include "foundation/MNodePool.h"

MNode* MNodeList::AddValue(uintptr_t value) {
  MNode* node = MNodePool::Alloc();
  if (node == nullptr) {
    return nullptr;
  }
  node->value = value;
  AddTail(node);
  return node;
}

void MNodeList::Clear() {
  closed = 1;
  while (MNode* node = RemoveHead()) {
    MNodePool::Free(node);
  }
}
