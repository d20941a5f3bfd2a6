#pragma once
// MImportDialogState: the rules of the Import Images dialog that need no window: its
// conversion mode and file format, which controls it shows and enables, the file filters of
// the source list, and the order in which a manual import takes the chosen files.
#include <cstdint>
#include <string>
#include <vector>

class MImportDialogState {
 public:
  // The file formats of the format combo, in its order.
  enum class Format : int { kAutoDetection = 0, kManual = 1 };
  static constexpr const char* kFormatTexts[] = {"Auto Detection", "Manual"};

  // The filter list of the source files (string resource 61448).
  static constexpr const char* kFilterText =
      "Image Files (*.ima),*.ima | Image Files (ima*.*), ima*.* | CT Files (*.ct), *.ct | CT "
      "Files (ct*.*), ct*.* | XP Files (*.xp), *.xp | All Files (*.*) , *.*";

  struct Filter {
    std::string description;
    std::string pattern;
  };

  // What the controls show, from the dialog's state.
  struct Controls {
    bool modesVisible;  // CT, MR, Minimal and Compression
    bool convertEnabled;
    bool removeEnabled;
    bool addEnabled;
  };

  // The conversion mode (MMediumEntry::kModeCT, kModeMR, kModeMinimal) and the format.
  uint32_t conversionMode = 0;
  Format format = Format::kAutoDetection;

  // The controls for a target tree with `targetItems` items of which one is selected or not,
  // and a source list with `selectedFiles` selected.
  Controls ControlsFor(bool targetHasItems, bool targetHasSelection, int selectedFiles) const;

  // The filters of `text`: tokens cut at '|' and ',' (blanks and separators before a token
  // skipped), alternating description and pattern, each trimmed, until a description or a
  // pattern is empty.
  static std::vector<Filter> ParseFilters(const char* text);
  // Whether a file name matches a pattern: a null pattern (no filter chosen) matches every
  // name; otherwise the name and the extension match by wildcard the pattern's part before its
  // first '.' and the part from that '.' on (MFileName::Match). A pattern without '.' matches
  // the name part alone.
  static bool Matches(const char* pattern, const char* fileName);

  // The digits of a name in order, extension included ("ct012.5" → "0125").
  static std::string DigitsOf(const char* name);
  // Orders two names by the numbers their digits make, of any length: leading zeros dropped,
  // then the shorter number first, then digit by digit → <0, 0, >0. A name without digits
  // counts as 0.
  static int CompareDigitNumbers(const char* first, const char* second);
  // The positions of `names` in the order a manual import takes them: by CompareDigitNumbers,
  // names of equal number in their list order.
  static std::vector<size_t> ManualOrder(const std::vector<std::string>& names);
};
