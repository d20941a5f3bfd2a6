/*
 * Keeps a tree of text values in one file that is read, changed and rewritten as a whole. Each
 * public read, write or delete loads the file into a fresh Store, works on that, and after a
 * change serializes all of it back; nothing is cached between calls. The tree is held flat: every
 * key is an entry with its full list of levels, and parent and child are related only by a shared
 * prefix. The parser and the serializer must stay exact inverses, because a single line the parser
 * refuses makes the whole store fail to load.
 */
#include "platform/RegistryStore.h"

#include <sys/stat.h>
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "platform/AtomicFile.h"

namespace vx::platform {
namespace {

// Store file syntax, one item per line:
//   [HKEY_CURRENT_USER\SOFTWARE\Vexora]   a key: root name and levels
//   "name"="text"                          a value of the key above; \\ \" \n \r escaped
// Blank lines and lines starting with ';' are ignored.

struct RootName {
  RegistryRoot root;
  const char* name;
};

// Used in both directions: the parser turns a name into a root with it, and RegistryRootName turns
// a root into its name and so tells valid roots from invalid ones.
constexpr RootName kRootNames[] = {
    {HKEY_CLASSES_ROOT, "HKEY_CLASSES_ROOT"},
    {HKEY_CURRENT_USER, "HKEY_CURRENT_USER"},
    {HKEY_LOCAL_MACHINE, "HKEY_LOCAL_MACHINE"},
    {HKEY_USERS, "HKEY_USERS"},
    {HKEY_PERFORMANCE_DATA, "HKEY_PERFORMANCE_DATA"},
    {HKEY_CURRENT_CONFIG, "HKEY_CURRENT_CONFIG"},
    {HKEY_DYN_DATA, "HKEY_DYN_DATA"},
};

struct Value {
  std::string name;
  std::string data;
};

// An empty `levels` is the root key itself. Levels are never empty strings and hold neither a
// backslash nor a control character, since they are written to the file unescaped.
struct Key {
  RegistryRoot root;
  std::vector<std::string> levels;
  std::vector<Value> values;
};

using Store = std::vector<Key>;

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameName(std::string_view a, std::string_view b) {
  // The sizes must be compared first: this form of std::equal reads as many characters from `b` as
  // `a` has.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return LowerAscii(x) == LowerAscii(y);
         });
}

bool HasControlCharacter(std::string_view s) {
  // Without the cast, bytes from 0x80 up (UTF-8 text) would be negative where char is signed and
  // would count as control characters.
  return std::any_of(s.begin(), s.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x20; });
}

// Unlike key levels, root names must match exactly, upper case included.
bool FindRoot(std::string_view name, RegistryRoot& root) {
  for (const RootName& r : kRootNames)
    if (name == r.name) {
      root = r.root;
      return true;
    }
  return false;
}

std::vector<std::string> SplitPath(const char* path) {
  std::vector<std::string> levels;
  std::string_view rest = path ? path : "";
  while (!rest.empty()) {
    size_t slash = rest.find('\\');
    std::string_view level = rest.substr(0, slash);
    if (!level.empty()) levels.emplace_back(level);
    // The npos case needs its own branch: npos + 1 wraps to 0, which would keep `rest` as it is
    // and loop forever.
    rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
  }
  return levels;
}

// True when `key` is the key `levels` below `root` (depth = levels.size()) or, with `orBelow`,
// any key under it.
bool KeyMatches(const Key& key, RegistryRoot root, const std::vector<std::string>& levels,
                size_t depth, bool orBelow) {
  // The length check also keeps the loop below from indexing past the key's levels.
  if (key.root != root || key.levels.size() < depth) return false;
  if (!orBelow && key.levels.size() != depth) return false;
  for (size_t i = 0; i < depth; ++i)
    if (!SameName(key.levels[i], levels[i])) return false;
  return true;
}

// Looks only at the first `depth` entries of `levels`, so a caller can search for a parent without
// building a shorter list. The pointer is good only until the store grows or shrinks.
Key* FindKey(Store& store, RegistryRoot root, const std::vector<std::string>& levels,
             size_t depth) {
  for (Key& key : store)
    if (KeyMatches(key, root, levels, depth, false)) return &key;
  return nullptr;
}

Value* FindValue(Key& key, std::string_view name) {
  for (Value& value : key.values)
    if (SameName(value.name, name)) return &value;
  return nullptr;
}

// Takes one quoted text off the front of `line`, leaving what follows it: "a"="b" becomes ="b". On
// failure `line` is unchanged, but `out` may hold part of the text.
bool ParseQuoted(std::string_view& line, std::string& out) {
  out.clear();
  if (line.empty() || line.front() != '"') return false;
  for (size_t i = 1; i < line.size(); ++i) {
    char c = line[i];
    if (c == '"') {
      line.remove_prefix(i + 1);
      return true;
    }
    if (c != '\\') {
      out += c;
      continue;
    }
    // Stepping onto the escaped character here keeps an escaped quote from ending the text; a
    // backslash at the very end has nothing to escape and fails.
    if (++i == line.size()) return false;
    switch (line[i]) {
      case '\\':
        out += '\\';
        break;
      case '"':
        out += '"';
        break;
      case 'n':
        out += '\n';
        break;
      case 'r':
        out += '\r';
        break;
      default:
        return false;
    }
  }
  return false;
}

bool ParseKeyLine(std::string_view line, Key& key) {
  // The caller has already seen the opening bracket. Only the last character counts as the closing
  // one, so a level may itself contain ']'.
  if (line.size() < 2 || line.back() != ']') return false;
  std::string_view inner = line.substr(1, line.size() - 2);
  size_t slash = inner.find('\\');
  if (!FindRoot(inner.substr(0, slash), key.root)) return false;
  key.levels.clear();
  while (slash != std::string_view::npos) {
    inner.remove_prefix(slash + 1);
    slash = inner.find('\\');
    std::string_view level = inner.substr(0, slash);
    // Stricter than SplitPath, which skips empty levels: a header such as [HKEY_USERS\] is
    // refused.
    if (level.empty() || HasControlCharacter(level)) return false;
    key.levels.emplace_back(level);
  }
  return true;
}

bool ParseValueLine(std::string_view line, Value& value) {
  if (!ParseQuoted(line, value.name)) return false;
  if (line.empty() || line.front() != '=') return false;
  line.remove_prefix(1);
  // Nothing may follow the closing quote, not even a space.
  return ParseQuoted(line, value.data) && line.empty();
}

// A name as it compares: ASCII letters in lower case.
std::string Folded(std::string_view name) {
  std::string folded(name);
  for (char& c : folded) c = LowerAscii(c);
  return folded;
}

// What makes a key unique in the store: its root and its folded levels (which hold no
// backslash).
std::string KeyIdentity(const Key& key) {
  // The root goes in as a decimal number: HKEY_CURRENT_USER\SOFTWARE\Vexora gives
  // 2147483649\software\vexora.
  std::string identity = std::to_string(key.root);
  for (const std::string& level : key.levels) {
    identity += '\\';
    identity += Folded(level);
  }
  return identity;
}

// False for any line that is not of the store's syntax, for a value before the first key and
// for a key or value that occurs twice. The keys seen so far and the value names of the current
// key are kept in hash sets: a large store must load in linear time.
bool ParseStore(std::string_view contents, Store& store) {
  store.clear();
  std::unordered_set<std::string> keys;
  std::unordered_set<std::string> names;
  while (!contents.empty()) {
    size_t lf = contents.find('\n');
    std::string_view line = contents.substr(0, lf);
    contents = lf == std::string_view::npos ? std::string_view() : contents.substr(lf + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line.front() == ';') continue;
    if (line.front() == '[') {
      Key key;
      if (!ParseKeyLine(line, key) || !keys.insert(KeyIdentity(key)).second) return false;
      store.push_back(std::move(key));
      // Value names need to be unique only within their key, so each header starts a new set.
      names.clear();
      continue;
    }
    Value value;
    if (store.empty() || !ParseValueLine(line, value)) return false;
    if (!names.insert(Folded(value.name)).second) return false;
    store.back().values.push_back(std::move(value));
  }
  return true;
}

// Line breaks have to be escaped because ParseStore splits the file into lines before it looks at
// quotes. Other control characters are written as they are.
std::string Quoted(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '"':
        out += "\\\"";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        out += c;
    }
  }
  return out + "\"";
}

// Only keys and values are in the store, so comments and blank lines of the loaded file do not
// survive a rewrite.
std::string SerializeStore(const Store& store) {
  std::string out = "; Vexora registry\n";
  for (const Key& key : store) {
    out += "\n[";
    // The name must not be null here: roots come either from FindRoot or from a caller that
    // checked them with RegistryRootName.
    out += RegistryRootName(key.root);
    for (const std::string& level : key.levels) out += "\\" + level;
    out += "]\n";
    for (const Value& value : key.values)
      out += Quoted(value.name) + "=" + Quoted(value.data) + "\n";
  }
  return out;
}

// Missing and failed are kept apart because a write may start a new store when there is no file,
// but must not replace one it could not read.
enum class LoadResult { kLoaded, kMissing, kFailed };

LoadResult LoadStore(Store& store) {
  store.clear();
  std::string path = RegistryStorePath();
  if (path.empty()) return LoadResult::kFailed;
  std::string contents;
  switch (ReadFileContents(path.c_str(), contents)) {
    case FileReadResult::kMissing:
      return LoadResult::kMissing;
    case FileReadResult::kFailed:
      return LoadResult::kFailed;
    case FileReadResult::kRead:
      break;
  }
  return ParseStore(contents, store) ? LoadResult::kLoaded : LoadResult::kFailed;
}

// Creates every missing directory of `path` (the store's directories are private: 0700).
bool MakeDirectories(const std::string& path) {
  // The search starts at 1 to skip the leading slash. For /home/u/.config it tries /home, /home/u
  // and then, with no slash left, the whole path.
  for (size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
    std::string level = path.substr(0, slash);
    if (::mkdir(level.c_str(), 0700) != 0 && errno != EEXIST) return false;
    if (slash == std::string::npos) break;
  }
  // EEXIST is also what mkdir reports for a plain file of that name, so the final path is checked
  // to be a directory.
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool SaveStore(const Store& store) {
  std::string path = RegistryStorePath();
  if (path.empty() || !MakeDirectories(path.substr(0, path.rfind('/')))) return false;
  return ReplaceFileContents(path.c_str(), SerializeStore(store), 0600);
}

}  // namespace

const char* RegistryRootName(RegistryRoot root) {
  for (const RootName& r : kRootNames)
    if (r.root == root) return r.name;
  return nullptr;
}

std::string RegistryStorePath() {
  std::string base;
  const char* config = std::getenv("XDG_CONFIG_HOME");
  if (config && config[0] == '/') {
    base = config;
  } else {
    const char* home = std::getenv("HOME");
    if (!home || home[0] != '/') return {};
    base = std::string(home) + "/.config";
  }
  return base + "/vexora/registry";
}

bool ReadRegistryValue(RegistryRoot root, const char* keyPath, const char* valueName,
                       std::string& value) {
  if (!RegistryRootName(root)) return false;
  Store store;
  if (LoadStore(store) != LoadResult::kLoaded) return false;
  std::vector<std::string> levels = SplitPath(keyPath);
  Key* key = FindKey(store, root, levels, levels.size());
  Value* found = key ? FindValue(*key, valueName ? valueName : "") : nullptr;
  if (!found) return false;
  // Assigned only after every check has passed, which leaves the caller's string untouched on
  // failure.
  value = found->data;
  return true;
}

bool WriteRegistryValue(RegistryRoot root, const char* keyPath, const char* valueName,
                        const char* text) {
  if (!RegistryRootName(root)) return false;
  std::vector<std::string> levels = SplitPath(keyPath);
  // A line break in a level would split its header line, and ParseKeyLine refuses any control
  // character, so the file written could not be loaded again.
  if (std::any_of(levels.begin(), levels.end(),
                  [](const std::string& level) { return HasControlCharacter(level); }))
    return false;
  Store store;
  // A missing file passes with an empty store, which the loop below fills: for A\B it adds A at
  // depth 1 and A\B at depth 2.
  if (LoadStore(store) == LoadResult::kFailed) return false;
  // Every missing level from the root down; the root key itself only holds values when the
  // path names it.
  for (size_t depth = levels.empty() ? 0 : 1; depth <= levels.size(); ++depth)
    if (!FindKey(store, root, levels, depth))
      store.push_back(
          Key{root, {levels.begin(), levels.begin() + static_cast<std::ptrdiff_t>(depth)}, {}});
  // Cannot be null, as the last pass of the loop ensured the full path. It is looked up only now
  // because push_back may move the keys.
  Key& key = *FindKey(store, root, levels, levels.size());
  std::string name = valueName ? valueName : "";
  if (Value* value = FindValue(key, name))
    value->data = text ? text : "";
  else
    key.values.push_back(Value{std::move(name), text ? text : ""});
  return SaveStore(store);
}

bool DeleteRegistryValue(RegistryRoot root, const char* keyPath, const char* valueName) {
  Store store;
  if (!RegistryRootName(root) || LoadStore(store) != LoadResult::kLoaded) return false;
  std::vector<std::string> levels = SplitPath(keyPath);
  Key* key = FindKey(store, root, levels, levels.size());
  Value* value = key ? FindValue(*key, valueName ? valueName : "") : nullptr;
  if (!value) return false;
  // The pointer's distance from the start of the array gives the index of the element to erase.
  key->values.erase(key->values.begin() + (value - key->values.data()));
  return SaveStore(store);
}

bool DeleteRegistryKey(RegistryRoot root, const char* keyPath) {
  std::vector<std::string> levels = SplitPath(keyPath);
  Store store;
  // An empty path must be refused: at depth 0 the match below would take in every key of the root.
  if (levels.empty() || !RegistryRootName(root) || LoadStore(store) != LoadResult::kLoaded)
    return false;
  // The key needs an entry of its own: in a file that lists only A\B, deleting A returns false.
  if (!FindKey(store, root, levels, levels.size())) return false;
  // Whole levels are compared, so deleting Foo removes Foo\Bar but leaves Foobar.
  std::erase_if(store,
                [&](const Key& key) { return KeyMatches(key, root, levels, levels.size(), true); });
  return SaveStore(store);
}

}  // namespace vx::platform
