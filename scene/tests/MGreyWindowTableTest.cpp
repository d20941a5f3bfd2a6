/*
 * Checks the reference-counted handle through which several holders share one 12-bit grey window.
 * Get creates the window on demand, copied handles see each other's changes, and ShareGreyWindow
 * detaches one handle by giving it a new copy.
 */
#include "scene/MGreyWindowTable.h"

#include <gtest/gtest.h>

namespace {

TEST(MGreyWindowTable, EmptyHandleReceivesTheFullRangeWindow) {
  MHandle<MGreyWindowTable> handle;
  EXPECT_EQ(handle.GetPtr(), nullptr);
  MGreyWindow12* window = handle.Get();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->GetLow(), 0);
  EXPECT_EQ(window->GetHigh(), 4095);
  EXPECT_EQ(window->GetTable()[2048], 128);
  EXPECT_EQ(handle.GetRefCount(), 1);
}

TEST(MGreyWindowTable, HoldersShareOneWindow) {
  MHandle<MGreyWindowTable> document;
  document.Get()->SetRange(100, 356);
  MHandle<MGreyWindowTable> view(document);
  EXPECT_EQ(document.GetRefCount(), 2);
  EXPECT_EQ(view.Get(), document.Get());
  view.Get()->SetRange(0, 1000);
  EXPECT_EQ(document.Get()->GetHigh(), 1000);
}

TEST(MGreyWindowTable, ShareGreyWindowGivesTheHandleAFreshCopy) {
  MGreyWindow12 window;
  window.SetRange(100, 356);
  MHandle<MGreyWindowTable> document;
  // Creates the window first, so that view and document hold the same object before the
  // replacement.
  document.Get();
  MHandle<MGreyWindowTable> view(document);

  ASSERT_TRUE(ShareGreyWindow(document, window));
  EXPECT_EQ(document.GetRefCount(), 1);
  EXPECT_FALSE(document.IsSame(view));
  EXPECT_EQ(view.GetRefCount(), 1);
  // The other holder keeps the default window it shared before.
  EXPECT_EQ(view.Get()->GetHigh(), 4095);
  EXPECT_EQ(document.Get()->GetLow(), 100);
  EXPECT_EQ(document.Get()->GetTable()[228], 128);

  window.SetRange(0, 10);
  EXPECT_EQ(document.Get()->GetHigh(), 356);
}

}  // namespace
