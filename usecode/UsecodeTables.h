#pragma once
// The sixteen usecode registration tables and their builder. Build order: the twelve talk tables,
// the item usecode table, the mechanism table, the container table and the query table; a later
// row of the same type and event replaces an earlier one.

#include "world/UsecodeArgs.h"

#include <span>
#include <vector>

constexpr int usecodeTableCount = 16;

// Table n, 1..16 (empty outside); each ends with a null row.
std::span<const UsecodeHandlerRow> usecodeTable(int n);

// Fills every type's event mask and handler pointer from the tables; answers the shared handler
// array the types point into (the type database keeps it). Types with compatible registrations
// share one run of the array.
std::vector<UsecodeHandler> buildUsecodeTables();
// The same over other tables (tests and benchmarks). The first talkTables of them are talk tables:
// a talk row for a type at or above talkNpcLimit, or a second row of one NPC and event across them,
// would put a talk on an item type or replace another NPC's talk; such a row is refused and logged.
std::vector<UsecodeHandler> buildUsecodeTablesFrom(std::span<const std::span<const UsecodeHandlerRow>> tables,
                                                   std::size_t talkTables = 0);
