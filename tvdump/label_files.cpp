#include "tvdump/label_files.h"

#include <algorithm>
#include <tuple>
#include <unordered_map>

#include "tvdump/text_format.h"

namespace tvdump {
namespace {

// What one module costs the index of module names: a node of each of its two maps
// with its key and queue, a bucket, and a block of its queue.
constexpr uint64_t kIndexEntryCost = 160;
// The label file goes out in pieces of about this size.
constexpr size_t kOutPiece = 1 << 16;

// Names that ca65, 64tass or acme refuse as a symbol, in any case, sorted: the
// registers, the mnemonics of the 6502 (with its undocumented opcodes), the 65C02,
// R65C02 and W65C02S, and the branch aliases of 64tass; each checked with the real
// assemblers in their 6502, 6510, 65C02, R65C02 and W65C02 modes.
constexpr std::string_view kReservedNames[] = {
    "A",    "ADC",  "AHX",  "ALR",  "ANC",  "AND",  "ANE",  "ARR",  "ASL",  "ASR",  "AXS",  "BBR",  "BBR0", "BBR1",
    "BBR2", "BBR3", "BBR4", "BBR5", "BBR6", "BBR7", "BBS",  "BBS0", "BBS1", "BBS2", "BBS3", "BBS4", "BBS5", "BBS6",
    "BBS7", "BCC",  "BCS",  "BEQ",  "BGE",  "BIT",  "BLT",  "BMI",  "BNE",  "BPL",  "BRA",  "BRK",  "BVC",  "BVS",
    "CLC",  "CLD",  "CLI",  "CLV",  "CMP",  "CPX",  "CPY",  "DCM",  "DCP",  "DEC",  "DEX",  "DEY",  "DOP",  "EOR",
    "GCC",  "GCS",  "GEQ",  "GGE",  "GLT",  "GMI",  "GNE",  "GPL",  "GRA",  "GVC",  "GVS",  "HLT",  "INC",  "INS",
    "INX",  "INY",  "ISB",  "ISC",  "JAM",  "JMP",  "JSR",  "LAS",  "LAX",  "LDA",  "LDS",  "LDX",  "LDY",  "LSR",
    "LXA",  "NOP",  "ORA",  "PHA",  "PHP",  "PHX",  "PHY",  "PLA",  "PLP",  "PLX",  "PLY",  "RLA",  "RMB",  "RMB0",
    "RMB1", "RMB2", "RMB3", "RMB4", "RMB5", "RMB6", "RMB7", "ROL",  "ROR",  "RRA",  "RTI",  "RTS",  "SAX",  "SBC",
    "SBX",  "SEC",  "SED",  "SEI",  "SHA",  "SHL",  "SHR",  "SHS",  "SHX",  "SHY",  "SLO",  "SMB",  "SMB0", "SMB1",
    "SMB2", "SMB3", "SMB4", "SMB5", "SMB6", "SMB7", "SRE",  "STA",  "STP",  "STX",  "STY",  "STZ",  "TAS",  "TAX",
    "TAY",  "TOP",  "TRB",  "TSB",  "TSX",  "TXA",  "TXS",  "TYA",  "WAI",  "X",    "XAA",  "Y",
};

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }
bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// "1 constant", "2 constants".
std::string Count(uint64_t n, std::string_view thing) {
    return std::to_string(n) + " " + std::string(thing) + (n == 1 ? "" : "s");
}

std::string Folded(std::string_view name) {
    std::string out(name);
    for (char& c : out) c = Upper(c);
    return out;
}

// a before b, comparing ASCII letters without their case.
bool FoldedLess(std::string_view a, std::string_view b) {
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const uint8_t x = static_cast<uint8_t>(Upper(a[i])), y = static_cast<uint8_t>(Upper(b[i]));
        if (x != y) return x < y;
    }
    return a.size() < b.size();
}

bool SameFolded(std::string_view a, std::string_view b) { return !FoldedLess(a, b) && !FoldedLess(b, a); }

// The modules of the map by name, exact and with case folded (the linker's -u folds
// module names), each in map order, so that a file takes the first module of its
// name that no file has taken yet.
class ModuleIndex {
public:
    ModuleIndex(Context& ctx, PlacedModules& placed) : placed_(placed) {
        for (size_t i = 0; i < placed.size(); ++i) {
            ctx.Take(2 * (kIndexEntryCost + host::StringHeapCost(placed[i].name.size())));
            exact_[placed[i].name].items.push_back(i);
            folded_[Folded(placed[i].name)].items.push_back(i);
        }
    }
    // The module's index, or -1 when every module of that name is taken.
    int Match(std::string_view name) {
        int at = First(exact_, std::string(name));
        return at >= 0 ? at : First(folded_, Folded(name));
    }

private:
    struct Queue {
        std::vector<size_t> items;
        size_t next = 0;
    };
    using Queues = std::unordered_map<std::string, Queue>;
    int First(Queues& queues, const std::string& key) {
        auto it = queues.find(key);
        if (it == queues.end()) return -1;
        Queue& q = it->second;
        while (q.next < q.items.size() && placed_[q.items[q.next]].used) ++q.next;
        return q.next < q.items.size() ? static_cast<int>(q.items[q.next]) : -1;
    }
    PlacedModules& placed_;
    Queues exact_, folded_;
};

bool HasRelocatable(const LabelSource& s) {
    for (const SourceLabel& l : s.labels)
        if (l.segment != 'A') return true;
    return false;
}

// Whether the module's code lies in CSEG or DSEG, so that its absolute symbols are
// constants (EQU, =) rather than labels of its code.
bool IsRelocatable(const LabelSource& s) {
    return (s.has_sizes && (s.code_size != 0 || s.data_size != 0)) || HasRelocatable(s);
}

bool ByAddress(const FinalLabel& a, const FinalLabel& b) {
    return std::tie(a.address, a.name(), a.module) < std::tie(b.address, b.name(), b.module);
}

// The same name at the same address as the label before it (written once).
bool SameAsBefore(const FinalLabels& labels, size_t j) {
    return j > 0 && labels[j].address == labels[j - 1].address && labels[j].name() == labels[j - 1].name();
}

// Standard output in pieces, so that the label file is never held whole.
class PieceWriter {
public:
    explicit PieceWriter(Context& ctx) : ctx_(ctx) {
        ctx_.Take(kOutPiece * 2);
        piece_.reserve(kOutPiece + 256);
    }
    ~PieceWriter() {
        Flush();
        ctx_.Give(kOutPiece * 2);
    }
    PieceWriter(const PieceWriter&) = delete;
    PieceWriter& operator=(const PieceWriter&) = delete;

    void Line(std::string_view a, std::string_view b = {}, std::string_view c = {}, std::string_view d = {}) {
        piece_.append(a).append(b).append(c).append(d).push_back('\n');
        if (piece_.size() >= kOutPiece) Flush();
    }

private:
    void Flush() {
        if (!piece_.empty()) ctx_.Out(piece_);
        piece_.clear();
    }
    Context& ctx_;
    std::string piece_;
};

// Marks each label whose name, or one that differs from it only in case (64tass
// does not tell them apart), has a place before it: the lowest address of the name
// keeps it. Sorts the labels by name without case.
void MarkTakenNames(FinalLabels& labels) {
    std::sort(labels.begin(), labels.end(), [](const FinalLabel& a, const FinalLabel& b) {
        if (FoldedLess(a.name(), b.name())) return true;
        if (FoldedLess(b.name(), a.name())) return false;
        return ByAddress(a, b);
    });
    for (size_t i = 0; i < labels.size();) {
        size_t end = i + 1;
        for (; end < labels.size() && SameFolded(labels[end].name(), labels[i].name()); ++end)
            labels[end].taken = labels[end].address != labels[i].address || labels[end].name() != labels[i].name();
        i = end;
    }
}

// The kit's layout: per module a "FFFF name" line, then its labels by address.
void WriteSymLayout(PieceWriter& out, ProgramLabels& program) {
    FinalLabels& labels = program.labels;
    std::sort(labels.begin(), labels.end(), [](const FinalLabel& a, const FinalLabel& b) {
        return std::tie(a.module, a.address, a.name()) < std::tie(b.module, b.address, b.name());
    });
    size_t j = 0;
    for (uint32_t i = 0; i < program.modules.size(); ++i) {
        if (!program.modules[i]->empty()) {
            std::string name = *program.modules[i];
            name[0] = static_cast<char>(name[0] | 0x80);
            out.Line("FFFF ", name);
        }
        for (; j < labels.size() && labels[j].module == i; ++j)
            if (!(SameAsBefore(labels, j) && labels[j - 1].module == i))
                out.Line(HexDigits(labels[j].address, 4), " ", labels[j].name());
    }
}

// "al C:0222 .LOOP" for each label VICE can read; constants only when asked for.
void WriteViceLayout(Context& ctx, PieceWriter& out, FinalLabels& labels) {
    std::sort(labels.begin(), labels.end(), ByAddress);
    uint64_t constants = 0, unreadable = 0;
    std::string left_out;
    for (size_t j = 0; j < labels.size(); ++j) {
        const FinalLabel& l = labels[j];
        if (SameAsBefore(labels, j)) continue;
        if (l.constant && !ctx.options.constants) {
            ++constants;
            continue;
        }
        if (!ViceName(l.name())) {
            if (++unreadable <= 8) left_out += " ." + NameText(l.name()) + " ($" + HexDigits(l.address, 4) + ")";
            continue;
        }
        out.Line("al C:", HexDigits(l.address, 4), " .", l.name());
    }
    if (constants)
        ctx.Message("note: " + Count(constants, "constant") + " (EQU and =) left out; --constants lists them");
    if (unreadable)
        ctx.Message("note: " + Count(unreadable, "name") + " that VICE's monitor cannot read left out:" +
                    left_out + (unreadable > 8 ? " ..." : ""));
}

// "LOOP = $0222" for each name the three assemblers read, once; a comment line for
// every other one.
void WritePlainLayout(PieceWriter& out, FinalLabels& labels) {
    MarkTakenNames(labels);
    std::sort(labels.begin(), labels.end(), ByAddress);
    for (size_t j = 0; j < labels.size(); ++j) {
        const FinalLabel& l = labels[j];
        if (SameAsBefore(labels, j)) continue;
        const std::string value = " = $" + HexDigits(l.address, 4);
        if (!PlainName(l.name()))
            out.Line("; left out, not a name that ca65, 64tass and acme all read: ", NameText(l.name()), value);
        else if (l.taken)
            out.Line("; left out, the name is defined above: ", l.name(), value);
        else
            out.Line(l.name(), value);
    }
}

}  // namespace

bool PlainName(std::string_view name) {
    if (name.empty() || !(IsLetter(name[0]) || name[0] == '_')) return false;
    for (char c : name)
        if (!IsLetter(c) && !IsDigit(c) && c != '_') return false;
    return !std::binary_search(std::begin(kReservedNames), std::end(kReservedNames), Folded(name));
}

bool ViceName(std::string_view name) {
    auto first = [](char c) { return IsLetter(c) || c == '_' || c == '@' || c == '?' || c == ':'; };
    if (name.empty() || !first(name[0])) return false;
    for (char c : name)
        if (!first(c) && !IsDigit(c)) return false;
    return true;
}

ProgramLabels PlaceLabels(Context& ctx, PlacedModules& placed, bool have_map, const LabelSources& sources) {
    // Each source that stays gets a place in the output order: its module's place in
    // the map, or after all of them in the order given.
    struct Kept {
        size_t order;
        const LabelSource* source;
        const PlacedModule* module;
    };
    std::vector<Kept, host::BudgetAllocator<Kept>> kept{host::BudgetAllocator<Kept>(ctx.heap())};
    ModuleIndex index(ctx, placed);
    size_t label_count = 0;
    for (size_t i = 0; i < sources.size(); ++i) {
        const LabelSource& s = sources[i];
        const std::string file = NameText(s.file);
        if (!have_map || s.module.empty()) {
            if (HasRelocatable(s))
                ctx.Fault(file + ": module " + NameText(s.module) +
                          " has relocatable labels; give the linker's map too");
            kept.push_back(Kept{placed.size() + i, &s, nullptr});
            label_count += s.labels.size();
            continue;
        }
        int at = index.Match(s.module);
        if (at < 0) {
            ctx.Message(file + ": module " + NameText(s.module) + " is not in the map; its labels are left out");
            continue;
        }
        PlacedModule& m = placed[static_cast<size_t>(at)];
        m.used = true;
        if (s.has_sizes && m.sizes_known && (s.code_size != m.code_size || s.data_size != m.data_size)) {
            ctx.Fault(file + ": module " + NameText(s.module) + " has code size " + Hex(s.code_size, 4) +
                      " and data size " + Hex(s.data_size, 4) + ", the map " + Hex(m.code_size, 4) + " and " +
                      Hex(m.data_size, 4) + "; is one of the files out of date?");
            continue;
        }
        kept.push_back(Kept{static_cast<size_t>(at), &s, &m});
        label_count += s.labels.size();
    }
    std::stable_sort(kept.begin(), kept.end(), [](const Kept& a, const Kept& b) { return a.order < b.order; });

    ProgramLabels program(ctx.heap());
    program.modules.reserve(kept.size());
    program.labels.reserve(label_count);
    for (const Kept& k : kept) {
        const uint32_t module_number = static_cast<uint32_t>(program.modules.size());
        program.modules.push_back(&k.source->module);
        const bool relocatable = IsRelocatable(*k.source);
        bool reported = false;
        for (const SourceLabel& l : k.source->labels) {
            FinalLabel f;
            f.label = &l;
            f.address = l.value;
            f.module = module_number;
            f.constant = relocatable && l.segment == 'A';
            if (l.segment != 'A') {
                const PlacedModule* m = k.module;
                const bool code = l.segment == 'C';
                if (!m) continue;  // reported above
                if (code ? !m->has_code : !m->has_data) {
                    if (!reported)
                        ctx.Fault(NameText(k.source->file) + ": the map gives no " + (code ? "CSEG" : "DSEG") +
                                  " base for module " + NameText(m->name));
                    reported = true;
                    continue;
                }
                f.address = uint16_t(l.value + (code ? m->code_base : m->data_base));
            }
            program.labels.push_back(f);
        }
    }
    return program;
}

void NoteSharedNames(Context& ctx, ProgramLabels& program) {
    FinalLabels& labels = program.labels;
    std::sort(labels.begin(), labels.end(), [](const FinalLabel& a, const FinalLabel& b) {
        return std::tie(a.name(), a.address, a.module) < std::tie(b.name(), b.address, b.module);
    });
    for (size_t i = 0; i < labels.size();) {
        size_t end = i;
        size_t addresses = 0;
        std::string list;
        while (end < labels.size() && labels[end].name() == labels[i].name()) {
            if (end == i || labels[end].address != labels[end - 1].address) {
                ++addresses;
                list += " $" + HexDigits(labels[end].address, 4) + " (" + NameText(*program.modules[labels[end].module]) +
                        ")";
            }
            ++end;
        }
        if (addresses > 1)
            ctx.Message("note: " + NameText(labels[i].name()) + " names " + std::to_string(addresses) +
                        " addresses, all listed:" + list);
        i = end;
    }
}

void WriteLabelFile(Context& ctx, ProgramLabels& program) {
    PieceWriter out(ctx);
    switch (ctx.options.label_format) {
    case LabelFormat::Sym:
        WriteSymLayout(out, program);
        break;
    case LabelFormat::Vice:
        WriteViceLayout(ctx, out, program.labels);
        break;
    case LabelFormat::Plain:
        WritePlainLayout(out, program.labels);
        break;
    }
}

void WriteLabels(Context& ctx) {
    PlacedModules placed{host::BudgetAllocator<PlacedModule>(ctx.heap())};
    LabelSources sources{host::BudgetAllocator<LabelSource>(ctx.heap())};
    std::string map_file;
    for (const std::string& file : ctx.options.files) {
        std::vector<uint8_t> bytes;
        if (!ReadInputFile(ctx, file, bytes)) {
            ctx.Fault("cannot open " + NameText(file));
            continue;
        }
        std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        switch (KindOf(text)) {
        case InputKind::Map:
        case InputKind::LinkerXref:
            if (!map_file.empty()) {
                ctx.Fault(NameText(file) + ": a second map; only the first is used");
                break;
            }
            map_file = file;
            if (KindOf(text) == InputKind::Map)
                ReadMap(ctx, file, text, placed);
            else
                ReadLinkerXref(ctx, file, text, placed);
            break;
        case InputKind::AssemblerXref:
            sources.emplace_back(ctx.heap());
            ReadAssemblerXref(ctx, file, text, sources.back());
            break;
        case InputKind::Symbols:
            ReadSymbols(ctx, file, text, sources);
            break;
        case InputKind::Unknown:
            ctx.Fault(NameText(file) + ": not a map, cross-reference or symbol file of the kit");
            break;
        }
        ReleaseInputFile(ctx, bytes);
    }
    // A map tells only where the modules went; the labels come from the modules' files.
    if (!map_file.empty() && sources.empty())
        ctx.Fault(NameText(map_file) + " tells where the modules went, but no file gives their labels: "
                                       "give the modules' cross-reference files (tvx6502 -x) too");
    ProgramLabels program = PlaceLabels(ctx, placed, !map_file.empty(), sources);
    NoteSharedNames(ctx, program);
    WriteLabelFile(ctx, program);
}

}  // namespace tvdump
