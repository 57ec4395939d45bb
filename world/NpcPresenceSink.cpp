/*
 * Holds the single shared set of hooks, all null until installed.
 */
#include "world/NpcPresenceSink.h"

NpcPresenceSink::Hooks NpcPresenceSink::hooks_;
