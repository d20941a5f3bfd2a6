#pragma once
// MTreeNode: a node of the import tree, the tree of every source of scanner images that the
// import shows: SCSI volumes with the directories and image files of their media, and the disk
// directory of the files the user adds. The same nodes carry the state of a conversion: which
// images are checked, and how they are grouped.
//
// A node owns its children; deleting a node deletes its subtree. Copies (Clone) copy the whole
// subtree, each class through its own copy constructor.
#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/MString.h"

class MTreeNode;

// What the import dialog keeps behind one item of its trees and lists: a tree node, or an item
// of the file system's folder view.
struct MTreeItemRecord {
  enum class Kind : uint8_t { kTreeNode, kShellItem };
  Kind kind = Kind::kTreeNode;
};

class MTreeNode {
 public:
  // Bits of kindFlags.
  static constexpr uint8_t kMediumEntry = 1;
  static constexpr uint8_t kFile = 2;
  static constexpr uint8_t kDirectory = 4;
  static constexpr uint8_t kVolume = 8;
  static constexpr uint8_t kProjectGroup = 16;

  // Empty label, unchecked, no kind, a container without parent or children.
  MTreeNode();
  // Copies label, checked, kind, container flag, parent and item record, then appends a Clone
  // of every child (each with this node as its parent).
  MTreeNode(const MTreeNode& other);
  MTreeNode& operator=(const MTreeNode&) = delete;
  virtual ~MTreeNode();

  // --- Virtual operations, in slot order --------------------------------------------------

  // A new node of the object's own class, made by its copy constructor.
  virtual std::unique_ptr<MTreeNode> Clone() const;
  // Deletes every child.
  virtual void DeleteChildren();
  // Fills the children from the source → false when nothing was added (the base adds nothing).
  virtual bool Expand();
  virtual bool CanExpand();

  // --- Children ---------------------------------------------------------------------------

  // Takes ownership; the child's parent becomes this node.
  void AddChild(std::unique_ptr<MTreeNode> child);
  MTreeNode* GetChild(size_t index) const {
    return index < children_.size() ? children_[index].get() : nullptr;
  }
  size_t GetChildCount() const { return children_.size(); }
  // Takes the child out of the list without deleting it (null for a bad index).
  std::unique_ptr<MTreeNode> RemoveChild(size_t index);
  MTreeNode* GetParent() const { return parent_; }

  // --- Checking ---------------------------------------------------------------------------

  // A leaf: its checked flag. A node with children: checked exactly when some child reports
  // checked, asked in order; the flags of the subtree are brought up to date on the way.
  bool IsAnyChecked();
  // Sets the flag; when set, the parent's IsAnyChecked runs; then every child gets the same
  // flag, depth first.
  void SetChecked(bool flag);

  bool HasKind(uint8_t bit) const { return (kindFlags & bit) != 0; }

  MString label;
  uint8_t checked = 0;
  uint8_t kindFlags = 0;
  uint8_t isContainer = 1;
  MTreeItemRecord itemRecord;

 protected:
  MTreeNode* parent_ = nullptr;
  std::vector<std::unique_ptr<MTreeNode>> children_;
};
