#pragma once
// The ring that every pooled node list is built on: a circular doubly linked list of nodes in
// which the head's previous node is the tail and the tail's next node is the head, a single node
// being linked to itself both ways. The ring links and unlinks nodes; it never allocates or frees
// one, so whoever empties it decides where the nodes go (back to their pool, or deleted).
//
// Node is any record with members `Node* next` and `Node* prev`.
#include <cstdint>

template <class Node>
struct MNodeRing {
  Node* head = nullptr;  // null when the ring is empty
  uint32_t count = 0;

  // Links `node` in as the new tail, just before the head; into an empty ring it becomes the
  // head, linked to itself both ways. A null node is ignored.
  void AddTail(Node* node) {
    if (node == nullptr) {
      return;
    }
    if (head == nullptr) {
      head = node;
      node->next = node;
      node->prev = node;
    } else {
      Node* tail = head->prev;
      node->prev = tail;
      node->next = head;
      tail->next = node;
      head->prev = node;
    }
    ++count;
  }

  // Unlinks the head and returns it, null when the ring is empty. The head's successor becomes
  // the head. The returned node keeps its own links as they were.
  Node* RemoveHead() {
    Node* node = head;
    if (node == nullptr) {
      return nullptr;
    }
    if (count == 1) {
      head = nullptr;
      count = 0;
      return node;
    }
    Node* tail = node->prev;
    head = node->next;
    head->prev = tail;
    tail->next = head;
    --count;
    return node;
  }

  // The last node, null when the ring is empty.
  Node* Tail() const { return head != nullptr ? head->prev : nullptr; }
};
