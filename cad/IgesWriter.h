#pragma once
// IgesWriter: writes the IGES files of the CAD module (the IGES exchange format,
// fixed 80-column ASCII records): the start, global, directory entry, parameter data and
// terminate sections, in that order.
//
// Calling order: construct, Open (output path), add entities through the entity protocol
// (cad/IgesEntity.h), Assemble, destroy. Entity n (from 1) has DE pointer 2 n - 1 and its
// directory records are records 2 n - 1 and 2 n. While entities are added their parameter data
// goes into a private temporary file (vx::platform::OpenPrivateTemporary: mode 0600, without a
// name, opened once), and their directory
// entries stay in memory; Assemble writes the start, global and directory sections straight
// into the output, appends the parameter data and the terminate record and only then puts the
// output in place of any file at its path.
//
// Failure: Open and Assemble return false with ErrorText saying why, and nothing appears under
// the output's name (an earlier file there stays as it was); no temporary file is left. Once a
// write or a limit failed, AddEntity gives null and Assemble false. The limits: at most
// kMaxEntities entities (the directory section holds 9 999 999 records) and at most 9 999 999
// parameter data records. A float or double parameter that is not finite is refused (the
// protocol call returns false): the writer of the object then calls DiscardObject, which takes
// back every entity added since BeginObject; Assemble refuses a file that still holds a refused
// object.
//
// Progress: Assemble reports the steps "Writing Data Entry" and "Cleaning Up" through the
// program's progress reporter. Single-threaded.
#include <cstdint>
#include <ctime>
#include <string>
#include <utility>

#include "cad/IgesClock.h"
#include "cad/IgesEntity.h"
#include "cad/IgesSectionFile.h"
#include "cad/IgesSections.h"
#include "foundation/MArray.h"
#include "foundation/MFileName.h"
#include "foundation/MString.h"
#include "platform/ReplacingFile.h"

class IgesWriter {
 public:
  static constexpr int32_t kMaxEntities = 4999999;

  // No file, the global parameters of the CAD module, no entities; the clock is the local time.
  IgesWriter();
  // Abandons a file still open: the output is not written, the temporary file is removed.
  ~IgesWriter();
  IgesWriter(const IgesWriter&) = delete;
  IgesWriter& operator=(const IgesWriter&) = delete;

  // The clock whose time the global section carries (taken in Open).
  void SetClock(IgesClock clock) { clock_ = std::move(clock); }

  // Abandons what is open, then takes the time, creates the new output file for `path` and the
  // temporary parameter data file and starts the parameter data section → true. False when
  // either cannot be created (ErrorText names the file and the cause); nothing is left then.
  bool Open(const char* path);
  // A new entity of the type, numbered after the last one, appended to the entity list with the
  // directory entry's initial values → the entity, owned by the writer until Assemble. Null
  // when no file is open, the writer failed, the entity limit is reached or memory ran out (the
  // last two fail the writer).
  IgesEntity* AddEntity(int32_t typeNumber);
  // Room in the entity list for `count` entities in all → false when memory ran out (the list
  // is then unchanged).
  bool ReserveEntities(int32_t count);

  // Notes the entity count and parameter record at which the next object begins (Open notes
  // the start of the file).
  void BeginObject();
  // Takes back the entities added since BeginObject and their parameter records, and forgets a
  // value refused since then → false when the parameter file could not be rewound (the writer
  // then failed).
  bool DiscardObject();

  // Writes the start and global sections, the directory entries of every entity (in entity
  // order, their parameter data pointer and line count taken from their parameters), the
  // parameter data and the terminate record into the output and puts it in place → true. The
  // entities are freed and the temporary file removed in every case.
  bool Assemble();

  bool IsOpen() const { return output_.IsOpen(); }
  int32_t GetEntityCount() const { return static_cast<int32_t>(entities_.GetCount()); }
  // Entity `index` (from 0) of the list; null outside it.
  IgesEntity* GetEntity(int32_t index);
  IgesGlobalSection& GetGlobalSection() { return global_; }
  // The output path given to Open.
  const MFileName& GetFileName() const { return fileName_; }
  // Why Open, AddEntity, DiscardObject or Assemble failed, or why a value of the object being
  // written was refused; empty when nothing went wrong.
  const char* ErrorText() const;

 private:
  bool Fail(const MString& why);
  // Fails with the parameter file's reason.
  bool FailParameters();
  bool WriteSections();
  bool WriteDirectory(IgesSectionFile& section);
  bool AppendParameters();
  // Frees the entity records (from `first` on) and shortens the list to `first`.
  void FreeEntities(int32_t first);
  // Closes and removes the temporary file, abandons the output, frees the entities.
  void Abandon();

  MFileName fileName_;
  std::string path_;
  IgesStartSection start_;
  IgesGlobalSection global_;
  MArray<IgesEntity*> entities_;
  // The number of the last entity added.
  int32_t entityCounter_ = 0;

  IgesClock clock_;
  std::tm time_{};
  vx::platform::ReplacingFile output_;
  IgesSectionFile parameterFile_;
  // The private temporary file of the parameter data; parameterFile_ writes it.
  FILE* parameterStream_ = nullptr;
  void CloseParameterStream();
  int32_t objectEntities_ = 0;
  int32_t objectRecord_ = 1;
  bool failed_ = false;
  MString error_;
};
