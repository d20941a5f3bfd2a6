#pragma once
// A plain text logger. Each line is appended to the file, which is opened and closed for every
// line so the log survives a crash. A line reads "000042 | " followed by two dots per
// indentation level and the text; the first line of a logger is preceded by a banner with the
// date and time. Failing writes are silently dropped.
#include <cstdarg>
#include <cstdint>

class MLog {
 public:
  static constexpr int kMaxFileNameLength = 127;
  static constexpr uint16_t kMaxIndent = 40;

  // With a name: enabled, the name cut to kMaxFileNameLength characters. With null: disabled.
  explicit MLog(const char* fileName);

  // Writes one line; a null format writes an empty numbered line end only.
  void Log(const char* format, ...) __attribute__((format(printf, 2, 3)));
  // Writes one line, then indents by one level.
  void LogEnter(const char* format, ...) __attribute__((format(printf, 2, 3)));
  // One level less, without a lower bound: below level 0 the lines carry no dots.
  void LogLeave();
  // 0 gives 1, above kMaxIndent gives kMaxIndent.
  void SetIndent(uint16_t level);
  // One level up or down, unclamped.
  void ChangeIndent(bool up);

  bool IsEnabled() const { return enabled_ != 0; }
  uint16_t LineCount() const { return lineCount_; }
  uint16_t Indent() const { return indent_; }
  const char* FileName() const { return fileName_; }

 private:
  void WriteLine(const char* format, va_list arguments) __attribute__((format(printf, 2, 0)));

  uint16_t enabled_;
  uint16_t lineCount_;
  uint16_t indent_;
  char fileName_[kMaxFileNameLength + 1];
};
