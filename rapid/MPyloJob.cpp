/*
 * Runs support generation over a list of layer files and stores the job's parameter block. Run
 * first checks what concerns the whole job and returns before touching the outputs if that fails;
 * after that a problem with one input is reported, makes the result false, and the loop goes on.
 * Each accepted input is added to one shared store, which then builds the supports for that
 * input's slot. The format of an input comes from its extension alone, that of the outputs from
 * the parameters.
 */
#include "rapid/MPyloJob.h"

#include <sys/stat.h>

#include <cctype>
#include <climits>
#include <cstdlib>
#include <string>

#include "app/MProgress.h"
#include "foundation/MessageBoxes.h"
#include "rapid/JobFileStream.h"
#include "rapid/MHistoryFile.h"
#include "slices/formats/MSliceFile.h"

namespace {

// The extension of the layer format `type`; null for a type that is none.
const char* OutputExtension(uint8_t type) {
  switch (type) {
    case MSliceFile::kCli:
      return ".cli";
    case MSliceFile::kSli:
      return ".sli";
    case MSliceFile::kSlc:
      return ".slc";
    case MSliceFile::kSsl:
      return ".ssl";
    case MSliceFile::kFs:
      return ".f&s";
    default:
      return nullptr;
  }
}

// The layer format of an input by its extension, compared in lower case → false for none.
bool InputType(const MFileName& input, uint16_t* type) {
  std::string extension = input.GetExtension();
  // The cast is needed because tolower is undefined for negative char values other than EOF.
  for (char& ch : extension) ch = char(std::tolower(static_cast<unsigned char>(ch)));
  if (extension == ".cli") {
    *type = MSliceFile::kCli;
  } else if (extension == ".sli") {
    *type = MSliceFile::kSli;
  } else if (extension == ".slc") {
    *type = MSliceFile::kSlc;
  } else if (extension == ".ssl") {
    *type = MSliceFile::kSsl;
  } else if (extension == ".f&s" || extension == ".fs") {
    *type = MSliceFile::kFs;
  } else {
    return false;
  }
  return true;
}

// Where a path leads: its directory resolved when it exists, the name appended.
std::string Resolved(const std::string& path) {
  const size_t slash = path.rfind('/');
  // The slash stays in the directory part, so "/a.cli" gives "/" and not an empty string. A path
  // without a slash is resolved from the current directory.
  const std::string directory = slash == std::string::npos ? "." : path.substr(0, slash + 1);
  char* real = ::realpath(directory.c_str(), nullptr);
  // When the directory cannot be resolved the path is returned as given, so the comparison falls
  // back to the plain text.
  if (real == nullptr) return path;
  std::string result =
      std::string(real) + "/" + path.substr(slash == std::string::npos ? 0 : slash + 1);
  // realpath allocates the buffer itself when given null, and the caller has to free it.
  std::free(real);
  return result;
}

// Whether two paths name the same file: by device and inode when both exist, by their
// resolved paths otherwise.
bool SameFile(const MFileName& a, const MFileName& b) {
  if (a.IsEmpty() || b.IsEmpty()) return false;
  struct stat sa, sb;
  // Device and inode also match two names joined by a hard or symbolic link. An output that does
  // not exist yet fails stat and is compared by path.
  if (::stat(a.GetPath(), &sa) == 0 && ::stat(b.GetPath(), &sb) == 0)
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
  return Resolved(a.GetPath()) == Resolved(b.GetPath());
}

}  // namespace

bool MPyloJob::WriteBlock(JobFileWriter& out) const { return params.Write(out) && out.Ok(); }

bool MPyloJob::ReadBlock(JobFileReader& in) { return params.Read(in) && in.Ok(); }

std::vector<std::string> MPyloJob::OutputFiles() const {
  const char* extension = OutputExtension(params.outputType);
  std::vector<std::string> files;
  for (const MFileName& output : outputs) {
    if (output.IsEmpty()) continue;
    MFileName file(output);
    if (extension != nullptr) file.SetExtension(extension, 256);
    files.emplace_back(file.GetPath());
  }
  return files;
}

bool MPyloJob::Run() {
  const char* extension = OutputExtension(params.outputType);
  // This and the next three checks come before the outputs are renamed, so a refused job keeps its
  // output names.
  if (extension == nullptr) {
    WarningBox("The support job cannot run: unsupported output type %u",
               unsigned(params.outputType));
    return false;
  }
  MString why;
  if (!params.Usable(&why)) {
    WarningBox("The support job cannot run: %s", why.c_str());
    return false;
  }
  if (inputs.size() != outputs.size()) {
    WarningBox("The support job cannot run: it has %zu inputs but %zu outputs", inputs.size(),
               outputs.size());
    return false;
  }
  if (inputs.size() > MHistoryFile::kMaxSlots) {
    WarningBox("The support job cannot run: it has %zu inputs, at most %u are read", inputs.size(),
               unsigned(MHistoryFile::kMaxSlots));
    return false;
  }

  MHistoryFile store;
  params.alternateSupportHatching = 1;
  // The extensions are set before the clash test, so that it compares the names that will be
  // written: output "a" becomes "a.cli" and is then seen to clash with input "a.cli".
  for (MFileName& output : outputs) {
    if (!output.IsEmpty()) output.SetExtension(extension, 256);
  }
  ProgressBegin("Support Generation", false);
  bool all = true;
  for (size_t i = 0; i < inputs.size(); ++i) {
    uint16_t type = 0;
    if (!InputType(inputs[i], &type)) {
      WarningBox("%s is not a supported file format", inputs[i].GetPath());
      all = false;
      continue;
    }
    if (outputs[i].IsEmpty()) {
      WarningBox("The input %s has no output file.", inputs[i].GetPath());
      all = false;
      continue;
    }
    // Every input stays open while the job runs, and each output is written once.
    bool clash = false;
    for (size_t j = 0; j < inputs.size() && !clash; ++j) {
      // The output is compared with its own input too, but not with itself. Two outputs with the
      // same name each see the other, so both are passed over.
      clash = SameFile(outputs[i], inputs[j]) || (j != i && SameFile(outputs[i], outputs[j]));
    }
    if (clash) {
      WarningBox(
          "The support file %s would overwrite an input or another output; %s is passed "
          "over",
          outputs[i].GetPath(), inputs[i].GetPath());
      all = false;
      continue;
    }
    if (!store.AddInputFile(inputs[i], type)) {
      WarningBox("%s", store.Error());
      all = false;
      continue;
    }
    // The slot is the store's last one, not i: if input 0 was passed over for its extension, input
    // 1 gets slot 0.
    const uint16_t slot = uint16_t(store.Count() - 1);
    // A copy takes the resolution of this input, so params stays the same for the next one.
    MPyloParams input(params);
    input.resolution = store.GetResolution(slot);
    const bool built = params.outputType == MSliceFile::kSsl
                           ? store.BuildSupportsSsl(input, slot, outputs[i])
                           : store.BuildSupports(input, slot, outputs[i]);
    if (!built) {
      // An empty reason was shown already.
      if (*store.Error() != '\0') WarningBox("%s", store.Error());
      all = false;
    }
  }
  // Problems inside the loop use continue and never return, so the progress display begun above is
  // ended.
  ProgressEnd();
  return all;
}
