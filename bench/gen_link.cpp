// Writes the inputs of the linker and librarian benchmarks: N REL modules with
// 100 public labels each, a library of N modules of which every second one is
// linked, and the same modules as ca65 sources for the ld65 peer.
//
//   bench_gen_link <folder> <modules>
//
// Files: mNNNN.rel and mNNNN.s (ordinary modules), bNNNN.rel and bNNNN.s (library
// modules), lib.rel (the library), link.tvk (tvk command file), build.tvr (tvr
// command file adding every bNNNN.rel), root.s and ld65.cfg. Prints "modules labels".
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "objfmt/bit_writer.h"
#include "objfmt/item_writer.h"

#include "bench/generator.h"

namespace {

using bench::numbered;
using bench::save;
using namespace std::string_literals;

using objfmt::AddressType;
using objfmt::LinkItemCode;

constexpr int kCodeLabels = 90, kDataLabels = 10;
constexpr int kLibraryLabels = 5;

// A label name: a letter and four base-36 digits.
std::string NameOf(char letter, long id) {
    static const char digits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    std::string s(5, letter);
    for (int k = 4; k >= 1; --k) {
        s[static_cast<size_t>(k)] = digits[id % 36];
        id /= 36;
    }
    return s;
}

// One instruction of a generated module, held in a form both outputs are made from.
struct Op {
    enum Kind { Bytes, External, DataWord, CodeWord } kind = Bytes;
    std::vector<uint8_t> bytes;  // opcode (and immediate/absolute operand bytes)
    std::string symbol;          // External: the external's name
    uint16_t target = 0;         // DataWord/CodeWord: offset in DSEG/CSEG
    std::string text;            // the ca65 line
};

struct Label {
    std::string name;
    AddressType type;
    uint16_t offset;
};

struct Module {
    std::string name;
    std::vector<Op> code;
    std::vector<uint8_t> data;
    std::vector<Label> labels;
};

// Size of an op in bytes.
size_t SizeOf(const Op& op) { return op.bytes.size() + (op.kind == Op::Bytes ? 0 : 2); }

// Writes the module as REL items in the order the assembler writes them.
void WriteRel(objfmt::ItemWriter& w, const Module& m) {
    size_t code_size = 0;
    for (const Op& op : m.code) code_size += SizeOf(op);
    w.NameItem(LinkItemCode::ProgramName, m.name);
    for (const Label& l : m.labels) w.NameItem(LinkItemCode::EntrySymbol, l.name, 6);
    w.AddressItem(LinkItemCode::DefineDataSize, AddressType::Absolute,
                  static_cast<uint16_t>(m.data.size()));
    w.AddressItem(LinkItemCode::DefineProgramSize, AddressType::CodeRelative,
                  static_cast<uint16_t>(code_size));
    std::map<std::string, int> last_ref;  // external -> offset of its last reference
    int lc = 0;
    for (const Op& op : m.code) {
        for (uint8_t b : op.bytes) w.AbsoluteByte(b);
        lc += static_cast<int>(op.bytes.size());
        switch (op.kind) {
        case Op::Bytes:
            break;
        case Op::External: {
            auto it = last_ref.find(op.symbol);
            if (it == last_ref.end()) {
                w.AbsoluteByte(0);
                w.AbsoluteByte(0);
            } else {
                w.RelocatableWord(AddressType::CodeRelative, static_cast<uint16_t>(it->second));
            }
            last_ref[op.symbol] = lc;
            break;
        }
        case Op::DataWord:
            w.RelocatableWord(AddressType::DataRelative, op.target);
            break;
        case Op::CodeWord:
            w.RelocatableWord(AddressType::CodeRelative, op.target);
            break;
        }
        lc += op.kind == Op::Bytes ? 0 : 2;
    }
    if (!m.data.empty()) {
        w.AddressItem(LinkItemCode::SetLocationCounter, AddressType::DataRelative, 0);
        for (uint8_t b : m.data) w.AbsoluteByte(b);
    }
    for (const auto& [symbol, at] : last_ref)
        w.AddressNameItem(LinkItemCode::ChainExternal, AddressType::CodeRelative,
                          static_cast<uint16_t>(at), symbol, 6);
    for (const Label& l : m.labels)
        w.AddressNameItem(LinkItemCode::DefineEntryPoint, l.type, l.offset, l.name, 6);
    w.EndModule(AddressType::Absolute, 0);
}

// The module as ca65 source.
std::string WriteCa65(const Module& m) {
    std::string s = "        .setcpu \"65C02\"\n";
    for (const Label& l : m.labels) s += "        .export "s + l.name + "\n";
    std::map<std::string, bool> imports;
    for (const Op& op : m.code)
        if (op.kind == Op::External) imports[op.symbol] = true;
    for (const auto& [symbol, unused] : imports) s += "        .import "s + symbol + "\n";
    s += "        .segment \"CODE\"\n";
    int lc = 0;
    for (const Op& op : m.code) {
        for (const Label& l : m.labels)
            if (l.type == AddressType::CodeRelative && l.offset == lc) s += l.name + ":\n";
        s += "        "s + op.text + "\n";
        lc += static_cast<int>(SizeOf(op));
    }
    s += "        .segment \"DATA\"\n";
    for (size_t k = 0; k < m.data.size(); ++k) {
        for (const Label& l : m.labels)
            if (l.type == AddressType::DataRelative && l.offset == k) s += l.name + ":\n";
        s += "        .byte "s + std::to_string(m.data[k]) + "\n";
    }
    return s;
}

Op bytes(std::vector<uint8_t> b, std::string text) { return Op{Op::Bytes, std::move(b), "", 0, std::move(text)}; }
Op external(uint8_t opcode, const std::string& mnemonic, const std::string& symbol) {
    return Op{Op::External, {opcode}, symbol, 0, mnemonic + " "s + symbol};
}

// Label offsets of ordinary modules: the instruction boundaries of their code.
std::vector<int> boundaries(const Module& m) {
    std::vector<int> at;
    int lc = 0;
    for (const Op& op : m.code) {
        at.push_back(lc);
        lc += static_cast<int>(SizeOf(op));
    }
    return at;
}

// Ordinary module i of n: 32 bytes of code, 8 of data, 100 public labels.
Module ordinary(long i, long n) {
    Module m;
    m.name = numbered("M", i);
    auto code_label = [](long module, int j) { return NameOf('P', module * 100 + j); };
    std::array<std::string, 4> ext;
    for (int k = 0; k < 4; ++k) ext[static_cast<size_t>(k)] = code_label((i * 31 + k * 17 + 1) % n, static_cast<int>((i + k) % kCodeLabels));
    const std::string lib = NameOf('Q', ((2 * i) % n) / 2 * 2 * kLibraryLabels);
    const std::string d0 = NameOf('P', i * 100 + kCodeLabels), d1 = NameOf('P', i * 100 + kCodeLabels + 4);
    m.code.push_back(bytes({0xA9, static_cast<uint8_t>(i)}, "lda #"s + bench::HexByte(i)));
    for (const std::string& e : ext) m.code.push_back(external(0x20, "jsr", e));
    m.code.push_back(external(0x20, "jsr", lib));
    m.code.push_back(Op{Op::DataWord, {0xAD}, "", 0, "lda "s + d0});
    m.code.push_back(Op{Op::DataWord, {0x8D}, "", 4, "sta "s + d1});
    m.code.push_back(bytes({0xA2, static_cast<uint8_t>(i >> 3)}, "ldx #"s + bench::HexByte(i >> 3)));
    m.code.push_back(Op{Op::External, {}, ext[0], 0, ".word "s + ext[0]});
    std::vector<int> at = boundaries(m);  // the labels' offsets, before the two code words
    const std::string c9 = code_label(i, 9);
    m.code.push_back(Op{Op::CodeWord, {}, "", static_cast<uint16_t>(at[9 % at.size()]), ".word "s + c9});
    m.code.push_back(Op{Op::CodeWord, {0x4C}, "", 0, "jmp "s + code_label(i, 0)});
    for (int j = 0; j < kCodeLabels; ++j)
        m.labels.push_back({code_label(i, j), AddressType::CodeRelative, static_cast<uint16_t>(at[static_cast<size_t>(j) % at.size()])});
    for (int k = 0; k < 8; ++k) m.data.push_back(static_cast<uint8_t>(i + k));
    for (int j = 0; j < kDataLabels; ++j)
        m.labels.push_back({NameOf('P', i * 100 + kCodeLabels + j), AddressType::DataRelative,
                            static_cast<uint16_t>(j % 8)});
    return m;
}

// Library module k of n: 12 bytes of code and 5 labels; the even ones are linked.
Module library(long k, long n) {
    Module m;
    m.name = numbered("B", k);
    auto lib_label = [](long module, int j) { return NameOf('Q', module * kLibraryLabels + j); };
    m.code.push_back(bytes({0xA9, static_cast<uint8_t>(k)}, "lda #"s + bench::HexByte(k)));
    if (k % 2 == 0 && n > 2) {
        m.code.push_back(external(0x20, "jsr", lib_label((k + 2) % (n - n % 2), 1)));
    } else {
        m.code.push_back(Op{Op::CodeWord, {0x20}, "", 0, "jsr "s + lib_label(k, 0)});
    }
    m.code.push_back(bytes({0x8D, 0x00, 0x02}, "sta $0200"));
    m.code.push_back(bytes({0x60}, "rts"));
    m.code.push_back(bytes({0xEA}, "nop"));
    m.code.push_back(bytes({0xEA}, "nop"));
    m.code.push_back(bytes({0xEA}, "nop"));
    std::vector<int> at = boundaries(m);
    for (int j = 0; j < kLibraryLabels; ++j)
        m.labels.push_back({lib_label(k, j), AddressType::CodeRelative, static_cast<uint16_t>(at[static_cast<size_t>(j)])});
    return m;
}

// One module as a REL file of its own.
std::string RelFile(const Module& m) {
    objfmt::VectorSink sink;
    objfmt::BitWriter bits(sink);
    objfmt::ItemWriter w(bits);
    WriteRel(w, m);
    w.EndFile();
    return std::string(sink.bytes.begin(), sink.bytes.end());
}

}  // namespace

// Writes every input file of an N-module link into the folder.
int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: bench_gen_link <folder> <modules>\n";
        return 2;
    }
    const std::string dir = argv[1];
    const long n = std::atol(argv[2]);
    if (n < 2 || n > 9999) {
        std::cerr << "modules must be 2..9999\n";
        return 2;
    }
    // ld65 takes only a few hundred object files, so the ordinary modules go into a
    // library of their own, which root.s pulls in whole, one forced import per module.
    std::string tvk = "-h link -s link -c 1000\n", tvr = "-a", root;
    objfmt::VectorSink lib_sink;
    objfmt::BitWriter lib_bits(lib_sink);
    objfmt::ItemWriter lib_writer(lib_bits);
    long labels = 0;
    for (long i = 0; i < n; ++i) {
        Module m = ordinary(i, n);
        labels += static_cast<long>(m.labels.size());
        const std::string base = numbered("m", i);
        save(dir + "/"s + base + ".rel", RelFile(m));
        save(dir + "/"s + base + ".s", WriteCa65(m));
        tvk += base + "\n";
        root += "        .forceimport " + m.labels[0].name + "\n";
    }
    for (long k = 0; k < n; ++k) {
        Module m = library(k, n);
        if (k % 2 == 0) labels += static_cast<long>(m.labels.size());
        const std::string base = numbered("b", k);
        save(dir + "/"s + base + ".rel", RelFile(m));
        save(dir + "/"s + base + ".s", WriteCa65(m));
        WriteRel(lib_writer, m);
        tvr += " "s + base + (k % 16 == 15 ? "\n" : "");
    }
    lib_writer.EndFile();
    save(dir + "/lib.rel", std::string(lib_sink.bytes.begin(), lib_sink.bytes.end()));
    save(dir + "/link.tvk", tvk + "-l lib\n");
    save(dir + "/root.s", root);
    save(dir + "/build.tvr", tvr + "\n");
    save(dir + "/ld65.cfg",
         "MEMORY { RAM: start = $1000, size = $F000, file = %O; }\n"
         "SEGMENTS { CODE: load = RAM, type = rw; DATA: load = RAM, type = rw; }\n");
    std::cout << n << " " << labels << "\n";
    return 0;
}
