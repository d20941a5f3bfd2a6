#pragma once
// MImportTargetList: what the "Target Project" tree of the Import Images dialog shows of an
// import tree, and what its Remove unchecks. The window's tree mirrors these answers: its root
// items are the checked project groups, an expanded item shows the checked children of its
// node, and a removed item takes with it the items above it that no longer hold anything
// checked, up to and including its root item but never beyond it.
#include <cstddef>
#include <vector>

class MTreeNode;

class MImportTargetList {
 public:
  // The project groups (kind kProjectGroup) of `root`'s subtree, depth first, that hold a
  // checked image: the root items of the target tree.
  static std::vector<MTreeNode*> ProjectGroups(MTreeNode& root);
  // The children of `node` that hold a checked image, in order: the items its expansion shows.
  static std::vector<MTreeNode*> CheckedChildren(MTreeNode& node);
  // Removes the item of `itemPath[0]`, whose ancestors' items are itemPath[1..] up to its root
  // item (the last): unchecks that node's subtree, then, going up, each ancestor whose node no
  // longer holds a checked image is unchecked too. → the number of items of the path that go,
  // 1 to the path's length (0 for an empty path); the walk stops at the root item, so the
  // items of other project groups stay, whatever the nodes above the root item hold.
  static size_t Remove(const std::vector<MTreeNode*>& itemPath);
};
