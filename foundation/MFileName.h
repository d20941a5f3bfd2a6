#pragma once
// The system's file and directory name, kept as four parts: drive, directory, name and
// extension.
//
// Paths are parsed with both '\' and '/' as separators and with a drive prefix ("C:") or a
// UNC server part ("\\server"); the parts keep the form they were written in. Paths built
// from the parts are native: every separator becomes '/'. A full path is limited to
// kMaxPath (260) characters: longer input is refused and a path that would grow longer is
// built as an empty text, so nothing is ever cut into a different, valid-looking path.
//
// The object holds its parts on the heap and its path buffer inline, and holds no pointer
// into itself: it stays valid when its bytes are moved (containers move elements by raw
// bytes).
#include <cstdint>

class MString;

// Start and length of one part of a split path; start -1 when the part is absent. A present
// part is never empty.
struct MPathPart {
  int32_t start = -1;
  int32_t length = 0;

  bool IsPresent() const { return start >= 0; }
};

// The parts of a path, as positions inside the path text. Each part runs to the start of the
// next part present.
struct MPathSplit {
  MPathPart drive;
  MPathPart directory;
  MPathPart name;
  MPathPart extension;
};

class MFileName {
 public:
  static constexpr int32_t kMaxPath = 260;
  static constexpr int32_t kPathBufferSize = kMaxPath + 1;
  // Part flags of Compare; kCaseSensitive may be added to any of them.
  static constexpr uint32_t kDrive = 1;
  static constexpr uint32_t kDirectory = 2;
  static constexpr uint32_t kName = 4;
  static constexpr uint32_t kExtension = 8;
  static constexpr uint32_t kAllParts = 15;
  static constexpr uint32_t kCaseSensitive = 0x1000;
  // Pass as the counter of MakeTempName to use the process-wide counter.
  static constexpr uint16_t kSharedCounter = 0xFFFF;

  // Empty: all parts absent.
  MFileName() = default;
  MFileName(const MFileName& other);
  MFileName(MFileName&& other) noexcept;
  // SetPath(path, dirOnly).
  explicit MFileName(const char* path, bool dirOnly = false);
  // SetDrive(drive), SetDirectory(dir), SetName(name, 256), SetExtension(ext, 256): the name
  // and the extension are cleaned.
  MFileName(const char* drive, const char* dir, const char* name, const char* ext);
  ~MFileName();

  // Deep copies of the four parts; the target's parts are freed first.
  MFileName& operator=(const MFileName& other);
  MFileName& operator=(MFileName&& other) noexcept;
  void Assign(const MFileName& other) { *this = other; }
  // SetPath(path, false).
  MFileName& operator=(const char* path);

  // Frees the four parts; the object is empty afterwards.
  void Free();
  // Forgets the four parts without freeing them: only for an object in raw memory whose
  // bytes were copied elsewhere.
  void Clear();
  // True when all four parts are absent.
  bool IsEmpty() const;

  // --- Parts -------------------------------------------------------------------------------

  // Splits `path` (see SplitPath) and stores the parts present; no cleaning is applied.
  // → false, with the object empty, for a null or empty path or one longer than kMaxPath.
  bool SetPath(const char* path, bool dirOnly);
  // Replace the part by an unchanged copy of the text; null clears it.
  void SetDrive(const char* text);
  void SetDirectory(const char* text);
  // Replace the part by the first `maximum` characters of the text, cleaned: every character
  // that is not an ASCII letter or digit, not one of "&$%'-_@~!()" and not a wildcard "?*"
  // becomes a blank (for the extension the dot also stays). Null clears the part; the text
  // may be empty.
  void SetName(const char* text, int32_t maximum);
  void SetExtension(const char* text, int32_t maximum);
  // Splits the text at its first dot into SetName(before, maxName) and, when there is a dot,
  // SetExtension(dot and rest, maxExt); without a dot the extension stays. Null clears both.
  void SetFileName(const char* text, int32_t maxName, int32_t maxExt);

  const char* GetDrive() const { return drive_; }
  const char* GetDirectory() const { return directory_; }
  const char* GetName() const { return name_; }
  const char* GetExtension() const { return extension_; }

  // The path buffer (kPathBufferSize bytes), scratch space of the path-building calls.
  char* GetBuffer() { return path_; }
  // SetPath of the buffer's own text.
  bool ParseBuffer(bool dirOnly);

  // --- Building paths (into the path buffer; valid until the next such call) --------------

  // drive + (separator when there is a drive and the directory does not start with one) +
  // directory + (separator when there is a name and the directory does not end with one) +
  // name + (dot when the extension does not start with one) + extension, every separator as
  // '/'. A directory without drive and without a leading separator ("sub\x.img") stays
  // relative to the current directory ("sub/x.img"). Empty when the path would be longer than
  // kMaxPath.
  const char* GetPath() const;
  // The same up to the directory; with keepTrailing false one separator at the very end is
  // removed.
  const char* GetDirectoryPath(bool keepTrailing) const;
  // name + (dot when needed) + extension.
  const char* GetNameWithExtension() const;

  // --- Comparison and matching -------------------------------------------------------------

  // Two null parts are equal, one null part is unequal; otherwise equal as strings,
  // case-insensitive unless kCaseSensitive is in flags. '\' and '/' count as equal.
  static bool ComparePart(const char* a, const char* b, uint32_t flags);
  // True when the parts selected by flags (kDrive, kDirectory, kName, kExtension) are equal;
  // directories that differ only by one trailing separator count as equal.
  bool Compare(const MFileName& other, uint32_t flags) const;
  // Compare(other, kAllParts).
  bool IsSame(const MFileName& other) const { return Compare(other, kAllParts); }
  // Wildcard test of one part: '?' matches any character, '*' ends the test with a match;
  // only the common length is compared, upper-case. An absent part matches a null pattern
  // and the pattern "*" (name) or ".*" (extension).
  bool MatchName(const char* pattern) const;
  bool MatchExtension(const char* pattern) const;
  bool Match(const char* namePattern, const char* extensionPattern) const;

  // --- File system -------------------------------------------------------------------------
  // A name "has a file part" when its name or its extension is present (".profile" has only
  // an extension); without one it names a directory.

  // A file: true when it can be opened for reading. A directory: true when it exists.
  bool Exists() const;
  // The file's length in bytes; -1 for a directory name or a file that cannot be opened.
  int32_t GetFileSize() const;
  // A file: deletes it → true when it was deleted. A directory: removes it and then each
  // parent directory up to the root, one level at a time, stopping at the first that cannot
  // be removed (not empty) → true when the directory itself was removed.
  bool Remove() const;
  // Creates the directory part level by level from the root; levels that exist already are
  // no error → true when the whole directory exists afterwards. On false a given `error` gets
  // the system's text for why the first level that could not be made was refused.
  bool CreateDirectories(MString* error = nullptr) const;
  // Copies the file named by `source` into the file named by this object in 64 KB blocks.
  // The same file (IsSame) is not copied → true. False when a file cannot be opened, a write
  // falls short or the target cannot be closed cleanly.
  bool CopyFrom(const MFileName& source) const;
  // The full path of the running program → false when it cannot be found.
  bool SetFromProgramPath();
  // The current working directory, as a directory only → false when it cannot be found.
  bool SetFromCurrentDirectory();
  // Makes the name of a file that does not exist yet and creates that file, empty and
  // exclusively, so no other process can take the same name. Directory: `directory`, or the
  // temporary directory when null. Name: prefix (or "~qor") and the counter in decimal;
  // extension: `extension` or ".tmp". Counter kSharedCounter uses the process-wide counter
  // (initially 1), which then keeps the value after the number used. Tries each counter value
  // once, in order, wrapping at 16 bits; a name taken by another file is skipped. When the
  // file cannot be created for another reason (missing directory) the name is kept uncreated.
  // When every number is taken the object is left empty. → the counter after the number used.
  uint16_t MakeTempName(const char* directory, const char* prefix, const char* extension,
                        uint16_t counter);
  // For 8.3 media: a name longer than 8 characters is cut to 7; with mode 0 or 1 every
  // remaining character that is not an ASCII letter or digit becomes '_', and a dot ends the
  // name there.
  void MakeShortName(int32_t mode);
  // Resolves `relative` against this name: its drive, name and extension replace this one's
  // when present; its directory replaces this one's when it starts with a separator, and is
  // otherwise appended component by component, "." skipped and ".." stepping back over one
  // component (processing stops when there is none left to step back over).
  void ApplyRelative(const MFileName& relative);

  // Splits `path` into its parts (positions inside path). With dirOnly everything after the
  // drive is directory. "." is a directory. False, with every part absent, for a null or empty
  // path.
  static bool SplitPath(const char* path, bool dirOnly, MPathSplit& parts);

 private:
  bool HasFilePart() const;

  char* drive_ = nullptr;
  char* directory_ = nullptr;
  char* name_ = nullptr;
  char* extension_ = nullptr;
  mutable char path_[kPathBufferSize] = {};
};
