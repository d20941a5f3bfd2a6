#pragma once
// The selection rule of the project management panel's pages: a command that works on one
// listed thing warns with an exclamation box when nothing is selected and with another when
// several rows are, and then does nothing.
#include <cstdint>
#include <vector>

// → true with `one` the only selected row's data; false after the box `none` (empty selection)
// or `several` (more than one row).
bool SelectOne(const std::vector<uint32_t>& selected, const char* none, const char* several,
               uint32_t& one);
