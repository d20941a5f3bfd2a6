#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/MStringList.h"

namespace {

std::vector<std::string> ItemsOf(const MStringList& list) {
  std::vector<std::string> items;
  for (int32_t i = 0; i < list.GetCount(); ++i) items.emplace_back(list.GetItem(i));
  return items;
}

TEST(MStringList, ParseDefinitionReadsTheCountAndTheItems) {
  const std::string longWord(MStringList::kItemSize, 'w');
  struct Case {
    std::string text;
    bool ok;
    std::vector<std::string> items;
  } const cases[] = {
      {" 3 low mid high : LEVEL", true, {"low", "mid", "high"}},
      {"\t2   left\tright : SIDE", true, {"left", "right"}},
      // The colon ends the list early; the items not given stay empty.
      {" 3 one : NAME", true, {"one", "", ""}},
      {" 2 a b c : NAME", true, {"a", "b"}},
      {" 0 : NAME", true, {}},
      {" 2 " + longWord.substr(1) + " b : NAME", true, {longWord.substr(1), "b"}},
      {" 2 " + longWord + " b : NAME", false, {"", ""}},
      {" many : NAME", false, {}},
      {" -1 : NAME", false, {}},
      {" 40000 : NAME", false, {}},
  };
  for (const Case& c : cases) {
    MStringList list;
    EXPECT_EQ(list.ParseDefinition(c.text.c_str()), c.ok) << c.text;
    EXPECT_EQ(ItemsOf(list), c.items) << c.text;
  }
}

TEST(MStringList, SelectByIndexTakesTheCRemainder) {
  MStringList list;
  ASSERT_TRUE(list.ParseDefinition(" 3 low mid high : LEVEL"));
  struct Case {
    int16_t value;
    int16_t index;
    const char* text;  // nullptr: no item selected
  } const cases[] = {
      {0, 0, "low"}, {2, 2, "high"}, {4, 1, "mid"}, {-1, -1, nullptr}, {-5, -2, nullptr}};
  for (const Case& c : cases) {
    list.SelectByIndex(c.value);
    EXPECT_EQ(list.GetIndex(), c.index) << c.value;
    char text[MStringList::kItemSize] = "unchanged";
    EXPECT_EQ(list.GetText(text), c.text != nullptr) << c.value;
    EXPECT_STREQ(text, c.text != nullptr ? c.text : "unchanged") << c.value;
  }
}

TEST(MStringList, AListWithoutItemsKeepsItsSelection) {
  MStringList list;
  list.SelectByIndex(7);
  EXPECT_EQ(list.GetIndex(), 0);
  char text[MStringList::kItemSize] = "unchanged";
  EXPECT_FALSE(list.GetText(text));
  EXPECT_STREQ(text, "unchanged");
}

TEST(MStringList, SelectByTextMatchesTheFirstWordExactly) {
  MStringList list;
  ASSERT_TRUE(list.ParseDefinition(" 4 low mid high : LEVEL"));
  list.SelectByIndex(2);
  struct Case {
    const char* text;
    bool found;
    int16_t index;
  } const cases[] = {
      {"mid", true, 1},     {"  low trailing words", true, 0},
      {"MID", false, 0},    {"mi", false, 0},
      {"midway", false, 0}, {"", false, 0},
      {"   ", false, 0},
  };
  for (const Case& c : cases) {
    list.SelectByIndex(2);
    EXPECT_EQ(list.SelectByText(c.text), c.found) << c.text;
    EXPECT_EQ(list.GetIndex(), c.found ? c.index : 2) << c.text;
  }
}

TEST(MStringList, AssignCopiesItemsAndSelectionDeeply) {
  MStringList source;
  ASSERT_TRUE(source.ParseDefinition(" 2 yes no : ANSWER"));
  source.SelectByIndex(1);
  MStringList copy;
  copy.Assign(source);
  source.Clear();
  EXPECT_EQ(source.GetCount(), 0);
  EXPECT_EQ(source.GetIndex(), 0);
  EXPECT_EQ(ItemsOf(copy), (std::vector<std::string>{"yes", "no"}));
  char text[MStringList::kItemSize];
  ASSERT_TRUE(copy.GetText(text));
  EXPECT_STREQ(text, "no");
}

}  // namespace
