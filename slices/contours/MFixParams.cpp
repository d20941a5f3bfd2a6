#include "slices/contours/MFixParams.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>
#include <system_error>

#include "platform/ReplacingFile.h"

namespace {

// Longest key and longest value text the reader takes; anything longer is a damaged file.
constexpr size_t kMaxToken = 255;

// Hands every stored field of `p` to `visit` with its key, in file order. The one-byte flags
// are passed as uint8_t, the two-byte values as uint16_t.
template <class Params, class Visit>
void VisitStoredFields(Params& p, Visit visit) {
  visit("maximum_tolerantie_voor_gaten", p.maxGapTolerance);
  visit("aantal_stappen", p.stepCount);
  visit("minimum_contourlengte_OC", p.minOuterContourLength);
  visit("minimum_contourlengte_GC", p.minGlobalContourLength);
  visit("kritische_hoek_tss_2_vectoren", p.criticalAngle);
  visit("gaten_dicht_met_volgorde_voorkeur", p.closeGapsByPreference);
  visit("alles_sluiten_achteraf", p.closeAllAfterwards);
  visit("nabewerking", p.postProcessing);
  visit("laag_arceren", p.hatchLayer);
  visit("gelijke_punten_reductie", p.reduction.equalPointReduction);
  visit("gelijke_punten_reductie_parameter", p.reduction.equalPointParameter);
  visit("nabije_punten_reductie", p.reduction.nearPointReduction);
  visit("nabije_punten_reductie_parameter", p.reduction.nearPointParameter);
  visit("pieken_reductie", p.reduction.peakReduction);
  visit("data_reductie", p.reduction.dataReduction);
  visit("data_reductie_parameter", p.reduction.dataReductionParameter);
  visit("lussen_reductie", p.reduction.loopReduction);
  visit("lussen_reductie_parameter", p.reduction.loopReductionParameter);
  visit("filter_status", p.filterStatus);
  visit("gelijke_punten_reductie_parameter_fijn", p.equalPointParameterFine);
  visit("data_reductie_parameter_fijn", p.dataReductionParameterFine);
  visit("gelijke_punten_reductie_parameter_ruw", p.equalPointParameterCoarse);
  visit("data_reductie_parameter_ruw", p.dataReductionParameterCoarse);
  visit("snijdende_contouren_reductie", p.reduction.crossingContourReduction);
}

// Number texts in the C locale.
void AppendNumber(std::string& text, int32_t value) {
  char buffer[16];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  text.append(buffer, result.ptr);
}
void AppendNumber(std::string& text, uint16_t value) { AppendNumber(text, int32_t(value)); }
void AppendNumber(std::string& text, uint8_t value) { AppendNumber(text, int32_t(value)); }
void AppendNumber(std::string& text, float value) {
  // "%f" of the float widened to double: up to 39 digits before the point, six after.
  char buffer[64];
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, double(value), std::chars_format::fixed, 6);
  text.append(buffer, result.ptr);
}

bool IsBlank(int c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Reads the next word of blank-separated text, as fscanf's "%s" does. False at the end of the
// file and for a word longer than kMaxToken (`tooLong` then set).
bool ReadWord(std::FILE* stream, std::string& word, bool& tooLong) {
  word.clear();
  tooLong = false;
  int c;
  do {
    c = std::getc(stream);
  } while (c != EOF && IsBlank(c));
  while (c != EOF && !IsBlank(c)) {
    if (word.size() == kMaxToken) {
      tooLong = true;
      return false;
    }
    word.push_back(char(c));
    c = std::getc(stream);
  }
  return !word.empty();
}

// The whole word as a number of the field's kind, as the C library's "%d", "%hu" and "%f"
// read them (an optional sign, decimal digits; a float also with a point and an exponent).
template <class T>
bool ParseInteger(const std::string& word, T& value, bool allowMinus) {
  const char* first = word.data();
  const char* last = first + word.size();
  if (first != last && *first == '+') ++first;
  if (!allowMinus && first != last && *first == '-') return false;
  const auto result = std::from_chars(first, last, value);
  return result.ec == std::errc() && result.ptr == last;
}
bool Parse(const std::string& word, int32_t& value) { return ParseInteger(word, value, true); }
bool Parse(const std::string& word, uint16_t& value) { return ParseInteger(word, value, false); }
bool Parse(const std::string& word, uint8_t& value) {
  uint16_t wide;
  if (!Parse(word, wide)) return false;
  value = uint8_t(wide & 0xFF);
  return true;
}
bool Parse(const std::string& word, float& value) {
  const char* first = word.data();
  const char* last = first + word.size();
  if (first != last && *first == '+') ++first;
  float parsed;
  const auto result = std::from_chars(first, last, parsed);
  if (result.ec != std::errc() || result.ptr != last || !std::isfinite(parsed)) return false;
  value = parsed;
  return true;
}

}  // namespace

bool MFixParams::Write(MString& message) const {
  std::string text;
  VisitStoredFields(*this, [&text](const char* key, const auto& value) {
    text += key;
    text += ' ';
    AppendNumber(text, value);
    text += '\n';
  });
  const char* path = parameterFile.GetPath();
  vx::platform::ReplacingFile file;
  if (!file.Open(path, false, 0666, vx::platform::ReplacingFile::SpecialTarget::kRefuse)) {
    message.Format("Cannot write the parameter file \"%s\": %s", path, file.SystemError());
    return false;
  }
  if (std::fwrite(text.data(), 1, text.size(), file.Stream()) != text.size() || !file.Commit()) {
    message.Format("Cannot write the parameter file \"%s\": %s", path, file.SystemError());
    file.Abandon();
    return false;
  }
  return true;
}

bool MFixParams::Read(MString& message) {
  const char* path = parameterFile.GetPath();
  std::FILE* stream = std::fopen(path, "r");
  if (stream == nullptr) {
    message.Format("Cannot open the parameter file \"%s\"", path);
    return false;
  }
  MFixParams read = *this;
  int32_t line = 0;
  bool ok = true;
  std::string word;
  VisitStoredFields(read, [&](const char* key, auto& value) {
    if (!ok) return;
    ++line;
    bool tooLong = false;
    if (!ReadWord(stream, word, tooLong)) {
      if (tooLong) {
        message.Format("The parameter file \"%s\" is damaged: the key of line %d is too long", path,
                       int(line));
      } else {
        message.Format("The parameter file \"%s\" ends before line %d", path, int(line));
      }
      ok = false;
      return;
    }
    if (!ReadWord(stream, word, tooLong) || !Parse(word, value)) {
      message.Format("The parameter file \"%s\" is damaged: line %d holds no value for \"%s\"",
                     path, int(line), key);
      ok = false;
    }
  });
  std::fclose(stream);
  if (ok) *this = read;
  return ok;
}

MFixParams& FixParams() {
  static MFixParams params;
  return params;
}
