#include "cad/IgesWriter.h"

#include <cassert>
#include <new>

#include "app/MProgress.h"
#include "platform/FileSystem.h"

namespace {

constexpr int32_t kParameterDataColumns = 64;
constexpr int32_t kSectionDataColumns = 72;
constexpr uint32_t kListGrowth = 20;

}  // namespace

IgesWriter::IgesWriter() : clock_(IgesLocalTime) {}

IgesWriter::~IgesWriter() { Abandon(); }

const char* IgesWriter::ErrorText() const {
  if (error_.GetLength() == 0 && parameterFile_.HasRefused()) return parameterFile_.ErrorText();
  return error_.c_str();
}

bool IgesWriter::Fail(const MString& why) {
  failed_ = true;
  error_ = why;
  return false;
}

bool IgesWriter::FailParameters() {
  return Fail(MString("\"%s\" cannot be written: %s", path_.c_str(), parameterFile_.ErrorText()));
}

void IgesWriter::FreeEntities(int32_t first) {
  if (first == 0) {
    for (uint32_t i = 0; i < entities_.GetCount(); ++i) delete *entities_.GetAt(i);
    entities_.Free();
    IgesEntity::ReleaseEmptyRecordBlocks();
    return;
  }
  // From the end, keeping the list's room for the entities that replace them.
  while (entities_.GetCount() > uint32_t(first)) {
    const uint32_t last = entities_.GetCount() - 1;
    delete *entities_.GetAt(last);
    entities_.RemoveAt(last, UINT32_MAX);
  }
}

void IgesWriter::Abandon() {
  parameterFile_.Close();
  CloseParameterStream();
  output_.Abandon();
  FreeEntities(0);
  entityCounter_ = 0;
}

void IgesWriter::CloseParameterStream() {
  parameterFile_.Close();
  if (parameterStream_ != nullptr) std::fclose(parameterStream_);
  parameterStream_ = nullptr;
}

bool IgesWriter::Open(const char* path) {
  Abandon();
  failed_ = false;
  error_.Empty();
  path_ = path ? path : "";
  fileName_.Free();
  time_ = clock_();

  if (!output_.Open(path_.c_str(), true)) {
    return Fail(MString("\"%s\" cannot be created: %s", path_.c_str(), output_.SystemError()));
  }
  // A private file without a name, so that no other export shares the parameter data and no
  // other user reads it.
  parameterStream_ = vx::platform::OpenPrivateTemporary();
  if (parameterStream_ == nullptr) {
    const MString why("no temporary file for the parameter data of \"%s\" can be created",
                      path_.c_str());
    Abandon();
    return Fail(why);
  }
  parameterFile_.Attach(parameterStream_);
  parameterFile_.BeginSection('P', kParameterDataColumns, IgesSectionFile::Mode::kPlain);
  parameterFile_.SetDelimiters(global_.parameterDelimiter, global_.recordDelimiter);
  fileName_.SetPath(path_.c_str(), false);
  BeginObject();
  return true;
}

IgesEntity* IgesWriter::AddEntity(int32_t typeNumber) {
  if (!IsOpen() || failed_) return nullptr;
  if (parameterFile_.HasFailed()) {
    FailParameters();
    return nullptr;
  }
  if (entityCounter_ >= kMaxEntities) {
    Fail(MString("\"%s\" cannot hold more than %d entities", path_.c_str(), int(kMaxEntities)));
    return nullptr;
  }
  // The list grows by half its size, so a million entities cost a few dozen moves of it.
  const uint32_t count = entities_.GetCount();
  const uint32_t growth = count / 2 > kListGrowth ? count / 2 : kListGrowth;
  IgesEntity* entity = new (std::nothrow) IgesEntity;
  if (entity == nullptr || !entities_.Insert(entity, 0, growth)) {
    delete entity;
    Fail(MString("\"%s\" cannot be written: memory ran out", path_.c_str()));
    return nullptr;
  }
  ++entityCounter_;
  const int32_t dePointer = 2 * entityCounter_ - 1;
  entity->typeNumber = typeNumber;
  entity->entityNumber = entityCounter_;
  entity->directory.entityTypeNumber = typeNumber;
  entity->directory.sequenceNumber = dePointer;
  entity->parameters.typeNumber = typeNumber;
  entity->parameters.dePointer = dePointer;
  entity->parameters.SetFile(&parameterFile_);
  return entity;
}

bool IgesWriter::ReserveEntities(int32_t count) {
  if (count <= 0 || uint32_t(count) <= entities_.GetCapacity()) return true;
  return entities_.Resize(uint32_t(count));
}

IgesEntity* IgesWriter::GetEntity(int32_t index) {
  if (index < 0 || uint32_t(index) >= entities_.GetCount()) return nullptr;
  return *entities_.GetAt(uint32_t(index));
}

void IgesWriter::BeginObject() {
  // Objects begin between entities, whose parameters always end their last record.
  assert(parameterFile_.GetColumn() == 1);
  objectEntities_ = GetEntityCount();
  objectRecord_ = parameterFile_.GetSequence();
}

bool IgesWriter::DiscardObject() {
  if (!IsOpen() || failed_) return false;
  FreeEntities(objectEntities_);
  entityCounter_ = objectEntities_;
  if (!parameterFile_.RewindTo(objectRecord_)) return FailParameters();
  return true;
}

bool IgesWriter::WriteDirectory(IgesSectionFile& section) {
  const int32_t count = GetEntityCount();
  ProgressBeginStep(0.0, double(count), "Writing Data Entry");
  section.BeginSection('D', kSectionDataColumns, IgesSectionFile::Mode::kFixed);
  bool written = true;
  for (int32_t i = 0; i < count && written; ++i) {
    IgesEntity& entity = **entities_.GetAt(uint32_t(i));
    entity.directory.parameterDataPointer = entity.parameters.firstRecord;
    entity.directory.parameterLineCount = entity.parameters.recordCount;
    written = entity.directory.Write(section);
    ProgressAdvance(1.0);
  }
  written = written && section.EndRecord() && section.Close();
  ProgressEndStep();
  return written;
}

bool IgesWriter::AppendParameters() {
  const int64_t bytes = parameterFile_.GetRecordBytes();
  MBinaryFile source;
  MBinaryFile sink;
  if (parameterStream_ == nullptr || std::fflush(parameterStream_) != 0 ||
      std::fseek(parameterStream_, 0, SEEK_SET) != 0)
    return false;
  source.Attach(parameterStream_);
  sink.Attach(output_.Stream());
  // Only the records: a discarded object may have left bytes behind them.
  return sink.CopyBytes(source, static_cast<int32_t>(bytes)) == bytes;
}

bool IgesWriter::WriteSections() {
  // One section file is attached to the output for each section in turn and numbers its
  // records; what the terminate record counts is read from it after each section.
  IgesSectionFile section;
  section.SetDelimiters(global_.parameterDelimiter, global_.recordDelimiter);
  IgesTerminateSection terminate;
  const auto failed = [&](const char* why) {
    return Fail(MString("\"%s\" cannot be written: %s", path_.c_str(), why));
  };

  section.Attach(output_.Stream());
  if (!start_.Write(section)) return failed(section.ErrorText());
  terminate.startCount = section.GetSequence();
  section.Attach(output_.Stream());
  if (!global_.Write(section, time_)) return failed(section.ErrorText());
  terminate.globalCount = section.GetSequence();
  section.Attach(output_.Stream());
  if (!WriteDirectory(section)) return failed(section.ErrorText());
  terminate.directoryCount = section.GetSequence() - 1;
  terminate.parameterCount = parameterFile_.GetSequence() - 1;

  ProgressBeginStep(0.0, 6.0, "Cleaning Up");
  // The start, global and directory sections are in the output already.
  ProgressAdvance(3.0);
  bool written = AppendParameters() || failed("the disk may be full");
  ProgressAdvance(1.0);
  if (written) {
    section.Attach(output_.Stream());
    written = terminate.Write(section) || failed(section.ErrorText());
  }
  if (written && !output_.Commit()) written = failed(output_.SystemError());
  ProgressAdvance(1.0);
  CloseParameterStream();
  ProgressAdvance(1.0);
  ProgressEndStep();
  return written;
}

bool IgesWriter::Assemble() {
  if (!IsOpen()) {
    if (error_.GetLength() == 0) error_ = MString("no IGES file is open");
    return false;
  }
  bool assembled = !failed_;
  if (assembled && parameterFile_.HasRefused()) {
    assembled =
        Fail(MString("\"%s\" cannot be written: an object with a value that is not a "
                     "finite number was not discarded",
                     path_.c_str()));
  }
  // The stream is the writer's own: its write errors are read before the section forgets it.
  if (assembled && (!parameterFile_.Close() || std::fflush(parameterStream_) != 0 ||
                    std::ferror(parameterStream_) != 0))
    assembled = FailParameters();
  assembled = assembled && WriteSections();

  const int32_t count = GetEntityCount();
  ProgressBeginStep(0.0, double(count), "Cleaning Up");
  Abandon();
  ProgressAdvance(double(count));
  ProgressEndStep();
  return assembled;
}
