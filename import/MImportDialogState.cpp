/*
 * Works out the import dialog's answers from plain values, so they can be had without a window.
 * ControlsFor reads the stored format; the static functions depend on their arguments alone.
 * ParseFilters cuts the filter text into description and pattern pairs, and such a pattern is what
 * Matches splits again at its dot. ManualOrder sorts positions with CompareDigitNumbers, which
 * compares digit text instead of converting it, so long numbers cannot overflow.
 */
#include "import/MImportDialogState.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <numeric>

#include "foundation/MFileName.h"

namespace {

std::string Trimmed(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return std::string();
  const size_t last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

// The number of a digit string without its leading zeros.
std::string Significant(const std::string& digits) {
  const size_t first = digits.find_first_not_of('0');
  return first == std::string::npos ? std::string() : digits.substr(first);
}

}  // namespace

MImportDialogState::Controls MImportDialogState::ControlsFor(bool targetHasItems,
                                                             bool targetHasSelection,
                                                             int selectedFiles) const {
  return Controls{format == Format::kAutoDetection, targetHasItems, targetHasSelection,
                  selectedFiles > 0};
}

std::vector<MImportDialogState::Filter> MImportDialogState::ParseFilters(const char* text) {
  std::vector<std::string> tokens;
  const std::string all = text == nullptr ? "" : text;
  size_t at = 0;
  while (at < all.size()) {
    // Blanks and separators before a token are skipped.
    while (at < all.size() && std::strchr(" \t|,", all[at]) != nullptr) ++at;
    if (at >= all.size()) break;
    const size_t end = all.find_first_of("|,", at);
    // "A (*.a), *.a | B" gives the tokens "A (*.a)", "*.a" and "B". Adjacent separators collapse,
    // so an empty field holds no place and shifts the pairing after it.
    tokens.push_back(Trimmed(all.substr(at, end == std::string::npos ? std::string::npos : end - at)));
    at = end == std::string::npos ? all.size() : end + 1;
  }
  std::vector<Filter> filters;
  // The bound i + 1 leaves out a last description that has no pattern, such as the lone "B" above.
  for (size_t i = 0; i + 1 < tokens.size(); i += 2) {
    if (tokens[i].empty() || tokens[i + 1].empty()) break;
    filters.push_back({tokens[i], tokens[i + 1]});
  }
  return filters;
}

bool MImportDialogState::Matches(const char* pattern, const char* fileName) {
  if (pattern == nullptr) return true;
  MFileName name;
  if (fileName == nullptr || !name.SetPath(fileName, false)) return false;
  const char* dot = std::strchr(pattern, '.');
  if (dot == nullptr) return name.MatchName(pattern);
  // The dot stays with the extension: "ima*.*" becomes "ima*" and ".*".
  const std::string namePattern(pattern, size_t(dot - pattern));
  return name.Match(namePattern.c_str(), dot);
}

std::string MImportDialogState::DigitsOf(const char* name) {
  std::string digits;
  for (const char* c = name; c != nullptr && *c != '\0'; ++c)
    if (std::isdigit(static_cast<unsigned char>(*c))) digits += *c;
  return digits;
}

int MImportDialogState::CompareDigitNumbers(const char* first, const char* second) {
  const std::string a = Significant(DigitsOf(first));
  const std::string b = Significant(DigitsOf(second));
  // Without leading zeros the longer number is the larger: "ct012" gives "12", which comes after
  // "9". At equal length, text order is number order.
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  return a.compare(b) < 0 ? -1 : (a == b ? 0 : 1);
}

std::vector<size_t> MImportDialogState::ManualOrder(const std::vector<std::string>& names) {
  std::vector<size_t> order(names.size());
  std::iota(order.begin(), order.end(), size_t(0));
  // Positions are sorted and the names stay put: "ct10", "ct9", "ct009" give 1, 2, 0.
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    return CompareDigitNumbers(names[a].c_str(), names[b].c_str()) < 0;
  });
  return order;
}
