#include "objects/MDependency.h"

#include <cassert>
#include <cstring>
#include <new>
#include <vector>

#include "foundation/MBinaryFile.h"
#include "foundation/MChunkHeader.h"
#include "foundation/MObjectList.h"
#include "foundation/MRefCounted.h"

MDynClass MDependency::classMDependency =
    MDynClass::RegisterTagged("MDependency", "MDEPD", 2, 0, &MDependency::Create, "MUID");

namespace {

constinit MDependency* g_firstRoot = nullptr;
constinit MDependency* g_lastRoot = nullptr;
constinit uint64_t g_searchMark = 0;

constexpr char kMarker[2] = {'M', 'D'};

// The class named by a stored tag when objects of it can stand in a dependency graph and be made
// as stand-bys; null otherwise.
const MDynClass* DependencyClassOfTag(const char tag[MChunkHeader::kIdLength]) {
  char text[MChunkHeader::kIdLength + 1] = {};
  std::memcpy(text, tag, MChunkHeader::kIdLength);
  const MDynClass* descriptor = MDynClass::FindClassByTag(text);
  if (descriptor == nullptr || descriptor->GetCreateFunction() == nullptr) return nullptr;
  return descriptor->Find(&MDependency::classMDependency, MDynClass::kSearchBases) != nullptr
             ? descriptor
             : nullptr;
}

}  // namespace

MDynBase* MDependency::Create() { return new (std::nothrow) MDependency; }

MDependency::MDependency() { AddRoot(this); }

MDependency& MDependency::operator=(const MDependency& other) {
  MUID::operator=(other);
  changed_ = other.changed_;
  detach_ = other.detach_;
  valid_ = other.valid_;
  return *this;
}

MDependency::~MDependency() {
  // Unlinking releases handles on this object: none of them may delete it a second time.
  SetRefCount(MRefCounted::kPermanentCount);
  while (dependents_.GetCount() != 0) {
    MDependency* dependent = *dependents_.GetAt(dependents_.GetCount() - 1);
    dependents_.RemoveAt(dependents_.GetCount() - 1, kShrinkAt);
    dependent->DropSource(this);
  }
  ClearDependencies();
  RemoveRoot(this);
}

void MDependency::UpdateFromDependencies() {}

void MDependency::UpdateChangedFlag() {}

// --- Links ------------------------------------------------------------------------------------

MDependency* MDependency::From(MDynBase* object) {
  return object != nullptr ? static_cast<MDependency*>(object->Cast(&classMDependency)) : nullptr;
}

bool MDependency::DependsOn(MDependency* from, MDependency* to) {
  if (from == to) return true;
  if (from->sources_.GetCount() == 0 || to->dependents_.GetCount() == 0) return false;
  // Searches down from `from` along the sources and up from `to` along the dependents, always
  // widening the smaller frontier, until they meet or one runs dry: a new link costs about the
  // smaller of the two neighbourhoods, not the whole graph.
  const uint64_t mark = ++g_searchMark;
  std::vector<MDependency*> down{from};
  std::vector<MDependency*> up{to};
  from->downMark_ = mark;
  to->upMark_ = mark;
  size_t nextDown = 0;
  size_t nextUp = 0;
  while (nextDown < down.size() && nextUp < up.size()) {
    if (down.size() - nextDown <= up.size() - nextUp) {
      const MDependency* node = down[nextDown++];
      for (uint32_t i = 0; i < node->sources_.GetCount(); ++i) {
        MDependency* source = From(*node->sources_.GetAt(i));
        if (source == nullptr || source->downMark_ == mark) continue;
        if (source->upMark_ == mark) return true;
        source->downMark_ = mark;
        down.push_back(source);
      }
    } else {
      const MDependency* node = up[nextUp++];
      for (uint32_t i = 0; i < node->dependents_.GetCount(); ++i) {
        MDependency* dependent = *node->dependents_.GetAt(i);
        if (dependent->upMark_ == mark) continue;
        if (dependent->downMark_ == mark) return true;
        dependent->upMark_ = mark;
        up.push_back(dependent);
      }
    }
  }
  return false;
}

bool MDependency::Link(const MObjectRef& source, MDependency& part) {
  if (!sources_.Insert(source, 0, kGrowBy)) return false;
  MDependency* self = this;
  if (!part.dependents_.Insert(self, 0, kGrowBy)) {
    sources_.RemoveAt(sources_.GetCount() - 1, kShrinkAt);
    return false;
  }
  if (part.dependents_.GetCount() == 1) RemoveRoot(&part);
  return true;
}

bool MDependency::AddDependency(const MObjectRef& source) {
  MDependency* part = From(source);
  if (part == nullptr || DependsOn(part, this)) return false;
  return Link(source, *part);
}

bool MDependency::AddDependencies(uint32_t count, const MObjectRef* sources) {
  bool all = true;
  for (uint32_t i = 0; i < count; ++i) all = AddDependency(sources[i]) && all;
  changed_ = 0xFFFFFFFF;
  for (uint32_t i = 0; i < dependents_.GetCount(); ++i) (*dependents_.GetAt(i))->SetChanged(0);
  Update();
  return all;
}

const MObjectRef& MDependency::GetDependency(uint32_t index) const {
  assert(index < sources_.GetCount());
  return *sources_.GetAt(index);
}

MDynBase* MDependency::GetDependent(uint32_t index) const {
  assert(index < dependents_.GetCount());
  return *dependents_.GetAt(index);
}

void MDependency::DropDependent(const MDependency* dependent) {
  for (uint32_t i = 0; i < dependents_.GetCount(); ++i) {
    if (*dependents_.GetAt(i) != dependent) continue;
    dependents_.RemoveAt(i, kShrinkAt);
    if (dependents_.GetCount() == 0) AddRoot(this);
    return;
  }
}

void MDependency::DropSource(const MDependency* source) {
  for (uint32_t i = sources_.GetCount(); i-- > 0;)
    if (From(*sources_.GetAt(i)) == source) sources_.RemoveAt(i, kShrinkAt);
}

bool MDependency::ListsSource(const MDependency* source) const {
  for (uint32_t i = 0; i < sources_.GetCount(); ++i)
    if (From(*sources_.GetAt(i)) == source) return true;
  return false;
}

bool MDependency::ReplaceDependency(const MObjectRef& newSource, const MObjectRef& oldSource) {
  MDependency* oldPart = From(oldSource);
  MDependency* newPart = From(newSource);
  if (oldPart == nullptr || newPart == nullptr) return false;
  uint32_t index = sources_.GetCount();
  for (uint32_t i = 0; i < sources_.GetCount(); ++i) {
    if (From(*sources_.GetAt(i)) == oldPart) {
      index = i;
      break;
    }
  }
  if (index == sources_.GetCount()) return false;
  // The old link goes, so only a path from the new source back to this object closes a cycle.
  if (newPart != oldPart && DependsOn(newPart, this)) return false;
  MDependency* self = this;
  if (!newPart->dependents_.Insert(self, 0, kGrowBy)) return false;
  if (newPart->dependents_.GetCount() == 1) RemoveRoot(newPart);
  // Keeps the old object alive until both of its lists are consistent again.
  const MObjectRef old = *sources_.GetAt(index);
  *sources_.GetAt(index) = newSource;
  oldPart->DropDependent(this);
  return true;
}

void MDependency::ClearDependencies() {
  const uint32_t count = sources_.GetCount();
  for (uint32_t i = 0; i < count; ++i) {
    if (MDependency* source = From(*sources_.GetAt(i))) source->DropDependent(this);
  }
  if (count != 0) {
    changed_ = 0;
    detach_ = 0;
    ReleaseSources();
  }
  valid_ = 1;
}

void MDependency::ReleaseSources() {
  // Releasing may destroy a source, which releases its own sources in turn: a chain of n objects
  // would nest n destructors. Inside a release the handles are handed to the outermost one,
  // which releases them one after another. A permanent source (an object embedded in its
  // owner, such as a mesh object's own mesh) is never handed on: its release destroys nothing,
  // and a handed-on handle would outlive the owner that is being destroyed around it.
  static constinit MArray<MObjectRef>* pending = nullptr;
  if (pending != nullptr) {
    for (uint32_t i = 0; i < sources_.GetCount(); ++i) {
      const MDynBase* source = sources_.GetAt(i)->GetObject();
      if (source == nullptr || source->IsPermanent()) continue;
      if (!pending->Insert(*sources_.GetAt(i), 0, kGrowBy)) break;
    }
    sources_.Free();
    return;
  }
  MArray<MObjectRef> queue;
  pending = &queue;
  sources_.Free();
  while (queue.GetCount() != 0) queue.RemoveAt(queue.GetCount() - 1, kShrinkAt);
  pending = nullptr;
}

void MDependency::CopySourcesFrom(const MDependency& other) {
  for (uint32_t i = 0; i < other.sources_.GetCount(); ++i) {
    const MObjectRef& source = *other.sources_.GetAt(i);
    if (MDependency* part = From(source)) Link(source, *part);
  }
}

// --- Change and update ------------------------------------------------------------------------

// Both walks keep their own stack instead of recursing, so that a long chain of objects cannot
// exhaust the thread's stack; the order of the calls is that of the recursive definition.

void MDependency::SetChanged(uint32_t bits) {
  if (bits != 0)
    changed_ |= bits;
  else
    UpdateChangedFlag();
  if (changed_ == 0) return;
  struct Step {
    MDependency* node;
    uint32_t next;
  };
  std::vector<Step> stack{{this, 0}};
  while (!stack.empty()) {
    Step& step = stack.back();
    if (step.next >= step.node->dependents_.GetCount()) {
      stack.pop_back();
      continue;
    }
    MDependency* dependent = *step.node->dependents_.GetAt(step.next++);
    dependent->UpdateChangedFlag();
    if (dependent->changed_ != 0) stack.push_back({dependent, 0});
  }
}

void MDependency::Update() {
  if (changed_ == 0) return;
  struct Step {
    MDependency* node;
    uint32_t next;
  };
  std::vector<Step> stack{{this, 0}};
  while (!stack.empty()) {
    Step& step = stack.back();
    if (step.next < step.node->sources_.GetCount()) {
      MDependency* source = From(*step.node->sources_.GetAt(step.next++));
      if (source != nullptr && source->changed_ != 0) stack.push_back({source, 0});
      continue;
    }
    MDependency* node = step.node;
    stack.pop_back();
    if (node->changed_ == 0) continue;
    node->UpdateFromDependencies();
    node->changed_ = 0;
  }
}

void MDependency::UpdateAll() {
  // An update may change the list; the roots of the moment are kept alive while they update.
  MObjectList roots;
  for (MDependency* root = g_firstRoot; root != nullptr; root = root->rootNext_) {
    MObjectRef handle;
    handle.AssignObject(root);
    roots.Insert(handle, 0, MObjectList::kGrowBy);
  }
  for (uint32_t i = 0; i < roots.GetCount(); ++i)
    if (MDependency* root = From(*roots.GetAt(i))) root->Update();
}

void MDependency::AddRoot(MDependency* object) {
  if (object == nullptr || object->inRoots_) return;
  object->inRoots_ = true;
  object->rootPrevious_ = g_lastRoot;
  object->rootNext_ = nullptr;
  if (g_lastRoot != nullptr)
    g_lastRoot->rootNext_ = object;
  else
    g_firstRoot = object;
  g_lastRoot = object;
}

void MDependency::RemoveRoot(MDependency* object) {
  if (object == nullptr || !object->inRoots_) return;
  if (object->rootPrevious_ != nullptr)
    object->rootPrevious_->rootNext_ = object->rootNext_;
  else
    g_firstRoot = object->rootNext_;
  if (object->rootNext_ != nullptr)
    object->rootNext_->rootPrevious_ = object->rootPrevious_;
  else
    g_lastRoot = object->rootPrevious_;
  object->inRoots_ = false;
  object->rootPrevious_ = object->rootNext_ = nullptr;
}

// --- Records ----------------------------------------------------------------------------------

bool MDependency::WriteLink(MBinaryFile& stream, MDynBase* object) {
  const MDynClass* descriptor = object != nullptr ? object->GetDynClass() : nullptr;
  MUID* identity = object != nullptr ? static_cast<MUID*>(object->Cast(&MUID::classMUID)) : nullptr;
  if (descriptor == nullptr || !descriptor->HasTag() || identity == nullptr) return false;
  char tag[MChunkHeader::kIdLength] = {};
  std::memcpy(tag, descriptor->GetTag(), strnlen(descriptor->GetTag(), MChunkHeader::kIdLength));
  return stream.Write8(kMarker, 2) == 2 && stream.Write8(tag, MChunkHeader::kIdLength) == 6 &&
         identity->WriteID(stream);
}

bool MDependency::WritePart(MBinaryFile& stream) {
  MChunkHeader outer, data;
  if (!BeginPart(stream, classMDependency, outer) || !BeginData(stream, classMDependency, data))
    return false;
  uint32_t words[3] = {changed_, detach_, sources_.GetCount()};
  if (stream.Write32(words, 3) != 3) return false;
  for (uint32_t i = 0; i < sources_.GetCount(); ++i)
    if (!WriteLink(stream, sources_.GetAt(i)->GetObject())) return false;
  uint32_t count = dependents_.GetCount();
  if (stream.Write32(&count, 1) != 1) return false;
  for (uint32_t i = 0; i < count; ++i)
    if (!WriteLink(stream, *dependents_.GetAt(i))) return false;
  return EndPart(stream, data, outer);
}

bool MDependency::ReadStoredLinks(MBinaryFile& stream, uint32_t& left, MArray<StoredLink>& links) {
  uint32_t count = 0;
  if (left < 4 || stream.Read32(&count, 1) != 1) return false;
  left -= 4;
  if (count > left / kEntrySize || !links.Alloc(count)) return false;
  for (uint32_t i = 0; i < count; ++i) {
    char marker[2];
    char tag[MChunkHeader::kIdLength];
    uint32_t words[2];
    if (stream.Read8(marker, 2) != 2 || stream.Read8(tag, MChunkHeader::kIdLength) != 6 ||
        stream.Read32(words, 2) != 2)
      return false;
    const StoredLink link{DependencyClassOfTag(tag), Identity{words[0], words[1]}};
    if (std::memcmp(marker, kMarker, 2) != 0 || link.descriptor == nullptr ||
        link.identity.IsNull() || !links.Insert(link, 0, kGrowBy))
      return false;
  }
  left -= count * kEntrySize;
  return true;
}

bool MDependency::ReadPart(MBinaryFile& stream) {
  read_.reset();
  PartReader part(stream, classMDependency);
  if (!part.Open() || !part.IsNested()) return false;
  if (!part.FindData()) return true;
  uint32_t left = part.GetData().GetLength();
  std::unique_ptr<ReadLinks> links(new (std::nothrow) ReadLinks);
  uint32_t words[2];
  if (links == nullptr || left < 8 || stream.Read32(words, 2) != 2) return false;
  left -= 8;
  links->changed = words[0];
  links->detach = words[1];
  if (!ReadStoredLinks(stream, left, links->sources) ||
      !ReadStoredLinks(stream, left, links->dependents))
    return false;
  read_ = std::move(links);
  return true;
}

bool MDependency::PrepareAdoption(MDynBase& holder, const Identity& identity) {
  if (read_ == nullptr) return MUID::PrepareAdoption(holder, identity);
  MDependency* target = From(&holder);
  if (target == nullptr) return false;
  const MDynClass* own = GetDynClass();
  ReadLinks& links = *read_;
  for (uint32_t i = 0; i < links.sources.GetCount(); ++i) {
    const StoredLink& link = *links.sources.GetAt(i);
    if (link.descriptor == own && link.identity == identity) return false;
    MObjectRef source = FindOrCreate(link.identity, link.descriptor);
    MDependency* part = From(source);
    if (part == nullptr || part == target || !links.readySources.Insert(source, 0, kGrowBy))
      return false;
  }
  for (uint32_t i = 0; i < links.dependents.GetCount(); ++i) {
    const StoredLink& link = *links.dependents.GetAt(i);
    if (link.descriptor == own && link.identity == identity) return false;
    MDependency* dependent = From(FindLive(link.identity, link.descriptor));
    if (dependent == target) return false;
    if (dependent == nullptr || dependent->ListsSource(target)) continue;
    if (!links.readyDependents.Insert(dependent, 0, kGrowBy)) return false;
  }
  // The holder's own sources are replaced, so a cycle needs a path from a new source back to
  // the holder, or from a new source to a dependent that is to depend on the holder.
  for (uint32_t i = 0; i < links.readySources.GetCount(); ++i) {
    MDependency* source = From(*links.readySources.GetAt(i));
    if (DependsOn(source, target)) return false;
    for (uint32_t k = 0; k < links.readyDependents.GetCount(); ++k)
      if (DependsOn(source, *links.readyDependents.GetAt(k))) return false;
  }
  return MUID::PrepareAdoption(holder, identity);
}

void MDependency::CompleteAdoption(MDynBase& read) {
  MDependency* reader = From(&read);
  std::unique_ptr<ReadLinks> links = reader != nullptr ? std::move(reader->read_) : nullptr;
  MUID::CompleteAdoption(read);
  if (links == nullptr) return;
  // A dependent may so far have been one of the sources replaced here, alive only through this
  // object's handle: it is held until it is linked (without memory for that, the old links stay).
  MArray<MObjectRef> heldDependents;
  for (uint32_t i = 0; i < links->readyDependents.GetCount(); ++i) {
    MObjectRef held;
    held.AssignObject(*links->readyDependents.GetAt(i));
    if (!heldDependents.Insert(held, 0, kGrowBy)) return;
  }
  ClearDependencies();
  changed_ = links->changed;
  detach_ = links->detach;
  for (uint32_t i = 0; i < links->readySources.GetCount(); ++i) {
    const MObjectRef& source = *links->readySources.GetAt(i);
    if (MDependency* part = From(source)) Link(source, *part);
  }
  MObjectRef self;
  self.AssignObject(this);
  for (uint32_t i = 0; i < links->readyDependents.GetCount(); ++i) {
    MDependency* dependent = *links->readyDependents.GetAt(i);
    // The dependents were checked while nothing moved; one named twice links once.
    if (!dependent->ListsSource(this)) dependent->Link(self, *this);
  }
}

bool MDependency::TakeStateFrom(MDynBase& read) {
  return GetDynClass() == &classMDependency && read.GetDynClass() == &classMDependency;
}

// --- Registry operations ----------------------------------------------------------------------

MDynBase* MDependency::CreateNew() const {
  return CreateFilledCopy<MDependency>(&classMDependency, [this](MDependency& copy) {
    copy = *this;
    copy.CopySourcesFrom(*this);
  });
}

bool MDependency::Write(MBinaryFile& stream) { return WritePart(stream); }

bool MDependency::Read(MBinaryFile& stream) { return ReadPart(stream); }

const MDynClass* MDependency::GetDynClass() const { return &classMDependency; }

void* MDependency::Cast(const MDynClass* descriptor) {
  return descriptor == &classMDependency ? static_cast<MDependency*>(this) : MUID::Cast(descriptor);
}
