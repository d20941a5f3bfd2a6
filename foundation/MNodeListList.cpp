#include "foundation/MNodeListList.h"

#include <new>

MNodeList* MNodeListList::AddNew() {
  MNodeList* list = new (std::nothrow) MNodeList();
  if (list == nullptr) {
    return nullptr;
  }
  return Append(list);
}

MNodeList* MNodeListList::Append(MNodeList* list) {
  if (list == nullptr) {
    return nullptr;
  }
  list->nextList = nullptr;
  if (count == 0) {
    list->prevList = nullptr;
    first = list;
  } else {
    last->nextList = list;
    list->prevList = last;
  }
  last = list;
  ++count;
  return list;
}

MNodeList* MNodeListList::RemoveHead() {
  if (count == 0) {
    return nullptr;
  }
  MNodeList* list = first;
  first = list->nextList;
  if (first != nullptr) {
    first->prevList = nullptr;
  } else {
    last = nullptr;
  }
  --count;
  list->nextList = nullptr;
  list->prevList = nullptr;
  return list;
}

void MNodeListList::DeleteAll() {
  while (count != 0) {
    delete RemoveHead();
  }
}
