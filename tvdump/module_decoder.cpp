/*
 * Decodes a .REL file, a stream of bit-packed link items, one module per call of
 * FileDecoder::Next. Each call makes a fresh ModuleDecoder, whose Run scans ahead for the module's
 * areas, then reads item after item: bytes and words go into the module image at the location
 * counter, special items add names, sizes, chains and expressions to ModuleInfo. EndModule makes
 * the checks that need the whole module. On a fault, TruncateAt cuts the info back to the faulty
 * item. The reader and the bit position belong to FileDecoder and carry on from module to module.
 */
#include "tvdump/module_decoder.h"

#include <string>
#include <unordered_map>

#include "objfmt/item_reader.h"
#include "tvdump/chains.h"
#include "tvdump/text_format.h"

namespace tvdump {
namespace {

using objfmt::AddressType;
using objfmt::ItemKind;
using objfmt::LinkItem;
using objfmt::LinkItemCode;

// The RPN stack depth at which a push is refused, as in the linker.
constexpr unsigned kRpnDepth = 32;
// What a decoded item or a recorded name costs the budget, roughly.
constexpr uint64_t kItemCost = sizeof(DecodedItem) + 16;
constexpr uint64_t kNameCost = 96;

// Length in bits of an item as read; an EndModule's fill bits are added by the caller.
uint32_t ItemBits(const LinkItem& item) {
    // A byte is 1 + 8 bits and a word 1 + 2 + 16. A special item is 7 bits, plus 2 + 16 for an
    // address, plus a 3-bit count and its characters for a name: with an address and five
    // characters, 7 + 18 + 3 + 40 = 68.
    if (item.kind == ItemKind::AbsoluteByte) return 9;
    if (item.kind == ItemKind::RelocatableWord) return 19;
    uint32_t bits = 7;
    if (objfmt::HasAddressField(item.code)) bits += 18;
    if (objfmt::HasNameField(item.code)) bits += 3 + 8u * item.count;
    return bits;
}

// Held until EndModule, because the word at this place may be loaded by a later item.
struct OffsetFixup {
    Place where;  // the location counter at the item
    uint64_t bit;
};

// Postfix words of the RPN operators 1 to 11.
constexpr const char* kOperatorWords[] = {"",     "store-byte", "store-word", "high", "low", "not",
                                          "neg",  "-",          "+",          "*",    "/",   "mod"};

// The module's areas, read ahead from its first item to its EndModule as the linker's
// scanning pass reads them (a module cut short keeps what was read).
ModuleAreas ScanAreas(objfmt::BitReader bits) {
    // The reader comes by value, so scanning ahead leaves the caller's position alone. The areas
    // are needed early: a chain may be walked before the whole module has been decoded.
    ModuleAreas areas;
    Place lc{AddressType::CodeRelative, 0, -1};
    bool code_given = false, data_given = false;
    // Measures the absolute run that ends at lc, from the lowest absolute address so far, and
    // keeps the largest extent. With a low of 0x0100, a run ending at 0x0130 gives 0x30.
    auto close_aseg_run = [&] {
        if (lc.type != AddressType::Absolute) return;
        const uint16_t extent = uint16_t(lc.value - areas.aseg_low);
        if (extent > areas.aseg_extent) areas.aseg_extent = extent;
    };
    LinkItem item;
    while (objfmt::ReadItem(bits, item) == objfmt::ReadStatus::Ok) {
        if (item.kind == ItemKind::AbsoluteByte) {
            lc.value = uint16_t(lc.value + 1);
            continue;
        }
        if (item.kind == ItemKind::RelocatableWord) {
            lc.value = uint16_t(lc.value + 2);
            continue;
        }
        switch (item.code) {
        case LinkItemCode::DefineProgramSize:
            // The first size counts here; the decoding pass reports a second one as a fault.
            if (!code_given) areas.code_size = item.value;
            code_given = true;
            break;
        case LinkItemCode::DefineDataSize:
            if (!data_given) areas.data_size = item.value;
            data_given = true;
            break;
        case LinkItemCode::SetLocationCounter:
            // Must come before lc is replaced, since it reads where the old run ended.
            close_aseg_run();
            lc = Place{item.type, item.value, -1};
            if (item.type == AddressType::Absolute && (!areas.has_aseg || item.value < areas.aseg_low)) {
                // A lower start stretches the extent so that the end stays put: low 0x0100 with
                // extent 0x20 and a new start of 0x00F0 gives 0x30, still ending at 0x0120. It
                // needs the old low, so it runs before the assignment below.
                if (areas.has_aseg) areas.aseg_extent = uint16_t(areas.aseg_extent + (areas.aseg_low - item.value));
                areas.aseg_low = item.value;
                areas.has_aseg = true;
            }
            break;
        case LinkItemCode::EndModule:
            close_aseg_run();
            return areas;
        case LinkItemCode::EndFile:
            return areas;
        default:
            break;
        }
    }
    return areas;
}

// Decodes one module; the fault, when one is found, is the earliest in the module.
class ModuleDecoder {
public:
    // Made for a single module. What is passed by reference is used in place: reading moves the
    // caller's bits and bit, and results go straight into m.
    ModuleDecoder(Context& ctx, objfmt::BitReader& bits, uint64_t& bit, bool keep_items, ModuleInfo& m)
        : ctx_(ctx), bits_(bits), bit_(bit), keep_items_(keep_items), m_(m), image_(ctx) {}

    enum class Result : uint8_t { Module, EndOfFile, Fault };
    Result Run(Fault& fault);

private:
    // This and the next three return true to go on and false once Fail has recorded a fault.
    bool Item(const LinkItem& item, uint64_t at);
    bool Special(const LinkItem& item, uint64_t at);
    bool Extension(const LinkItem& item, uint64_t at, std::vector<ExpressionWord>& expression);
    bool EndModule(const LinkItem& item, uint64_t at);
    void Load(uint8_t byte, AddressType mark, uint64_t at);
    bool NeedsBlock(AddressType type, uint64_t at, const char* what);
    template <typename T>
    T& Entry(std::unordered_map<std::string, size_t>& index, std::vector<T>& list, std::string_view name, uint64_t at);
    int FindBlock(std::string_view name, uint64_t at);
    PublicInfo& FindPublic(std::string_view name, uint64_t at);
    Place PlaceOf(const LinkItem& item) const {
        // Only a COMMON place carries the block; others get -1 whatever block is selected.
        Place p{item.type, item.value, item.type == AddressType::CommonRelative ? block_ : -1};
        return p;
    }
    bool Fail(FaultKind kind, uint64_t at, std::string detail);
    // Takes from the budget and keeps the module's own total in step.
    void Charge(uint64_t n) {
        ctx_.Take(n);
        m_.charged += n;
    }
    void TruncateAt(uint64_t at);

    Context& ctx_;
    objfmt::BitReader& bits_;
    uint64_t& bit_;
    bool keep_items_;
    ModuleInfo& m_;
    ModuleImage image_;
    Fault fault_;
    bool failed_ = false;

    Place lc_{AddressType::CodeRelative, 0, -1};
    // Index of the selected COMMON block in m_.blocks, -1 before any is selected. An index stays
    // right when the list grows.
    int block_ = -1;
    // How many entries the RPN stack holds; the values themselves are not computed.
    unsigned depth_ = 0;
    ModuleAreas areas_;
    std::vector<ExpressionWord> expression_;  // postfix words since the last store
    std::vector<OffsetFixup> fixups_;
    // Name to position in m_.publics and m_.blocks. Entries are removed only by TruncateAt, after
    // the last lookup, so positions hold while items are read.
    std::unordered_map<std::string, size_t> public_index_, block_index_;
    // Tells an EndFile that stands between modules from one inside a module.
    bool any_item_ = false;
    int next_owner_ = 0;  // tells the chains of the module apart
};

// Returns false so that a check can record the fault and leave in one statement.
bool ModuleDecoder::Fail(FaultKind kind, uint64_t at, std::string detail) {
    fault_.kind = kind;
    fault_.bit = at;
    fault_.detail = std::move(detail);
    failed_ = true;
    return false;
}

// A COMMON-relative value needs a selected block, as the linker requires.
bool ModuleDecoder::NeedsBlock(AddressType type, uint64_t at, const char* what) {
    if (type != AddressType::CommonRelative || block_ >= 0) return true;
    return Fail(FaultKind::NotProper, at, std::string("a COMMON-relative ") + what + " with no COMMON block selected");
}

// The entry of this name in list, added (and indexed) when it is new.
template <typename T>
T& ModuleDecoder::Entry(std::unordered_map<std::string, size_t>& index, std::vector<T>& list, std::string_view name,
                        uint64_t at) {
    // list.size() is the position the new entry is about to take; for a known name it is ignored
    // and the stored position stays.
    auto [it, added] = index.try_emplace(std::string(name), list.size());
    if (added) {
        Charge(kNameCost);
        T entry;
        entry.name = std::string(name);
        // Keeps the bit of the first mention, which TruncateAt relies on; later mentions do not
        // change it.
        entry.bit = at;
        list.push_back(std::move(entry));
    }
    // The reference holds only until the list grows again.
    return list[it->second];
}

int ModuleDecoder::FindBlock(std::string_view name, uint64_t at) {
    return static_cast<int>(&Entry(block_index_, m_.blocks, name, at) - m_.blocks.data());
}

PublicInfo& ModuleDecoder::FindPublic(std::string_view name, uint64_t at) {
    return Entry(public_index_, m_.publics, name, at);
}

void ModuleDecoder::Load(uint8_t byte, AddressType mark, uint64_t at) {
    image_.Put(lc_, byte, mark, at);
    // Moves on after the byte is placed, and wraps from 0xFFFF to 0.
    lc_.value = uint16_t(lc_.value + 1);
}

// Reads items up to EndModule (or a fault), keeping what each one tells.
ModuleDecoder::Result ModuleDecoder::Run(Fault& fault) {
    m_.offset = bits_.Tell();
    // Must run before the first ReadItem, while the reader still stands at the module's first
    // item.
    areas_ = ScanAreas(bits_);
    for (;;) {
        // Where the item starts. Records made from it carry this position, and TruncateAt compares
        // against it.
        const uint64_t at = bit_;
        LinkItem item;
        if (objfmt::ReadItem(bits_, item) != objfmt::ReadStatus::Ok) {
            // With no bits left, the file ended between items; otherwise the last item was cut
            // short.
            const bool at_end = at >= uint64_t(bits_.size()) * 8;
            if (!any_item_ && at_end)
                Fail(FaultKind::NotProper, at, "the file ends without EndFile");
            else if (at_end)
                Fail(FaultKind::NotProper, at, "the file ends before the module's EndModule");
            else
                Fail(FaultKind::NotProper, at, "the file ends inside an item");
            break;
        }
        bit_ += ItemBits(item);
        // EndModule is filled up to a whole byte, and the reader's position is in bytes. If the
        // item starts at bit 100, its 25 bits end at 125, the reader stands at byte 16, and bit_
        // becomes 128.
        if (item.kind == ItemKind::Special && item.code == LinkItemCode::EndModule) bit_ = uint64_t(bits_.Tell()) * 8;
        // Tested before any_item_ is set, so only an EndFile that comes first ends the file; a
        // later one reaches Special and is a fault.
        if (item.kind == ItemKind::Special && item.code == LinkItemCode::EndFile && !any_item_) {
            fault = fault_;
            return Result::EndOfFile;
        }
        any_item_ = true;
        // Stored before it is decoded: Special attaches an expression to the last stored item, and
        // an item that turns out faulty still shows in the output.
        if (keep_items_) {
            Charge(kItemCost);
            DecodedItem d;
            d.bit = at;
            d.bits = static_cast<uint32_t>(bit_ - at);
            d.item = item;
            m_.items.push_back(d);
        }
        if (!Item(item, at)) break;
        if (item.kind == ItemKind::Special && item.code == LinkItemCode::EndModule) {
            m_.length = bits_.Tell() - m_.offset;
            m_.complete = true;
            return Result::Module;
        }
    }
    // A check made at EndModule may blame an item far back, so everything read after that item has
    // to go.
    TruncateAt(fault_.bit);
    m_.started = any_item_;
    fault = fault_;
    return Result::Fault;
}

bool ModuleDecoder::Item(const LinkItem& item, uint64_t at) {
    switch (item.kind) {
    case ItemKind::AbsoluteByte:
        // The counter may be COMMON-relative only with a block selected, so this is checked before
        // the image is touched.
        if (!NeedsBlock(lc_.type, at, "location")) return false;
        Load(item.byte, AddressType::Absolute, at);
        return true;
    case ItemKind::RelocatableWord:
        if (!NeedsBlock(lc_.type, at, "location") || !NeedsBlock(item.type, at, "word")) return false;
        // Low byte first: 0x1234 places 0x34, then 0x12. Both bytes carry the word's address type.
        Load(uint8_t(item.value & 0xFF), item.type, at);
        Load(uint8_t(item.value >> 8), item.type, at);
        return true;
    case ItemKind::Special:
        return Special(item, at);
    }
    return true;
}

bool ModuleDecoder::Special(const LinkItem& item, uint64_t at) {
    const std::string_view name = item.NameView();
    switch (item.code) {
    case LinkItemCode::EntrySymbol:
        // Only lists the name; it stays undefined until a DefineEntryPoint gives its value.
        FindPublic(name, at);
        return true;
    case LinkItemCode::SelectCommonBlock:
        block_ = FindBlock(name, at);
        return true;
    case LinkItemCode::ProgramName:
        // Tests the flag and not the text, so an empty first name counts as well.
        if (m_.named) return Fail(FaultKind::NotProper, at, "a second ProgramName");
        m_.name = std::string(name);
        m_.named = true;
        return true;
    case LinkItemCode::RequestLibrarySearch:
        Charge(kNameCost);
        m_.libraries.push_back(LibraryRequest{std::string(name), at});
        return true;
    case LinkItemCode::ExtensionItem: {
        std::vector<ExpressionWord> expression;
        if (!Extension(item, at, expression)) return false;
        // The last stored item is this one, as Run stores before decoding. The expression is empty
        // unless this item was a store operator.
        if (keep_items_ && !m_.items.empty()) m_.items.back().expression = std::move(expression);
        return true;
    }
    case LinkItemCode::DefineCommonSize: {
        int b = FindBlock(name, at);
        BlockInfo& block = m_.blocks[static_cast<size_t>(b)];
        // The largest size wins: 0x10, 0x20, 0x18 leaves 0x20, with the bit of the item that gave
        // it. Testing sized lets a first size of 0 count as given.
        if (!block.sized || item.value > block.size) {
            block.size = item.value;
            block.sized_bit = at;
        }
        block.sized = true;
        // Defining a size also selects the block, as SelectCommonBlock does.
        block_ = b;
        return true;
    }
    case LinkItemCode::ChainExternal: {
        if (!NeedsBlock(item.type, at, "chain head")) return false;
        Charge(kNameCost);
        ExternalInfo e;
        e.name = std::string(name);
        e.head = PlaceOf(item);
        e.bit = at;
        // Listed before its chain is walked, so an external with a broken chain stays in the
        // output: the fault is put at this same item, which TruncateAt keeps.
        m_.externals.push_back(std::move(e));
        ExternalInfo& ext = m_.externals.back();
        Fault f;
        if (!image_.WalkChain(ext.head, next_owner_++, areas_, block_, ext.chain, f))
            return Fail(f.kind, at, "the chain of " + NameText(ext.name) + ": " + f.detail);
        return true;
    }
    case LinkItemCode::DefineEntryPoint: {
        // Comes before FindPublic so that a refused item adds no name.
        if (!NeedsBlock(item.type, at, "public value")) return false;
        PublicInfo& p = FindPublic(name, at);
        // The first definition stands; later ones for the same name change nothing.
        if (!p.defined) {
            p.defined = true;
            p.value = PlaceOf(item);
            p.defined_bit = at;
        }
        return true;
    }
    case LinkItemCode::ExternalMinusOffset:
    case LinkItemCode::ExternalPlusOffset:
        if (!NeedsBlock(item.type, at, "offset")) return false;
        ctx_.Take(sizeof(OffsetFixup));
        m_.charged += sizeof(OffsetFixup);
        // Only the place and the item's position are kept, for the check at EndModule; the offset
        // itself is not stored. The counter does not move.
        fixups_.push_back(OffsetFixup{lc_, at});
        return true;
    case LinkItemCode::DefineDataSize:
    case LinkItemCode::DefineProgramSize: {
        const bool code = item.code == LinkItemCode::DefineProgramSize;
        SizeInfo& size = code ? m_.code_size : m_.data_size;
        // The flag decides, so a first size of 0 also makes a second one a fault.
        if (size.given) return Fail(FaultKind::NotProper, at, code ? "a second DefineProgramSize" : "a second DefineDataSize");
        size = SizeInfo{true, item.value, at};
        return true;
    }
    case LinkItemCode::SetLocationCounter:
        if (!NeedsBlock(item.type, at, "location")) return false;
        // The place takes in the block selected now; selecting another later does not move the
        // counter to it.
        lc_ = PlaceOf(item);
        return true;
    case LinkItemCode::ChainAddress: {
        if (!NeedsBlock(item.type, at, "chain head")) return false;
        // The walk serves to find faults; the places it collects are not kept in the module.
        std::vector<Place> chain;
        Fault f;
        if (!image_.WalkChain(PlaceOf(item), next_owner_++, areas_, block_, chain, f))
            return Fail(f.kind, at, "the ChainAddress chain: " + f.detail);
        return true;
    }
    case LinkItemCode::EndModule:
        return EndModule(item, at);
    case LinkItemCode::EndFile:
        return Fail(FaultKind::NotProper, at, "EndFile inside a module");
    }
    return true;
}

// One element of an RPN expression: the checks of the linker, in its order, on the
// stack depth only.
bool ModuleDecoder::Extension(const LinkItem& item, uint64_t at, std::vector<ExpressionWord>& expression) {
    const uint8_t type = static_cast<uint8_t>(item.name[0]);
    ExpressionWord word;
    if (type == objfmt::kExtRpnOperator) {
        // The count includes the type byte: 2 is type and operator code, and the 4 of an RpnValue
        // is type, address type, low byte and high byte.
        if (item.count != 2)
            return Fail(FaultKind::Unimplemented, at, "an RpnOperator with a count of " + std::to_string(item.count));
        const uint8_t op = static_cast<uint8_t>(item.name[1]);
        const bool known = op >= 1 && op <= 11;
        // The linker looks at the stack before the code: any code above 6 wants two entries.
        const std::string what = known ? std::string("operator ") + kOperatorWords[op] : "operator code " + Hex(op, 2);
        if (depth_ == 0) return Fail(FaultKind::InvalidRpn, at, what + " on an empty stack");
        if (depth_ == 1 && op > 6) return Fail(FaultKind::InvalidRpn, at, what + " on a stack of one entry");
        if (!known) return Fail(FaultKind::Unimplemented, at, "RPN operator code " + Hex(op, 2));
        // A store takes one entry, operators 7 to 11 turn two into one, and 3 to 6 leave the depth
        // alone. Two pushes, "+" and "store-word" go 1, 2, 1, 0.
        if (op <= 2 || op >= 7) --depth_;
        // A store ends its expression, so nothing may be left under it.
        if (op <= 2 && depth_ != 0)
            return Fail(FaultKind::InvalidRpn, at, std::string("entries left under ") + kOperatorWords[op] + ": " + std::to_string(depth_));
        word.text = kOperatorWords[op];
    } else if (type == objfmt::kExtRpnExternal) {
        // Any name, the empty one too: whether a module defines it is the linker's to check.
        if (depth_ == kRpnDepth) return Fail(FaultKind::InvalidRpn, at, "a push beyond 32 entries");
        ++depth_;
        // Skips the type byte in front of the name; the flag below marks the word as a name and
        // not a value or operator.
        word.text = std::string(item.NameView().substr(1));
        word.name = true;
    } else if (type == objfmt::kExtRpnValue) {
        if (item.count != 4)
            return Fail(FaultKind::NotProper, at, "an RpnValue with a count of " + std::to_string(item.count));
        const uint8_t value_type = static_cast<uint8_t>(item.name[1]);
        if (value_type > 3) return Fail(FaultKind::NotProper, at, "an RpnValue of address type " + Hex(value_type, 2));
        if (!NeedsBlock(static_cast<AddressType>(value_type), at, "RpnValue")) return false;
        if (depth_ == kRpnDepth) return Fail(FaultKind::InvalidRpn, at, "a push beyond 32 entries");
        ++depth_;
        // Low byte first: 0x34, 0x12 gives 0x1234. The casts to uint8_t keep a negative char from
        // spreading its sign bits.
        const uint16_t value = uint16_t(uint8_t(item.name[2]) | (uint8_t(item.name[3]) << 8));
        // An absolute value is shown as bare digits, others as segment name, "+" and digits.
        word.text = value_type == 0 ? Hex(value, 4)
                                    : std::string(SegmentName(static_cast<AddressType>(value_type))) + "+" + Hex(value, 4);
    } else {
        return Fail(FaultKind::Unimplemented, at, "extension type " + Hex(type, 2));
    }
    // Without kept items only the text is dropped; the checks and the depth count above have
    // already been done.
    if (!keep_items_) return true;
    Charge(sizeof(ExpressionWord) + host::StringHeapCost(word.text.size()));
    expression_.push_back(std::move(word));
    // A store hands the words gathered since the last one to the caller; clear() then puts the
    // moved-from list into a known state.
    if (type == objfmt::kExtRpnOperator && static_cast<uint8_t>(item.name[1]) <= 2) {
        expression = std::move(expression_);
        expression_.clear();
    }
    return true;
}

// The module's last checks: its name, the RPN stack, the bytes placed outside its
// code and data, and the words its offset fix-ups change. The earliest fault counts.
bool ModuleDecoder::EndModule(const LinkItem& item, uint64_t at) {
    Fault first;
    bool found = false;
    auto consider = [&](FaultKind kind, uint64_t bit, std::string detail) {
        // The lowest bit wins, and on a tie the fault considered first, so a missing name goes
        // before leftover RPN entries.
        if (found && bit >= first.bit) return;
        first = Fault{bit, kind, std::move(detail)};
        found = true;
    };
    const SizeInfo* sizes[] = {&m_.code_size, &m_.data_size};
    const AddressType types[] = {AddressType::CodeRelative, AddressType::DataRelative};
    for (int i = 0; i < 2; ++i) {
        // Can be checked only here, because a size item may follow the bytes it covers.
        if (auto beyond = image_.FirstBeyond(types[i], sizes[i]->value))
            consider(FaultKind::NotProper, *beyond,
                     "a byte placed outside the module's " + std::string(SegmentName(types[i])) + " (size " +
                         Hex(sizes[i]->value, 4) + ")");
    }
    // A fix-up changes a whole word, so both bytes at the place must have been loaded.
    for (const OffsetFixup& f : fixups_)
        if (!image_.Loaded(f.where, 0) || !image_.Loaded(f.where, 1))
            consider(FaultKind::NotProper, f.bit, "an offset fix-up at " + PlaceWords(f.where) + ", where no item placed a word");
    if (!m_.named) consider(FaultKind::NotProper, at, "a module without ProgramName");
    if (depth_ != 0) consider(FaultKind::NotProper, at, "RPN entries left at EndModule: " + std::to_string(depth_));
    // The test of NeedsBlock, but passed through consider so that an earlier fault is not
    // overwritten.
    if (item.type == AddressType::CommonRelative && block_ < 0)
        consider(FaultKind::NotProper, at, "a COMMON-relative start address with no COMMON block selected");
    if (found) return Fail(first.kind, first.bit, std::move(first.detail));
    // An absolute 0 is taken as no start address, and m_.start is left as it was.
    if (item.type != AddressType::Absolute || item.value != 0) m_.start = PlaceOf(item);
    return true;
}

// Drops what items after the fault's item contributed, so the output stops there.
void ModuleDecoder::TruncateAt(uint64_t at) {
    // Strictly after: the faulty item and what it added stay. The lists were filled in reading
    // order, so dropping from the back is enough.
    auto after = [at](uint64_t bit) { return bit > at; };
    while (!m_.items.empty() && after(m_.items.back().bit)) m_.items.pop_back();
    while (!m_.blocks.empty() && after(m_.blocks.back().bit)) m_.blocks.pop_back();
    while (!m_.publics.empty() && after(m_.publics.back().bit)) m_.publics.pop_back();
    while (!m_.externals.empty() && after(m_.externals.back().bit)) m_.externals.pop_back();
    while (!m_.libraries.empty() && after(m_.libraries.back().bit)) m_.libraries.pop_back();
    // A name mentioned before the fault but defined after it stays listed, as undefined.
    for (PublicInfo& p : m_.publics)
        if (p.defined && after(p.defined_bit)) p.defined = false;
    for (BlockInfo& b : m_.blocks)
        if (b.sized && after(b.sized_bit)) b.sized = false;
    // A second size item is refused, so the stored bit is that of the only accepted one.
    if (after(m_.code_size.bit)) m_.code_size = SizeInfo{};
    if (after(m_.data_size.bit)) m_.data_size = SizeInfo{};
}

}  // namespace

std::string_view FaultText(FaultKind kind) {
    switch (kind) {
    case FaultKind::NotProper:
        return "not a proper .REL file";
    case FaultKind::Unimplemented:
        return "unimplemented link item";
    case FaultKind::InvalidRpn:
        return "invalid link item (RPN)";
    case FaultKind::BrokenChain:
        return "broken chain";
    }
    return "?";
}

FileDecoder::Step FileDecoder::Next(ModuleInfo& m) {
    // Clears what an earlier module left, so a caller can pass the same object again.
    m = ModuleInfo{};
    ModuleDecoder decoder(ctx_, bits_, bit_, keep_items_, m);
    Fault fault;
    // Taken before Run moves bit_; when Run meets EndFile first, this is where that item starts.
    const uint64_t start = bit_;
    switch (decoder.Run(fault)) {
    case ModuleDecoder::Result::Module:
        return Step::Module;
    case ModuleDecoder::Result::EndOfFile:
        end_file_bit_ = start;
        return Step::EndOfFile;
    case ModuleDecoder::Result::Fault:
        break;
    }
    fault_ = fault;
    // False when the fault came before any item of a module was read, as when a file ends without
    // EndFile.
    fault_in_module_ = m.started;
    return Step::Fault;
}

}  // namespace tvdump
