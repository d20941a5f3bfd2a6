#pragma once
// The owning node chains of the layer lists (MHatchList, MPolylineList): nodes allocated with
// new, each linked to the next through its `next` member, the last one's null. A list is a
// struct of box, count and head; these helpers keep the chain and the count in step and leave
// the box to the list, whose nodes extend it differently.

// Deletes `node` and every node after it.
template <class Node>
void DeleteChain(Node* node) {
  while (node != nullptr) {
    Node* next = node->next;
    delete node;
    node = next;
  }
}

// The last node of the chain that starts at `head`; null for an empty chain.
template <class Node>
Node* ChainTail(Node* head) {
  if (head == nullptr) return nullptr;
  while (head->next != nullptr) head = head->next;
  return head;
}

// Links `chain` after the last node of the chain at `head`, or makes it that chain when it is
// empty.
template <class Node>
void AppendChain(Node*& head, Node* chain) {
  Node* last = ChainTail(head);
  (last == nullptr ? head : last->next) = chain;
}

// Reverses the order of the chain at `head` in place.
template <class Node>
void ReverseChain(Node*& head) {
  Node* reversed = nullptr;
  Node* node = head;
  while (node != nullptr) {
    Node* next = node->next;
    node->next = reversed;
    reversed = node;
    node = next;
  }
  head = reversed;
}

// Unlinks `node`, which follows `previous` (null when it is the head) in `list`, deletes it and
// decrements the count; the box is left as it was → the node that followed.
template <class List, class Node>
Node* RemoveNode(List& list, Node* previous, Node* node) {
  Node* following = node->next;
  (previous == nullptr ? list.head : previous->next) = following;
  delete node;
  --list.count;
  return following;
}

// Hands the box, count and chain of `from` to `to`, whose own chain must be freed or empty
// already; `from` is left empty (empty box, count 0, head null).
template <class List>
void TakeChainOf(List& to, List& from) {
  to.box = from.box;
  to.count = from.count;
  to.head = from.head;
  from.box.Reset();
  from.count = 0;
  from.head = nullptr;
}
