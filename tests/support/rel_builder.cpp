/*
 * Builds REL file contents in memory for tests, one link item at a time. The item methods append
 * to one shared sink and return the builder, so the order of the chained calls is the order of the
 * items in the result. ModuleBytes uses a builder for a single module, and RelFile joins such
 * modules and adds the end mark once.
 */
#include "rel_builder.h"

namespace tvkit_test {

using objfmt::AddressType;
using objfmt::LinkItemCode;

RelBuilder& RelBuilder::Module(const std::string& name, uint16_t cseg_size, uint16_t dseg_size) {
    w.NameItem(LinkItemCode::ProgramName, name);
    // The data size is written before the program size, the reverse of the parameters: Module("A",
    // 3, 2) writes 2, then 3.
    w.AddressItem(LinkItemCode::DefineDataSize, AddressType::Absolute, dseg_size);
    w.AddressItem(LinkItemCode::DefineProgramSize, AddressType::CodeRelative, cseg_size);
    return *this;
}

RelBuilder& RelBuilder::Name(const std::string& name) {
    w.NameItem(LinkItemCode::ProgramName, name);
    return *this;
}

RelBuilder& RelBuilder::Bytes(std::initializer_list<uint8_t> data) {
    for (uint8_t b : data) w.AbsoluteByte(b);
    return *this;
}

RelBuilder& RelBuilder::Entry(const std::string& name, AddressType type, uint16_t value) {
    w.NameItem(LinkItemCode::EntrySymbol, name);
    w.AddressNameItem(LinkItemCode::DefineEntryPoint, type, value, name);
    return *this;
}

RelBuilder& RelBuilder::Chain(const std::string& name, AddressType type, uint16_t head) {
    w.AddressNameItem(LinkItemCode::ChainExternal, type, head, name);
    return *this;
}

RelBuilder& RelBuilder::Org(AddressType type, uint16_t value) {
    w.AddressItem(LinkItemCode::SetLocationCounter, type, value);
    return *this;
}

RelBuilder& RelBuilder::Common(const std::string& name, uint16_t size) {
    w.AddressNameItem(LinkItemCode::DefineCommonSize, AddressType::Absolute, size, name);
    return *this;
}

RelBuilder& RelBuilder::End(AddressType type, uint16_t start) {
    w.EndModule(type, start);
    return *this;
}

std::vector<uint8_t> RelBuilder::File() {
    // EndFile stays in the sink, so this call comes last and once; a second one would append
    // another EndFile.
    w.EndFile();
    return sink.bytes;
}

// One module: ProgramName (when named), absolute bytes, EndModule.
std::vector<uint8_t> ModuleBytes(const std::string& name, std::initializer_list<uint8_t> data, bool named) {
    RelBuilder rel;
    if (named) rel.Name(name);
    return rel.Bytes(data).End().Modules();
}

// Modules end to end, then EndFile.
std::vector<uint8_t> RelFile(std::initializer_list<std::vector<uint8_t>> modules) {
    std::vector<uint8_t> out;
    for (const std::vector<uint8_t>& m : modules) out.insert(out.end(), m.begin(), m.end());
    // Bits 1, 00 and 1111 (EndFile), then a 0 that fills the byte.
    out.push_back(0x9E);
    return out;
}

}  // namespace tvkit_test
