// Reads REL link items from a BitReader.
#pragma once

#include "objfmt/bit_reader.h"
#include "objfmt/link_item.h"

namespace objfmt {

enum class ReadStatus : uint8_t {
    Ok,
    Truncated,  // the stream ended inside the item
};

// Reads one item, exactly the fields its code defines. After EndModule the
// rest of the byte is discarded. On Truncated the item is incomplete.
ReadStatus ReadItem(BitReader& bits, LinkItem& item);

}  // namespace objfmt
