/*
 * Checks a graph of objects in which a dependent holds counted references to its sources, while a
 * source knows its dependents through uncounted links. Change bits travel from a source down to
 * its dependents; an update goes the other way first and runs changed sources before the object
 * that needs them. Objects without dependents form the root list, from which UpdateAll starts.
 * Updates of the test nodes add their names to a shared log, so the tests compare the order of the
 * work as well as its result.
 */
#include "objects/MDependency.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "objects/tests/DependencyTestClasses.h"

namespace {

using Names = std::vector<std::string>;

class MDependencyTest : public ::testing::Test {
 protected:
  // The log outlives a single test, so names left by one would spoil the comparison in the next.
  void SetUp() override { UpdateLog().clear(); }
};

TEST_F(MDependencyTest, LinksAreCountedOneWayAndTheRootListFollowsThem) {
  MObjectRef source = Node("source");
  MObjectRef dependent = Node("dependent");
  EXPECT_TRUE(Part(source)->IsRoot());
  EXPECT_TRUE(Part(dependent)->IsRoot());
  EXPECT_EQ(Part(source)->GetValidity(), 1);

  ASSERT_TRUE(Part(dependent)->AddDependency(source));
  EXPECT_EQ(source.GetRefCount(), 2);     // the source is counted ...
  EXPECT_EQ(dependent.GetRefCount(), 1);  // ... the dependent is not
  EXPECT_FALSE(Part(source)->IsRoot());
  EXPECT_TRUE(Part(dependent)->IsRoot());
  ASSERT_EQ(Part(source)->GetDependentCount(), 1u);
  EXPECT_EQ(Part(source)->GetDependent(0), dependent.GetObject());
  EXPECT_EQ(Part(dependent)->GetDependency(0).GetObject(), source.GetObject());

  // Both fields are moved off their defaults first, so the checks below prove that
  // ClearDependencies resets them along with the links.
  Part(dependent)->SetDetachWord(3);
  Part(dependent)->SetValidity(0);
  Part(dependent)->ClearDependencies();
  EXPECT_EQ(Part(dependent)->GetDependencyCount(), 0u);
  EXPECT_EQ(Part(dependent)->GetDetachWord(), 0u);
  EXPECT_EQ(Part(dependent)->GetValidity(), 1);
  EXPECT_TRUE(Part(source)->IsRoot());
  EXPECT_EQ(source.GetRefCount(), 1);
}

TEST_F(MDependencyTest, ALinkThatWouldCloseACycleIsRefused) {
  MObjectRef a = Node("a"), b = Node("b"), c = Node("c"), d = Node("d");
  // An object as its own source is the shortest cycle.
  EXPECT_FALSE(Part(a)->AddDependency(a));
  ASSERT_TRUE(Part(a)->AddDependency(b));
  ASSERT_TRUE(Part(b)->AddDependency(c));
  ASSERT_TRUE(Part(c)->AddDependency(d));
  // The chain is now a, b, c, d, with a depending on the rest. Linking d to a would close a loop
  // of four, and linking c to b a loop of two.
  EXPECT_FALSE(Part(d)->AddDependency(a));
  EXPECT_FALSE(Part(c)->AddDependency(b));
  EXPECT_EQ(Part(d)->GetDependencyCount(), 0u);
  // DependsOn follows links through other objects: a reaches d by way of b and c, though it has no
  // direct link to it.
  EXPECT_TRUE(MDependency::DependsOn(Part(a), Part(d)));
  EXPECT_FALSE(MDependency::DependsOn(Part(d), Part(a)));
  // A diamond is no cycle.
  EXPECT_TRUE(Part(a)->AddDependency(c));
  EXPECT_FALSE(Part(a)->AddDependency(MObjectRef("MUpdateInfo")));
  MObjectRef plain;
  EXPECT_FALSE(Part(a)->AddDependency(plain));

  // Replacing a source checks the new link the same way.
  EXPECT_FALSE(Part(c)->ReplaceDependency(a, d));
  // The first argument is the new source, the second the one it replaces. Since a already depends
  // on c, it cannot become a source of c, and the refused call leaves d in place.
  EXPECT_EQ(Part(c)->GetDependency(0).GetObject(), d.GetObject());
  MObjectRef e = Node("e");
  EXPECT_FALSE(Part(c)->ReplaceDependency(d, e));  // e is no source of c
  ASSERT_TRUE(Part(c)->ReplaceDependency(e, d));
  EXPECT_EQ(Part(c)->GetDependency(0).GetObject(), e.GetObject());
  // The replacement must undo both directions of the old link: d has no dependent, is a root
  // again, and is counted by its own handle alone.
  EXPECT_TRUE(Part(d)->IsRoot());
  EXPECT_EQ(Part(d)->GetDependentCount(), 0u);
  EXPECT_FALSE(Part(e)->IsRoot());
  EXPECT_EQ(d.GetRefCount(), 1);
}

TEST_F(MDependencyTest, ChangesTravelDownAndUpdatesRunSourcesFirst) {
  // top depends on left and right, both depend on base.
  MObjectRef base = Node("base"), left = Node("left"), right = Node("right"), top = Node("top");
  ASSERT_TRUE(Part(left)->AddDependency(base));
  ASSERT_TRUE(Part(right)->AddDependency(base));
  const MObjectRef sides[2] = {left, right};
  EXPECT_TRUE(Part(top)->AddDependencies(2, sides));
  // AddDependencies updated the new dependent at once.
  EXPECT_EQ(UpdateLog(), Names{"top"});
  EXPECT_EQ(Part(top)->GetChangedBits(), 0u);

  UpdateLog().clear();
  Part(base)->SetChanged(4);
  // The source keeps the bits it was given, 4 here, while its dependents are marked with bit 1
  // whatever those bits were.
  EXPECT_EQ(Part(base)->GetChangedBits(), 4u);
  EXPECT_EQ(Part(left)->GetChangedBits(), 1u);
  EXPECT_EQ(Part(top)->GetChangedBits(), 1u);
  Part(top)->Update();
  // The base is reached through left and through right but runs once, because its bits are already
  // clear on the second visit.
  EXPECT_EQ(UpdateLog(), (Names{"base", "left", "right", "top"}));
  for (const MObjectRef& n : {base, left, right, top}) EXPECT_EQ(Part(n)->GetChangedBits(), 0u);

  // A detached object keeps its data and passes nothing on.
  UpdateLog().clear();
  Part(right)->SetDetachWord(1);
  Part(left)->SetDetachWord(1);
  // Both paths from base to top are cut by a non-zero detach word, so the bit stops at the sides
  // and top never learns of the change.
  Part(base)->SetChanged(1);
  EXPECT_EQ(Part(left)->GetChangedBits(), 0u);
  EXPECT_EQ(Part(top)->GetChangedBits(), 0u);
  // The roots' updates reach only changed chains: the base waits for its own update.
  MDependency::UpdateAll();
  EXPECT_TRUE(UpdateLog().empty());
  Part(base)->Update();
  EXPECT_EQ(UpdateLog(), Names{"base"});
}

TEST_F(MDependencyTest, UpdateAllStartsFromTheRoots) {
  MObjectRef a = Node("a"), b = Node("b");
  ASSERT_TRUE(Part(b)->AddDependency(a));
  Part(a)->SetChanged(1);
  // Since a is not a root, UpdateAll can get to it only by way of b, and still has to run it
  // first.
  EXPECT_FALSE(Part(a)->IsRoot());
  MDependency::UpdateAll();
  EXPECT_EQ(UpdateLog(), (Names{"a", "b"}));
}

TEST_F(MDependencyTest, DestroyingTheDependentReturnsItsSourcesToTheRoots) {
  MObjectRef source = Node("source");
  {
    // This handle holds the one counted reference to the dependent, so it is destroyed at the end
    // of the block.
    MObjectRef dependent = Node("dependent");
    ASSERT_TRUE(Part(dependent)->AddDependency(source));
    // The same source may be linked twice and then lists the dependent twice. Destruction has to
    // take away both entries, or the source would keep a pointer to a dead object and stay off the
    // root list.
    ASSERT_TRUE(Part(dependent)->AddDependency(source));
    EXPECT_EQ(Part(source)->GetDependentCount(), 2u);
  }
  EXPECT_TRUE(Part(source)->IsRoot());
  EXPECT_EQ(Part(source)->GetDependentCount(), 0u);
  EXPECT_EQ(source.GetRefCount(), 1);
}

// Parts of one owner are never counted and may go in any order.
TEST_F(MDependencyTest, AnEmbeddedSourceGoingFirstLeavesNoDanglingLink) {
  TestNode dependent("dependent");
  // The permanent count keeps handles from deleting an object that lives on the stack.
  dependent.SetRefCount(MRefCounted::kPermanentCount);
  {
    TestNode source("source");
    source.SetRefCount(MRefCounted::kPermanentCount);
    MObjectRef handle;
    handle.AssignObject(&source);
    ASSERT_TRUE(dependent.AddDependency(handle));
  }
  // The source's destructor must have removed the link from the dependent. Otherwise the change
  // and update below would work with a destroyed object.
  EXPECT_EQ(dependent.GetDependencyCount(), 0u);
  dependent.SetChanged(1);
  dependent.Update();
}

// A chain far longer than the thread's stack could nest: changing, updating and destroying it.
TEST_F(MDependencyTest, ALongChainIsWalkedAndReleasedWithoutDeepNesting) {
  const int n = 100000;
  MObjectRef first = Node("first");
  MObjectRef last = first;
  for (int i = 1; i < n; ++i) {
    MObjectRef next = Node("link");
    ASSERT_TRUE(Part(next)->AddDependency(last));
    // From here on the previous node is held by its dependent's link, apart from the first one,
    // which also has its own handle.
    last = next;
  }
  Part(first)->SetChanged(2);
  EXPECT_EQ(Part(last)->GetChangedBits(), 1u);
  Part(last)->Update();
  EXPECT_EQ(UpdateLog().size(), size_t(n));
  EXPECT_EQ(UpdateLog().front(), "first");
  EXPECT_EQ(Part(last)->GetChangedBits(), 0u);
  // Releasing first frees nothing, as the second node still counts it. Releasing last then sets
  // off the destruction of the whole chain, one node after another, which plain recursion would
  // nest 100000 deep.
  first.Release();
  last.Release();
}

TEST_F(MDependencyTest, ACopyHasTheSameSourcesAndNoDependents) {
  MObjectRef source = Node("source");
  MObjectRef original("TestPoint");
  ASSERT_TRUE(Part(original)->AddDependency(source));
  MObjectRef later("TestPoint");
  // Gives the original a dependent, so that the checks can show the copy does not take it over.
  ASSERT_TRUE(Part(later)->AddDependency(original));
  Part(original)->SetDetachWord(9);

  MObjectRef copy;
  ASSERT_TRUE(copy.CreateLike(original));
  EXPECT_EQ(copy.GetRefCount(), 1);
  EXPECT_EQ(Part(copy)->GetDetachWord(), 9u);
  ASSERT_EQ(Part(copy)->GetDependencyCount(), 1u);
  EXPECT_EQ(Part(copy)->GetDependency(0).GetObject(), source.GetObject());
  // The copy registers itself with the source, so the source lists the original and the copy.
  EXPECT_EQ(Part(source)->GetDependentCount(), 2u);
  EXPECT_EQ(Part(copy)->GetDependentCount(), 0u);
  EXPECT_TRUE(Part(copy)->IsRoot());
}

}  // namespace
