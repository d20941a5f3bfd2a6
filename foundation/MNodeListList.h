#pragma once
// A list of node lists, linked through their nextList and prevList pointers (null at both
// ends). It owns its lists: they are heap objects that it deletes, which returns their nodes to
// the node pool.
#include <cstdint>

#include "foundation/MNodeList.h"

class MNodeListList {
 public:
  MNodeList* first = nullptr;
  MNodeList* last = nullptr;
  uint32_t count = 0;

  MNodeListList() = default;
  ~MNodeListList() { DeleteAll(); }
  MNodeListList(const MNodeListList&) = delete;
  MNodeListList& operator=(const MNodeListList&) = delete;

  // A new empty list on the heap, appended; null (nothing changed) when it cannot be allocated.
  MNodeList* AddNew();

  // Links `list` (a heap list that belongs to no list of lists) in as the last one and takes
  // ownership of it; returns it. A null list is ignored and null returned.
  MNodeList* Append(MNodeList* list);

  // Unlinks the first list and returns it with both list links cleared; the caller owns it.
  // Null when there is none.
  MNodeList* RemoveHead();

  // Removes and deletes every list.
  void DeleteAll();
};
