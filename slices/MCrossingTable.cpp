#include "slices/MCrossingTable.h"

#include "slices/ScanLineChain.h"

namespace {

void ClearCrossings(MCrossingLine* line) { MIntList::ClearPairs(&line->crossings); }

}  // namespace

MCrossingTable::~MCrossingTable() { Free(this); }

MCrossingLine* MCrossingTable::Insert(MCrossingTable* table, int32_t key)
{
  return scan_line_chain::Insert<MCrossingTable, MCrossingLine>(table, key, ClearCrossings);
}

void MCrossingTable::Free(MCrossingTable* table) { scan_line_chain::Free(table, ClearCrossings); }
