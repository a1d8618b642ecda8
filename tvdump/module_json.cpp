// The JSON output of the REL modes: the content of the text output, for scripts.
#include <string>

#include "tvdump/module_output.h"
#include "tvdump/text_format.h"

namespace tvdump {
namespace {

using objfmt::ItemKind;
using objfmt::LinkItem;
using objfmt::LinkItemCode;



// Turns decoded modules into one JSON document. The helpers return fragments of finished JSON
// text, which the output class joins; a separator goes in front of an element, chosen by a
// first-element flag, so no trailing comma has to be taken back. The calls must come in order:
// BeginFile, the modules, EndOfFile or FileFault where they apply, EndFile, and after the last
// file Finish. Unreadable stands alone for its file. The end position and the fault arrive while
// the modules array is still open, so they wait as strings until EndFile prints them.
std::string Field(std::string_view key, std::string_view value) {
    return JsonString(key) + ": " + std::string(value);
}
std::string Number(uint64_t v) { return std::to_string(v); }

// "file": the name as JSON text; a name that is not valid UTF-8 also gets
// "file_bytes", its bytes in hexadecimal, so that a script can find the file.
std::string FileFields(std::string_view name) {
    std::string out = Field("file", JsonFileName(name));
    if (IsUtf8(name)) return out;
    std::string hex;
    // The cast comes first because a plain char can be negative: the byte 0xE9 must give E9, not
    // the digits of a sign-extended number.
    for (char c : name) hex += HexDigits(static_cast<uint8_t>(c), 2);
    return out + ", " + Field("file_bytes", JsonString(hex));
}

// {"segment": "CSEG", "value": 66} with the block of a COMMON-relative place.
std::string PlaceJson(const Place& p, const ModuleInfo* m) {
    std::string out = Field("segment", JsonString(SegmentName(p.type))) + ", " + Field("value", Number(p.value));
    // The block is an index into the list of the module that owns the place, so m must be that
    // module. With nullptr, or a block of -1, the field is left out.
    if (m && p.type == objfmt::AddressType::CommonRelative && p.block >= 0)
        out += ", " + Field("block", JsonBlockName(m->blocks[static_cast<size_t>(p.block)].name));
    return out;
}

// The first character of the name field is the extension type and the rest are operands, so count
// includes the type. An operator or value item whose count does not fit falls through to the
// unknown form at the end, which keeps its type and characters.
std::string ExtensionJson(const LinkItem& item) {
    const uint8_t type = static_cast<uint8_t>(item.name[0]);
    if (type == objfmt::kExtRpnOperator && item.count == 2) {
        // Operators 1 to 11 are printed by name; any other, such as 12, as the bare number.
        uint8_t op = static_cast<uint8_t>(item.name[1]);
        return Field("ext", "\"RpnOperator\"") + ", " +
               Field("operator", op >= 1 && op <= 11 ? JsonString(OperatorName(op)) : Number(op));
    }
    if (type == objfmt::kExtRpnExternal)
        return Field("ext", "\"RpnExternal\"") + ", " + Field("name", JsonString(item.NameView().substr(1)));
    if (type == objfmt::kExtRpnValue && item.count == 4) {
        uint8_t value_type = static_cast<uint8_t>(item.name[1]);
        // Low byte first: the characters 34 12 in hexadecimal give 0x1234, printed as 4660.
        // Without the uint8_t casts a low byte of 0x80 or more could be sign-extended over the
        // high byte.
        uint16_t value = uint16_t(uint8_t(item.name[2]) | (uint8_t(item.name[3]) << 8));
        // The bound keeps SegmentName to the types 0 to 3; a type of 5 comes out as the number 5.
        std::string seg = value_type <= 3 ? JsonString(SegmentName(static_cast<objfmt::AddressType>(value_type)))
                                          : Number(value_type);
        return Field("ext", "\"RpnValue\"") + ", " + Field("segment", seg) + ", " + Field("value", Number(value));
    }
    return Field("ext", "\"unknown\"") + ", " + Field("type", Number(type)) + ", " +
           Field("chars", JsonString(item.NameView().substr(1)));
}

// Returns the fields without braces, so that the items list can put the bit offset before them and
// the expression and bytes after them.
std::string ItemJson(const LinkItem& item) {
    switch (item.kind) {
    case ItemKind::AbsoluteByte:
        return Field("item", "\"AbsoluteByte\"") + ", " + Field("byte", Number(item.byte));
    case ItemKind::RelocatableWord:
        return Field("item", "\"RelocatableWord\"") + ", " + PlaceJson(Place{item.type, item.value, -1}, nullptr);
    case ItemKind::Special:
        break;
    }
    std::string out = Field("item", JsonString(ItemCodeName(item.code)));
    // Must come before the name handling below, which would print the type and operands of an
    // extension as if they were a name.
    if (item.code == LinkItemCode::ExtensionItem) return out + ", " + ExtensionJson(item);
    if (objfmt::HasAddressField(item.code)) out += ", " + PlaceJson(Place{item.type, item.value, -1}, nullptr);
    if (objfmt::HasNameField(item.code)) {
        // Block names take the same path as in the commons list, so a script can match the two as
        // text.
        bool block = item.code == LinkItemCode::SelectCommonBlock || item.code == LinkItemCode::DefineCommonSize;
        out += ", " + Field("name", block ? JsonBlockName(item.NameView()) : JsonString(item.NameView()));
    }
    return out;
}

// Writes the document piece by piece: files, modules and their lists, indented by two.
class JsonOutput : public ModuleOutput {
public:
    explicit JsonOutput(Context& ctx) : ctx_(ctx) { ctx_.Out("{\n  \"files\": ["); }

    void BeginFile(const std::string& name, std::span<const uint8_t> bytes) override {
        // A view, not a copy: the buffer must stay alive until the last Module call for this file,
        // which may read it for the bytes field.
        bytes_ = bytes;
        ctx_.Out(std::string(first_file_ ? "\n" : ",\n") + "    {\n      " + FileFields(name) +
                 ",\n      \"modules\": [");
        first_file_ = false;
        first_module_ = true;
        // Without this reset a file that lacks an end or a fault would repeat those of the file
        // before it.
        end_ = "null";
        error_ = "null";
    }
    // Writes the whole object with its closing brace, so EndFile must not follow for this file.
    void Unreadable(const std::string& name) override {
        // The fields of a fault, null where a file that cannot be read has none.
        ctx_.Out(std::string(first_file_ ? "\n" : ",\n") + "    {\n      " + FileFields(name) +
                 ",\n      \"modules\": [],\n      \"end_of_file\": null,\n      " +
                 Field("error", "{" + Field("byte", "null") + ", " + Field("bit", "null") + ", " +
                                    Field("module", "null") + ", " + Field("kind", "\"cannot open\"") + ", " +
                                    Field("detail", "\"cannot be read\"") + "}") +
                 "\n    }");
        first_file_ = false;
    }
    void Module(const ModuleInfo& m) override;
    // The division drops the bit position within the byte: bit 211 gives byte 26.
    void EndOfFile(uint64_t bit) override { end_ = Number(bit / 8); }
    void FileFault(const Fault& fault, const ModuleInfo* module) override {
        // The module is null both for a fault outside a module and for one that comes before the
        // module's ProgramName.
        error_ = "{" + Field("byte", Number(fault.bit / 8)) + ", " + Field("bit", Number(fault.bit)) + ", " +
                 Field("module", module && module->named ? JsonString(module->name) : "null") + ", " +
                 Field("kind", JsonString(FaultText(fault.kind))) + ", " + Field("detail", JsonString(fault.detail)) +
                 "}";
    }
    void EndFile() override {
        // With no module written the bracket closes on the line that opened it, giving an empty
        // array.
        ctx_.Out(std::string(first_module_ ? "]" : "\n      ]") + ",\n      " + Field("end_of_file", end_) +
                 ",\n      " + Field("error", error_) + "\n    }");
    }
    void Finish() override { ctx_.Out(std::string(first_file_ ? "]" : "\n  ]") + "\n}\n"); }

private:
    // A list of one-line objects under key, at the module's indentation.
    template <typename T, typename F>
    void List(std::string& out, std::string_view key, const std::vector<T>& rows, F&& row) {
        // The leading comma means that a list cannot be the first field of a module; name, offset
        // and length go before it.
        out += ",\n          " + JsonString(key) + ": [";
        bool first = true;
        for (const T& r : rows) {
            out += (first ? "\n            " : ",\n            ") + row(r);
            first = false;
        }
        out += first ? "]" : "\n          ]";
    }

    Context& ctx_;
    std::span<const uint8_t> bytes_;
    bool first_file_ = true;
    bool first_module_ = true;
    std::string end_ = "null";
    std::string error_ = "null";
};

// Builds the module in one string and hands it over at the end. Summary mode keeps the name, the
// position and the names of the publics; Items mode adds the items to the full set.
void JsonOutput::Module(const ModuleInfo& m) {
    std::string out = std::string(first_module_ ? "\n" : ",\n") + "        {\n          ";
    first_module_ = false;
    out += Field("name", m.named ? JsonString(m.name) : "null");
    out += ",\n          " + Field("offset", Number(m.offset));
    // Null tells a module cut short by a fault from one with a length of 0.
    out += ",\n          " + Field("length", m.complete ? Number(m.length) : "null");
    const bool summary = ctx_.options.mode == Mode::Summary;
    if (!summary) {
        out += ",\n          " + Field("code_size", m.code_size.given ? Number(m.code_size.value) : "null");
        out += ",\n          " + Field("data_size", m.data_size.given ? Number(m.data_size.value) : "null");
        List(out, "commons", m.blocks, [](const BlockInfo& b) {
            return "{" + Field("name", JsonBlockName(b.name)) + ", " +
                   Field("size", b.sized ? Number(b.size) : "null") + "}";
        });
    }
    List(out, "publics", m.publics, [&](const PublicInfo& p) {
        std::string row = "{" + Field("name", JsonString(p.name));
        // A public that no DefineEntryPoint defined gets a null value and no segment.
        if (!summary) row += ", " + (p.defined ? PlaceJson(p.value, &m) : Field("value", "null"));
        return row + "}";
    });
    if (!summary) {
        List(out, "externals", m.externals, [](const ExternalInfo& e) {
            std::string chain;
            // Links are written without the module, so a COMMON-relative link shows its segment
            // and value but no block.
            for (const Place& link : e.chain) chain += (chain.empty() ? "{" : ", {") + PlaceJson(link, nullptr) + "}";
            return "{" + Field("name", JsonString(e.name)) + ", " + Field("chain", "[" + chain + "]") + "}";
        });
        List(out, "libraries", m.libraries, [](const LibraryRequest& r) { return JsonString(r.name); });
        // Null stands both for a start of Absolute 0 and for a module whose EndModule was not
        // read; a null length marks the second case.
        out += ",\n          " + Field("start", m.start ? "{" + PlaceJson(*m.start, &m) + "}" : "null");
    }
    if (ctx_.options.mode == Mode::Items) {
        List(out, "items", m.items, [&](const DecodedItem& d) {
            std::string row = "{" + Field("bit", Number(d.bit)) + ", " + Field("bits", Number(d.bits)) + ", " +
                              ItemJson(d.item);
            if (!d.expression.empty()) {
                // Names stay raw here because JsonString escapes the joined text as a whole;
                // escaping them first would do it twice.
                const std::string words = ExpressionText(d.expression, [](const std::string& name) { return name; });
                row += ", " + Field("expression", JsonString(words));
            }
            if (ctx_.options.hex) {
                std::string hex = ItemBytes(bytes_, d.bit, d.bits);
                // ItemBytes separates the bytes with blanks, so "A9 3C" becomes "A93C".
                std::erase(hex, ' ');
                row += ", " + Field("bytes", JsonString(hex));
            }
            return row + "}";
        });
    }
    out += "\n        }";
    ctx_.Out(out);
}

}  // namespace

std::unique_ptr<ModuleOutput> MakeJsonOutput(Context& ctx) { return std::make_unique<JsonOutput>(ctx); }

}  // namespace tvdump
