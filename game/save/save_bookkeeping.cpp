/*
 * Defaults construction and virtual destruction out of line; header initializers zero both
 * counters.
 */
#include "game/save/save_bookkeeping.h"

SaveBookkeeping::SaveBookkeeping() = default;
SaveBookkeeping::~SaveBookkeeping() = default;
