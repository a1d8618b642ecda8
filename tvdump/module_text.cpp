// The plain-text output of the REL modes, aligned in columns.
#include <string>

#include "tvdump/chains.h"
#include "tvdump/module_output.h"
#include "tvdump/text_format.h"

namespace tvdump {
namespace {

using objfmt::ItemKind;
using objfmt::LinkItem;
using objfmt::LinkItemCode;

// Prints decoded modules as lines of text in one of three views, which Module picks by the mode:
// facts, items or a single summary line. The text goes out during the call that brings it, so the
// order of the calls is the order of the lines. Between calls the class keeps the context and a
// view of the current file's bytes; BeginFile sets that view and the buffer must outlive the
// file's item lines, which may show its bytes. The functions after the class are usable outside
// it, and the JSON output shares ItemBytes.
constexpr size_t kKeyWidth = 12;   // "external    "
constexpr size_t kNameWidth = 9;   // seven characters and blanks
constexpr size_t kCodeWidth = 21;  // "RequestLibrarySearch "
constexpr size_t kFieldWidth = 28; // the fields of an item before its bytes



// The value of a place, with the block of a COMMON-relative one.
std::string ValueText(const Place& p, const ModuleInfo& m) {
    std::string out = PlaceText(p);
    // A block of -1 means that no block is known, so the index must be tested before it is used.
    if (p.type == objfmt::AddressType::CommonRelative && p.block >= 0)
        out += " in " + BlockName(m.blocks[static_cast<size_t>(p.block)].name);
    return out;
}

// The fields of an extension item: its type and operands.
std::string ExtensionFields(const LinkItem& item) {
    const uint8_t type = static_cast<uint8_t>(item.name[0]);
    if (type == objfmt::kExtRpnOperator && item.count == 2) {
        uint8_t op = static_cast<uint8_t>(item.name[1]);
        // The 13 columns equal the width of the expression label in Items, so the operands line up
        // with a whole expression printed below them.
        return Column("RpnOperator", 13) + (op >= 1 && op <= 11 ? std::string(OperatorName(op)) : Hex(op, 2));
    }
    if (type == objfmt::kExtRpnExternal) return Column("RpnExternal", 13) + NameText(item.NameView().substr(1));
    if (type == objfmt::kExtRpnValue && item.count == 4) {
        uint8_t value_type = static_cast<uint8_t>(item.name[1]);
        // The operands are a segment type and then a word, low byte first: 42 00 reads as 0x0042.
        uint16_t value = uint16_t(uint8_t(item.name[2]) | (uint8_t(item.name[3]) << 8));
        std::string seg = value_type <= 3 ? std::string(SegmentName(static_cast<objfmt::AddressType>(value_type)))
                                          : "type " + Hex(value_type, 2);
        return Column("RpnValue", 13) + Column(seg, 7) + Hex(value, 4);
    }
    // Also reached by an operator or value item whose count does not fit its type.
    return Column("type " + Hex(type, 2), 13) + NameText(item.NameView().substr(1));
}

// One item in readable form: its code and its fields.
std::string ItemFields(const LinkItem& item) {
    switch (item.kind) {
    case ItemKind::AbsoluteByte:
        return Column("AbsoluteByte", kCodeWidth) + Hex(item.byte, 2);
    case ItemKind::RelocatableWord:
        return Column("RelocatableWord", kCodeWidth) + PlaceText(Place{item.type, item.value, -1});
    case ItemKind::Special:
        break;
    }
    // The code is padded even when no field follows it; the loop before the return takes such
    // blanks off again.
    std::string out = Column(ItemCodeName(item.code), kCodeWidth);
    if (item.code == LinkItemCode::ExtensionItem)
        out += ExtensionFields(item);
    else if (objfmt::HasAddressField(item.code))
        out += PlaceText(Place{item.type, item.value, -1});
    // The name field of an extension was already shown as its operands, so it is kept out here.
    if (objfmt::HasNameField(item.code) && item.code != LinkItemCode::ExtensionItem) {
        // An item with both fields shows the address first, then two blanks and the name.
        if (objfmt::HasAddressField(item.code)) out += "  ";
        out += item.code == LinkItemCode::SelectCommonBlock || item.code == LinkItemCode::DefineCommonSize
                   ? BlockName(item.NameView())
                   : NameText(item.NameView());
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

class TextOutput : public ModuleOutput {
public:
    explicit TextOutput(Context& ctx) : ctx_(ctx) {}

    void BeginFile(const std::string& name, std::span<const uint8_t> bytes) override {
        bytes_ = bytes;
        ctx_.Out(NameText(name) + "\n");
    }
    // Prints nothing, not even the file name, unlike the JSON output, which writes an entry for
    // such a file.
    void Unreadable(const std::string&) override {}
    void Module(const ModuleInfo& m) override;
    void EndOfFile(uint64_t bit) override;
    void FileFault(const Fault& fault, const ModuleInfo*) override {
        ctx_.Out("  error       " + FaultLine(fault) + "\n");
    }
    void EndFile() override {}
    void Finish() override {}

private:
    void Line(std::string_view key, std::string_view rest) {
        std::string line = "    " + Column(key, kKeyWidth) + std::string(rest);
        while (!line.empty() && line.back() == ' ') line.pop_back();
        ctx_.Out(line + "\n");
    }
    void Facts(const ModuleInfo& m);
    void Items(const ModuleInfo& m);
    void Summary(const ModuleInfo& m);
    // The offset takes "0x", eight digits and two blanks, 12 characters in all. The bytes
    // therefore start after 12 + 21 + 28 = 61 characters, and a change to the offset format must
    // change the 12 here and in Items too.
    std::string ItemLine(uint64_t bit, uint32_t bits, const std::string& fields) const {
        std::string line = Hex(bit, 8) + "  " + fields;
        if (ctx_.options.hex) line = Column(line, 12 + kCodeWidth + kFieldWidth) + ItemBytes(bytes_, bit, bits);
        return line;
    }

    Context& ctx_;
    std::span<const uint8_t> bytes_;
};

void TextOutput::Module(const ModuleInfo& m) {
    switch (ctx_.options.mode) {
    case Mode::Summary:
        Summary(m);
        return;
    case Mode::Items:
        Items(m);
        return;
    // Takes the Modules mode and any other mode without a view of its own.
    default:
        Facts(m);
    }
}

// The default view: what the linker needs to know of the module.
void TextOutput::Facts(const ModuleInfo& m) {
    ctx_.Out("  " + ModuleLabel(m) + "\n");
    Line("offset", Hex(m.offset, 8));
    // The length is known once EndModule has been read; before that the line is left out so that
    // no false zero appears.
    if (m.complete) Line("length", Hex(m.length, 8));
    if (m.code_size.given) Line("code size", Hex(m.code_size.value, 4));
    if (m.data_size.given) Line("data size", Hex(m.data_size.value, 4));
    // A block that was named but not by a DefineCommonSize has no size to show, and its size field
    // would read as 0.
    for (const BlockInfo& b : m.blocks) Line("common", Column(BlockName(b.name), kNameWidth) + (b.sized ? Hex(b.size, 4) : "no size"));
    for (const PublicInfo& p : m.publics)
        Line("public", Column(NameText(p.name), kNameWidth) + (p.defined ? ValueText(p.value, m) : "no value"));
    for (const ExternalInfo& e : m.externals) {
        std::string links;
        for (const Place& link : e.chain) links += (links.empty() ? "" : "  ") + PlaceText(link);
        // An empty chain means that the module names the external but no link was found for it.
        Line("external", Column(NameText(e.name), kNameWidth) + (links.empty() ? "no references" : links));
    }
    for (const LibraryRequest& r : m.libraries) Line("library", NameText(r.name));
    // "none" stands for an EndModule address of Absolute 0, so it can be said of a complete module
    // only.
    if (m.complete) Line("start", m.start ? ValueText(*m.start, m) : "none");
}

// --items: every item with its bit offset.
void TextOutput::Items(const ModuleInfo& m) {
    ctx_.Out("  " + ModuleLabel(m) + "\n");
    for (const DecodedItem& d : m.items) {
        ctx_.Out("    " + ItemLine(d.bit, d.bits, ItemFields(d.item)) + "\n");
        if (d.expression.empty()) continue;
        // Names are escaped one by one because the joined text is printed as it is.
        const std::string words = ExpressionText(d.expression, [](const std::string& name) { return NameText(name); });
        // The blanks stand for the offset and code columns, which puts the expression under the
        // fields of its item.
        ctx_.Out("    " + std::string(12 + kCodeWidth, ' ') + "expression   " + words + "\n");
    }
}

// --summary: the module's name, place in the file and publics on one line.
void TextOutput::Summary(const ModuleInfo& m) {
    // An unknown length becomes ten blanks, the width of "0x" and eight digits, so the publics
    // stay aligned. The offset is in every line, so the trimming below stops before the line is
    // empty.
    std::string line = "  " + Column(m.named ? NameText(m.name) : "?", kNameWidth) + Hex(m.offset, 8) + "  " +
                       (m.complete ? Hex(m.length, 8) : std::string(10, ' '));
    for (const PublicInfo& p : m.publics) line += "  " + NameText(p.name);
    while (line.back() == ' ') line.pop_back();
    ctx_.Out(line + "\n");
}

// Items mode shows the EndFile item as a line like the others, with a length of 7 bits; Modules
// mode gives its byte position; the summary shows nothing.
void TextOutput::EndOfFile(uint64_t bit) {
    if (ctx_.options.mode == Mode::Items)
        ctx_.Out("  " + ItemLine(bit, 7, std::string(ItemCodeName(LinkItemCode::EndFile))) + "\n");
    else if (ctx_.options.mode == Mode::Modules)
        ctx_.Out("  end of file at " + Hex(bit / 8, 8) + "\n");
}

}  // namespace

std::string FaultLine(const Fault& fault) {
    return "byte " + Hex(fault.bit / 8, 8) + " (bit " + Hex(fault.bit, 8) + "): " + std::string(FaultText(fault.kind)) +
           ": " + fault.detail;
}

std::string ModuleLabel(const ModuleInfo& m) {
    if (m.named) return "module " + NameText(m.name);
    return "module at " + Hex(m.offset, 8);
}

// Gives whole bytes, so neighbouring items may repeat a shared one. Seven bits from bit 211 end at
// bit 217 and touch bytes 26 and 27.
std::string ItemBytes(std::span<const uint8_t> bytes, uint64_t bit, uint32_t bits) {
    std::string out;
    // With bit and bits both 0 the end computed below would wrap round to a huge number and the
    // loop would list the whole file.
    if (bits == 0) return out;
    for (uint64_t b = bit / 8; b <= (bit + bits - 1) / 8 && b < bytes.size(); ++b) {
        if (!out.empty()) out += ' ';
        out += HexDigits(bytes[static_cast<size_t>(b)], 2);
    }
    return out;
}

std::unique_ptr<ModuleOutput> MakeTextOutput(Context& ctx) { return std::make_unique<TextOutput>(ctx); }

}  // namespace tvdump
