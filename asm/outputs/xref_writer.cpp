// The lines of the cross-reference file.
#include "asm/outputs/xref_writer.h"

#include "asm/text_format.h"

namespace tvx {
namespace {

// The segment mark after an address: ' for code, " for data, none for absolute.
std::string_view SegmentMark(uint16_t flags) {
    if (flags & SymCode) return "'";
    if (flags & SymData) return "\"";
    return {};
}

}  // namespace

bool XrefWriter::Open(const std::string& name, std::string_view module_name, int32_t code_size, int32_t data_size) {
    name_ = name;
    file_ = files_.OpenFile(name, true, false);
    if (!file_) return false;
    std::string_view module = module_name.substr(0, 7);
    file_->WriteText(Concat({"M ", module, "\t", FormatNumber(static_cast<uint32_t>(code_size), 16, 4), "'\t",
                             FormatNumber(static_cast<uint32_t>(data_size), 16, 4), "\"\n"}));
    return true;
}

// l/g for a local or public (or external) symbol, upper case for a definition.
void XrefWriter::WriteRecord(const SymbolRecord& symbol, uint32_t address, uint16_t segment_flags, bool definition) {
    char letter = (symbol.flags & (SymPublic | SymExternal)) ? 'g' : 'l';
    if (definition) letter = static_cast<char>(letter - 'a' + 'A');
    std::string_view name = std::string_view(symbol.name).substr(0, 6);
    file_->WriteText(Concat({std::string_view(&letter, 1), " ", name, "\t", FormatNumber(address, 16, 4),
                             SegmentMark(segment_flags), "\n"}));
}

void XrefWriter::Close() { files_.CloseFile(file_, name_, false); }

}  // namespace tvx
