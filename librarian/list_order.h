// Order keys of the module list: numbers that grow along the list, so that
// entries of one name can be kept sorted by their place in it.
#pragma once

#include "librarian/context.h"

namespace tvr {

// Gives an entry just inserted into the list a key between those of its
// neighbours. When they leave no room, the smallest stretch of keys around it
// that is sparse enough gets fresh, evenly spaced keys; the stretches grow
// geometrically, so that inserting n entries anywhere costs O(n log n) key
// writes in all, whether they go to one point or are spread out.
void GiveOrderKey(ModuleList& list, EntryRef added);

}  // namespace tvr
