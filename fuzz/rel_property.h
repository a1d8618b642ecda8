// The property of every REL module the assembler writes: the kit's REL reader
// scans it and reads it item by item to its end, tvdump decodes it without a
// fault, and tvk links it once a generated module defines its externals. Used
// by the fuzz target fuzz_tvx6502_rel and by the assembler's unit tests.
#pragma once

#include <cstdint>
#include <set>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "host/console.h"
#include "host/files.h"
#include "link/linker.h"
#include "objfmt/bit_reader.h"
#include "objfmt/bit_writer.h"
#include "objfmt/item_reader.h"
#include "objfmt/item_writer.h"
#include "objfmt/module_scan.h"
#include "tvdump/dump.h"

namespace fuzz {

// The external names of a REL file's modules that no module of it defines;
// false when the kit's reader does not take the file to its EndFile.
inline bool ReadRel(std::span<const uint8_t> rel, std::set<std::string>& undefined, std::string& fault) {
    std::vector<objfmt::ModuleBounds> modules;
    if (objfmt::ScanModules(rel, modules) != objfmt::ScanStatus::Ok) {
        fault = "the module scan finds no proper end";
        return false;
    }
    std::set<std::string> externals, publics;
    objfmt::BitReader bits(rel);
    objfmt::LinkItem item;
    for (;;) {
        if (objfmt::ReadItem(bits, item) != objfmt::ReadStatus::Ok) {
            fault = "an item is cut off at byte " + std::to_string(bits.Tell());
            return false;
        }
        if (item.kind != objfmt::ItemKind::Special) continue;
        if (item.code == objfmt::LinkItemCode::EndFile) break;
        std::string name(item.NameView());
        if (item.code == objfmt::LinkItemCode::ChainExternal) externals.insert(name);
        if (item.code == objfmt::LinkItemCode::EntrySymbol) publics.insert(name);
        if (item.code == objfmt::LinkItemCode::ExtensionItem && !name.empty() &&
            static_cast<uint8_t>(name[0]) == objfmt::kExtRpnExternal)
            externals.insert(name.substr(1));
    }
    for (const std::string& name : externals)
        if (!publics.contains(name)) undefined.insert(name);
    return true;
}

// A module that defines each name as an absolute public symbol.
inline std::string DefiningModule(const std::set<std::string>& names) {
    using objfmt::AddressType;
    using objfmt::LinkItemCode;
    objfmt::VectorSink sink;
    objfmt::BitWriter bits(sink);
    objfmt::ItemWriter w(bits);
    w.NameItem(LinkItemCode::ProgramName, "zzdefs");
    for (const std::string& name : names) w.NameItem(LinkItemCode::EntrySymbol, name);
    uint16_t value = 0x1234;
    for (const std::string& name : names) w.AddressNameItem(LinkItemCode::DefineEntryPoint, AddressType::Absolute, value++, name);
    w.EndModule(AddressType::Absolute, 0);
    w.EndFile();
    return std::string(sink.bytes.begin(), sink.bytes.end());
}

// What tvk may say of a proper module: out of memory within the run's budget,
// and a program too large for the 64K it places (areas that overlap, a space
// or a segment that does not fit). Anything else is a fault of the module.
inline bool LinkerMayRefuse(const std::string& err) {
    for (const char* text : {"Error 1 --", "Error 8 --", "Error 16 --", "Error 17 --"})
        if (err.find(text) != std::string::npos) return true;
    return false;
}

// Checks one REL file of the current folder, written by the assembler; empty
// when it has the property, else what is wrong. The linker and tvdump run
// in-process within the limits; `defs` names the generated module's file.
inline std::string CheckRel(const std::string& rel_file, const host::RunLimits& limits,
                            const std::string& defs = "zzdefs") {
    const std::string rel_name = "./" + rel_file;  // a name such as "-.rel" is no option then
    std::vector<uint8_t> rel;
    if (!host::ReadWholeFile(rel_name, rel)) return {};
    std::set<std::string> undefined;
    std::string fault;
    if (!ReadRel(rel, undefined, fault)) return "the kit's REL reader: " + fault;

    host::Console dump_console = host::Console::captured();
    tvdump::RunSettings dump_settings;
    static_cast<host::RunLimits&>(dump_settings) = limits;
    if (tvdump::Run(dump_console, {"--items", rel_name}, dump_settings) != 0 &&
        dump_console.ErrText().find("out of memory") == std::string::npos)
        return "tvdump: " + dump_console.ErrText();

    // The linker is given a copy under a plain name: what its command line makes
    // of a name with a ':' or control characters is not the module's property.
    const std::string linked = defs + "m";
    for (const auto& [name, bytes] : {std::pair{defs, DefiningModule(undefined)},
                                      std::pair{linked, std::string(rel.begin(), rel.end())}}) {
        std::unique_ptr<host::File> f = host::CreateFile(dump_console, "./" + name + ".rel");
        if (!f || !f->Write(bytes) || !f->Commit()) return {};  // the scratch folder is full: no verdict
    }
    host::Console link_console = host::Console::captured();
    tvk::RunSettings link_settings;
    static_cast<host::RunLimits&>(link_settings) = limits;
    if (tvk::Run(link_console, {"./" + linked, "./" + defs}, link_settings) != 0 &&
        !LinkerMayRefuse(link_console.ErrText()))
        return "tvk: " + link_console.OutText() + link_console.ErrText();
    return {};
}

}  // namespace fuzz
