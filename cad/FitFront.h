#pragma once
// The region-growing front of a fit session: the boundary of a region of triangles that grows
// over a mesh one triangle at a time, from the triangle the user picked. The front is a set of
// closed rings of boundary vertices; every front edge (a node's vertex A and its next node's
// vertex B) has the region triangle holding the directed edge A→B on one side and the candidate
// triangle holding B→A on the other. When the candidate joins, Grow updates the front locally:
// a vertex is inserted, an ear is cut, a ring closes, a ring splits in two or two rings merge.
// The front also holds the iterator with which the session visits the front edges in turn.
//
// Per vertex the front keeps a front count in the low 7 bits of MVertex::mark (the mesh tools'
// work mark): raised each time a node for the vertex joins the front, lowered for the three
// vertices of a ring that closes; 0 means the vertex has no node on the front. The session owns
// the mark for its run, clears it before and after, and keeps its collected bit in bit 7.
// A vertex already on the front 127 times takes no further node (Grow refuses), which only a
// vertex of hundreds of triangles can reach.
//
// Nodes come from one program-wide pool that refills 100 at a time; rings never free nodes
// themselves. Single-threaded.
#include <cstdint>

#include "surface/mesh/MTriangle.h"
#include "surface/mesh/MVertex.h"

// The fit session's use of MVertex::mark.
inline constexpr uint8_t kFrontCountMask = 0x7F;
inline constexpr uint8_t kCollectedMark = 0x80;

inline uint8_t FrontCount(const MVertex& v) { return v.mark & kFrontCountMask; }

struct FrontNode {
  MVertex* vertex = nullptr;
  FrontNode* next = nullptr;
  FrontNode* prev = nullptr;
};

// The program-wide pool of front nodes.
class FrontNodePool {
 public:
  // A node with null links and no vertex; an empty pool first gets 100 new nodes. Null when
  // memory runs out.
  static FrontNode* Alloc();
  // Puts a node handed out by Alloc back; null is ignored.
  static void Free(FrontNode* node);
  // Nodes in the pool, and nodes handed out and not given back.
  static uint32_t FreeCount();
  static uint32_t LiveCount();
};

// A closed doubly linked cycle of nodes; the first node's predecessor is the last node.
struct FrontRing {
  FrontNode* first = nullptr;
  int32_t count = 0;
  FrontRing* next = nullptr;
  FrontRing* prev = nullptr;

  // Links node in before the first node (at the end of the cycle); into an empty ring it
  // becomes the first.
  void Append(FrontNode* node);
  // Links node in right after `after`, a node of this ring.
  void InsertAfter(FrontNode* after, FrontNode* node);
  // Unlinks a node of this ring; when it was the first node the next one becomes first.
  void Remove(FrontNode* node);
  // Unlinks and returns the first node; null for an empty ring.
  FrontNode* PopFirst();
  // Gives every node back to the pool.
  void Clear();
};

class FitFront {
 public:
  FitFront() = default;
  // Clear.
  ~FitFront();
  FitFront(const FitFront&) = delete;
  FitFront& operator=(const FitFront&) = delete;

  // A new ring of the triangle's three vertices in its order, appended to the ring list, each
  // vertex's front count raised → false, nothing changed, when no ring or node can be had.
  bool Start(const MTriangle& triangle);
  // For the current edge A→B: the one triangle among A's incident ones in which B follows A
  // (the region triangle) and its third vertex → true. False with both null when there is no
  // current node or not exactly one such triangle (an edge shared by more than two triangles).
  bool InsideTriangle(MTriangle*& triangle, MVertex*& third) const;
  // The same among B's incident triangles for A following B (the candidate across the edge).
  bool OutsideTriangle(MTriangle*& triangle, MVertex*& third) const;
  // Updates the front after the candidate (B, A, C) across the current edge joined the region
  // (the cases are in the .cpp). False, the front unchanged, when C's front count says it is on
  // the front but no ring holds it, when a node cannot be had, or at the front-count limit.
  bool Grow(MVertex* c);
  // Moves the iterator one node on, to the next ring's first node after a ring's last; sets
  // the end flag on reaching the start node, or when there is no current node.
  void Advance();
  // Destroys every ring (their nodes go back to the pool); no current ring or node.
  void Clear();

  // The iterator: the current ring and node, the node a circuit ends at, and the end flag.
  FrontRing* FirstRing() const { return firstRing_; }
  int32_t RingCount() const { return ringCount_; }
  FrontRing* CurrentRing() const { return currentRing_; }
  FrontNode* CurrentNode() const { return currentNode_; }
  void SetCurrent(FrontRing* ring, FrontNode* node) {
    currentRing_ = ring;
    currentNode_ = node;
  }
  // The current node becomes the start node.
  void MarkStart() { startNode_ = currentNode_; }
  // The first ring's first node becomes current and the start node; the end flag is cleared.
  void Rewind();
  bool AtEnd() const { return end_; }

 private:
  // Appends a new empty ring to the ring list; null when none can be had.
  FrontRing* NewRing();
  // Unlinks the ring from the ring list, gives its nodes back and deletes it.
  void DestroyRing(FrontRing* ring);
  // The ring after `ring`, the first ring after the last.
  FrontRing* RingAfter(const FrontRing* ring) const;
  // A node of a ring other than `except` that holds v, with its ring; null when there is none.
  FrontNode* FindInOtherRings(const MVertex* v, const FrontRing* except, FrontRing*& ring) const;

  FrontRing* firstRing_ = nullptr;
  FrontRing* lastRing_ = nullptr;
  int32_t ringCount_ = 0;
  FrontRing* currentRing_ = nullptr;
  FrontNode* currentNode_ = nullptr;
  FrontNode* startNode_ = nullptr;
  bool end_ = false;
};
