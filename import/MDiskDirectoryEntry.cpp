#include "import/MDiskDirectoryEntry.h"

#include <vector>

#include "import/MImageSetList.h"

MDiskDirectoryEntry::MDiskDirectoryEntry(const char* name) : MMediumDirectory(name) {}

bool MDiskDirectoryEntry::Expand() { return true; }

bool MDiskDirectoryEntry::GroupIntoImageSets() {
  if (HasKind(kProjectGroup)) return true;
  Expand();
  if (children_.empty()) return false;
  if (!imageSets) imageSets = std::make_unique<MImageSetList>();

  // Take the image files out, those of split files too; the groups of earlier calls stay.
  std::vector<std::unique_ptr<MTreeNode>> work;
  std::vector<std::unique_ptr<MTreeNode>> kept;
  for (auto& child : children_) {
    if (child->HasKind(kFile)) {
      work.push_back(std::move(child));
    } else if (child->HasKind(kDirectory) && !child->HasKind(kProjectGroup)) {
      while (child->GetChildCount() > 0) work.push_back(child->RemoveChild(0));
    } else {
      kept.push_back(std::move(child));
    }
  }
  children_ = std::move(kept);

  for (auto& node : work) {
    auto* entry = dynamic_cast<MMediumFileEntry*>(node.get());
    if (entry == nullptr || !entry->IsAnyChecked()) continue;  // dropped from the tree
    uint32_t set = 0, number = 0;
    imageSets->FindOrAdd(MImageSetKey(entry->header), set, number);
    MMediumEntry* group = nullptr;
    for (const auto& child : children_) {
      auto* candidate = dynamic_cast<MMediumEntry*>(child.get());
      if (candidate != nullptr && candidate->HasKind(kProjectGroup) && candidate->setIndex == set) {
        group = candidate;
        break;
      }
    }
    if (group == nullptr) {
      auto made = std::make_unique<MDiskDirectoryEntry>(sourceName);
      made->kindFlags |= kProjectGroup;
      made->isContainer = 1;
      made->setIndex = set;
      imageSets->MakePatientFileName(set, made->outputName);
      imageSets->GetPatientLabel(set, made->label);
      made->fileNameBase = imageSets->GetAt(set)->key.patient;
      group = made.get();
      AddChild(std::move(made));
    }
    entry->setIndex = set;
    entry->imageNumber = number;
    entry->outputName = MImageSetList::ImageFileNameOf(group->fileNameBase, number);
    group->AddChild(std::move(node));
    group->IsAnyChecked();
  }
  return true;
}
