#pragma once
// PointerList: a plain append-only list of pointers in the order they were appended, as the
// fit session collects the vertices and triangles of a surface region. The list owns its nodes,
// not the objects pointed to.
#include <cstdint>
#include <new>

template <class T>
class PointerList {
 public:
  struct Node {
    Node* next = nullptr;
    T* value = nullptr;
  };

  PointerList() = default;
  ~PointerList() { Clear(); }
  PointerList(const PointerList&) = delete;
  PointerList& operator=(const PointerList&) = delete;

  // A new node holding value at the tail; it becomes the current node → true. False when the
  // node cannot be allocated (nothing changes).
  bool Append(T* value) {
    Node* node = new (std::nothrow) Node();
    if (node == nullptr) {
      return false;
    }
    node->value = value;
    if (tail_ != nullptr) {
      tail_->next = node;
    } else {
      head_ = node;
    }
    tail_ = current_ = node;
    ++count_;
    return true;
  }

  // Deletes every node from the head; the list is empty afterwards.
  void Clear() {
    while (head_ != nullptr) {
      Node* next = head_->next;
      delete head_;
      head_ = next;
    }
    tail_ = current_ = nullptr;
    count_ = 0;
  }

  int32_t Count() const { return count_; }
  const Node* Head() const { return head_; }
  const Node* Current() const { return current_; }
  const Node* Tail() const { return tail_; }

 private:
  int32_t count_ = 0;
  Node* head_ = nullptr;
  Node* current_ = nullptr;
  Node* tail_ = nullptr;
};
