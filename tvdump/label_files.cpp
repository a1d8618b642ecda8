#include "tvdump/label_files.h"

#include <algorithm>
#include <deque>
#include <tuple>
#include <unordered_map>

#include "tvdump/text_format.h"

namespace tvdump {
namespace {

constexpr uint64_t kFinalLabelCost = sizeof(FinalLabel) + 16;

std::string Folded(std::string_view name) {
    std::string out(name);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return out;
}

// The modules of the map by name, exact and with case folded (the linker's -u folds
// module names), each in map order, so that a file takes the first module of its
// name that no file has taken yet.
class ModuleIndex {
public:
    explicit ModuleIndex(std::vector<PlacedModule>& placed) : placed_(placed) {
        for (size_t i = 0; i < placed.size(); ++i) {
            exact_[placed[i].name].push_back(i);
            folded_[Folded(placed[i].name)].push_back(i);
        }
    }
    // The module's index, or -1 when every module of that name is taken.
    int Match(std::string_view name) {
        int at = First(exact_, std::string(name));
        return at >= 0 ? at : First(folded_, Folded(name));
    }

private:
    using Queues = std::unordered_map<std::string, std::deque<size_t>>;
    int First(Queues& queues, const std::string& key) {
        auto it = queues.find(key);
        if (it == queues.end()) return -1;
        std::deque<size_t>& q = it->second;
        while (!q.empty() && placed_[q.front()].used) q.pop_front();
        return q.empty() ? -1 : static_cast<int>(q.front());
    }
    std::vector<PlacedModule>& placed_;
    Queues exact_, folded_;
};

bool HasRelocatable(const LabelSource& s) {
    for (const SourceLabel& l : s.labels)
        if (l.segment != 'A') return true;
    return false;
}

bool ByAddress(const FinalLabel& a, const FinalLabel& b) {
    return std::tie(a.address, a.name, a.module) < std::tie(b.address, b.name, b.module);
}

}  // namespace

ProgramLabels PlaceLabels(Context& ctx, std::vector<PlacedModule>& placed, bool have_map,
                          const std::vector<LabelSource>& sources) {
    // Each source that stays gets a place in the output order: its module's place in
    // the map, or after all of them in the order given.
    struct Kept {
        size_t order;
        const LabelSource* source;
        const PlacedModule* module;
    };
    std::vector<Kept> kept;
    ctx.Take(placed.size() * 2 * kFinalLabelCost);
    ModuleIndex index(placed);
    for (size_t i = 0; i < sources.size(); ++i) {
        const LabelSource& s = sources[i];
        const std::string file = NameText(s.file);
        if (!have_map || s.module.empty()) {
            if (HasRelocatable(s))
                ctx.Fault(file + ": module " + NameText(s.module) +
                          " has relocatable labels; give the linker's map too");
            kept.push_back(Kept{placed.size() + i, &s, nullptr});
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
    }
    std::stable_sort(kept.begin(), kept.end(), [](const Kept& a, const Kept& b) { return a.order < b.order; });

    ProgramLabels program;
    for (const Kept& k : kept) {
        const size_t index = program.modules.size();
        ctx.Take(kFinalLabelCost);
        program.modules.push_back(k.source->module);
        bool reported = false;
        for (const SourceLabel& l : k.source->labels) {
            FinalLabel f{l.name, l.value, index};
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
            ctx.Take(kFinalLabelCost);
            program.labels.push_back(std::move(f));
        }
    }
    return program;
}

std::string FormatLabels(LabelFormat format, const ProgramLabels& program) {
    std::string out;
    if (format == LabelFormat::Sym) {
        // The kit's layout: per module a "FFFF name" line, then its labels by address.
        std::vector<std::vector<FinalLabel>> by_module(program.modules.size());
        for (const FinalLabel& l : program.labels) by_module[l.module].push_back(l);
        for (size_t i = 0; i < by_module.size(); ++i) {
            std::vector<FinalLabel>& labels = by_module[i];
            std::sort(labels.begin(), labels.end(), ByAddress);
            if (!program.modules[i].empty()) {
                std::string name = program.modules[i];
                name[0] = static_cast<char>(name[0] | 0x80);
                out += "FFFF " + name + "\n";
            }
            for (size_t j = 0; j < labels.size(); ++j) {
                if (j > 0 && labels[j].address == labels[j - 1].address && labels[j].name == labels[j - 1].name)
                    continue;
                out += HexDigits(labels[j].address, 4) + " " + labels[j].name + "\n";
            }
        }
        return out;
    }
    // One list by address; a name at an address is written once, whichever modules define it.
    std::vector<FinalLabel> labels = program.labels;
    std::sort(labels.begin(), labels.end(), ByAddress);
    for (size_t j = 0; j < labels.size(); ++j) {
        if (j > 0 && labels[j].address == labels[j - 1].address && labels[j].name == labels[j - 1].name) continue;
        if (format == LabelFormat::Vice)
            out += "al C:" + HexDigits(labels[j].address, 4) + " ." + labels[j].name + "\n";
        else
            out += labels[j].name + " = $" + HexDigits(labels[j].address, 4) + "\n";
    }
    return out;
}

void NoteSharedNames(Context& ctx, const ProgramLabels& program) {
    std::vector<FinalLabel> labels = program.labels;
    std::sort(labels.begin(), labels.end(), [](const FinalLabel& a, const FinalLabel& b) {
        return std::tie(a.name, a.address, a.module) < std::tie(b.name, b.address, b.module);
    });
    for (size_t i = 0; i < labels.size();) {
        size_t end = i;
        size_t addresses = 0;
        std::string list;
        while (end < labels.size() && labels[end].name == labels[i].name) {
            if (end == i || labels[end].address != labels[end - 1].address) {
                ++addresses;
                list += " $" + HexDigits(labels[end].address, 4) + " (" + NameText(program.modules[labels[end].module]) + ")";
            }
            ++end;
        }
        if (addresses > 1)
            ctx.Message("note: " + NameText(labels[i].name) + " names " + std::to_string(addresses) +
                        " addresses, all listed:" + list);
        i = end;
    }
}

void WriteLabels(Context& ctx) {
    std::vector<PlacedModule> placed;
    std::vector<LabelSource> sources;
    bool have_map = false;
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
            if (have_map) {
                ctx.Fault(NameText(file) + ": a second map; only the first is used");
                break;
            }
            have_map = true;
            if (KindOf(text) == InputKind::Map)
                ReadMap(ctx, file, text, placed);
            else
                ReadLinkerXref(ctx, file, text, placed);
            break;
        case InputKind::AssemblerXref:
            sources.push_back(LabelSource{});
            ReadAssemblerXref(ctx, file, text, sources.back());
            break;
        case InputKind::Symbols:
            ReadSymbols(ctx, file, text, sources);
            break;
        case InputKind::Unknown:
            ctx.Fault(NameText(file) + ": not a map, cross-reference or symbol file of the kit");
            break;
        }
        ctx.Give(bytes.size());
    }
    ProgramLabels program = PlaceLabels(ctx, placed, have_map, sources);
    NoteSharedNames(ctx, program);
    ctx.Out(FormatLabels(ctx.options.label_format, program));
}

}  // namespace tvdump
