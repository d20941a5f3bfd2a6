/*
 * Runs the modal medium question and passes options_ to the reader only after OK, so Cancel
 * changes no reader.
 */
#include "import/ui/CDlgPhilipsOptions.h"

#include "platform/ui/DataExchange.h"

bool CDlgPhilipsOptions::AskHeaderMode(MReaderPhilips& reader) {
  if (DoModal() != IDOK) return false;
  options_.Apply(reader);
  return true;
}

void CDlgPhilipsOptions::DoDataExchange(CDataExchange* exchange) {
  CDialog::DoDataExchange(exchange);
  DDX_Radio(exchange, kTape, options_.medium);
}
