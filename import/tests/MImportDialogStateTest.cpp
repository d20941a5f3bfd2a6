// The windowless rules of the Import Images dialog: the filter list from its resource text,
// matching names against a filter, the number order of a manual import, and the controls the
// state shows.
#include "import/MImportDialogState.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(MImportDialogStateTest, FiltersComeInPairsUntilOneIsEmpty) {
  // The resource text is cut at commas and bars into alternating descriptions and patterns, and
  // the resulting order must match the expected list entry by entry.
  const auto filters = MImportDialogState::ParseFilters(MImportDialogState::kFilterText);
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"Image Files (*.ima)", "*.ima"}, {"Image Files (ima*.*)", "ima*.*"},
      {"CT Files (*.ct)", "*.ct"},      {"CT Files (ct*.*)", "ct*.*"},
      {"XP Files (*.xp)", "*.xp"},      {"All Files (*.*)", "*.*"}};
  // A fatal check, because the loop below indexes filters by the expected size and would read past
  // the end of a shorter list.
  ASSERT_EQ(filters.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(filters[i].description, expected[i].first);
    EXPECT_EQ(filters[i].pattern, expected[i].second);
  }
  // Only the number of filters is checked here. A description without a pattern adds nothing, so
  // "A, *.a | B" gives 1. In the longer text the tokens are A, *.a, *.b, C and *.c, which make two
  // pairs and a leftover.
  const struct {
    const char* text;
    size_t count;
  } malformed[] = {{nullptr, 0},   {"", 0},          {"|,,|", 0},           {"Only a description", 0},
                   {"A, *.a | B", 1}, {"A,*.a|,*.b|C,*.c", 2} /* separators in a row make no empty token */, {"  A  ,  *.a  ", 1}};
  for (const auto& c : malformed) {
    SCOPED_TRACE(c.text == nullptr ? "(null)" : c.text);
    EXPECT_EQ(MImportDialogState::ParseFilters(c.text).size(), c.count);
  }
}

TEST(MImportDialogStateTest, NamesMatchTheFiltersPartsByWildcard) {
  // Case is ignored, and "ima*.*" accepts "ima0003", so the dot in the pattern does not require
  // one in the name. A null pattern lets the name through, while an empty name still fails "*.ct".
  const struct {
    const char* pattern;
    const char* name;
    bool matches;
  } cases[] = {{"*.ima", "head0001.ima", true}, {"*.ima", "HEAD.IMA", true},
               {"*.ima", "head.img", false},    {"ima*.*", "ima0003.dat", true},
               {"ima*.*", "ima0003", true},     {"ima*.*", "head.ima", false},
               {"ct*.*", "ct12", true},         {"*.*", "anything.at.all", true},
               {nullptr, "chosen nothing", true}, {"*.ct", "", false}};
  for (const auto& c : cases) {
    // The null pattern has to be replaced before this point, since building a std::string from a
    // null pointer is undefined.
    SCOPED_TRACE(std::string(c.pattern == nullptr ? "(null)" : c.pattern) + " " + c.name);
    EXPECT_EQ(MImportDialogState::Matches(c.pattern, c.name), c.matches);
  }
}

TEST(MImportDialogStateTest, ManualFilesGoInTheOrderOfTheirNumbersOfAnyLength) {
  const struct {
    const char* first;
    const char* second;
    int order;
  } cases[] = {{"ct2.ima", "ct10.ima", -1},
               {"ct0010", "ct10", 0},  // leading zeros dropped
               {"a1b2.c3", "x124", -1},  // every digit, the extension's too: 123 < 124
               {"s99999999999999999999", "s100000000000000000000", -1},  // past 64 bits
               {"s4294967297", "s2", 1},  // a 32-bit parse would wrap to 1
               {"plain", "0", 0},         // no digits counts as 0
               {"plain", "ct1", -1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.first) + " " + c.second);
    EXPECT_EQ(MImportDialogState::CompareDigitNumbers(c.first, c.second), c.order);
    // Swapping the names must flip the sign exactly, and a tie stays 0. A sort relies on this
    // symmetry.
    EXPECT_EQ(MImportDialogState::CompareDigitNumbers(c.second, c.first), -c.order);
  }
  // DigitsOf keeps the leading zero, so dropping zeros belongs to the comparison. ManualOrder
  // returns indexes into its input: the keys 10, 2, 2, 1 and 0 give 4, 3, 1, 2, 0, with "i2" ahead
  // of "b02" because it came first.
  EXPECT_EQ(MImportDialogState::DigitsOf("ct012.5"), "0125");
  // Equal numbers keep the list's order.
  EXPECT_EQ(MImportDialogState::ManualOrder({"i10", "i2", "b02", "i1", "none"}),
            (std::vector<size_t>{4, 3, 1, 2, 0}));
}

TEST(MImportDialogStateTest, TheControlsFollowTheFormatAndTheSelections) {
  MImportDialogState state;
  // With nothing selected and a zero count the three buttons are off, while the mode controls
  // depend on the format and show for the default one.
  auto controls = state.ControlsFor(false, false, 0);
  EXPECT_TRUE(controls.modesVisible);
  EXPECT_FALSE(controls.convertEnabled);
  EXPECT_FALSE(controls.removeEnabled);
  EXPECT_FALSE(controls.addEnabled);
  // ControlsFor works from the format at the time of the call, so the controls must be asked for
  // again after this change.
  state.format = MImportDialogState::Format::kManual;
  controls = state.ControlsFor(true, true, 2);
  EXPECT_FALSE(controls.modesVisible) << "manual conversion hides CT/MR/Minimal and Compression";
  EXPECT_TRUE(controls.convertEnabled);
  EXPECT_TRUE(controls.removeEnabled);
  EXPECT_TRUE(controls.addEnabled);
}

}  // namespace
