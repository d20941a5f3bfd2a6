#pragma once
// DentalPageState: the rules of the pages of the project management panel that list the
// objects of a dental implant plan (implants, reslices, dental polylines; the Abutment page
// lists the implants too), without their windows. The panel makes these pages but neither
// shows them nor passes them hints; a page that receives hints takes the document and the
// model from hint 31, drops both on hint 8 for that document and refills on 13, 16 and 18,
// ignoring its own hints.
//
// The dental objects' classes are not in the program yet: a row shows what every object of
// the model's list has, its name, and "-" or a clear check cell in the other columns; a row's
// data is the object's index in the state's own list, which holds a reference to each.
#include <cstdint>
#include <utility>
#include <vector>

#include "foundation/MObjectRef.h"
#include "project/ProjectPageRow.h"
#include "project/ProjectPageSource.h"

class DentalPageState {
 public:
  enum class Kind { kImplants, kReslices, kDentalPolylines };
  // What each column of a page shows.
  enum class Cell { kName, kCheck, kText };

  DentalPageState(const void* page, Kind kind, std::vector<Cell> columns)
      : page_(page), kind_(kind), columns_(std::move(columns)) {}

  // → true when the list is to be refilled.
  bool OnHint(MUpdateBase& hint);
  std::vector<ProjectPageRow> Refill();
  MHintDocument* GetDocument() const { return source_.document; }

 private:
  const void* page_;
  Kind kind_;
  std::vector<Cell> columns_;
  ProjectPageSource source_;
  std::vector<MObjectRef> objects_;
};
