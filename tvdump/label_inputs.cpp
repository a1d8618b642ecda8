/*
 * Turns the text of linker maps, cross-reference files and symbol files into records of placed
 * modules and labels. KindOf judges a text by its first line that is not empty, and each known
 * kind has a reader that walks the text through Lines. The linker's two files add to
 * PlacedModules; the assembler's cross-reference fills one LabelSource, and a symbol file adds a
 * LabelSource per module. A line that does not fit goes to BadLine with its number, and reading
 * goes on. Names are charged to the budget as they are stored.
 */
#include "tvdump/label_inputs.h"

#include <optional>

#include "tvdump/text_format.h"

namespace tvdump {
namespace {

// The heap a kept name takes beyond the record that holds it.
void ChargeName(Context& ctx, const std::string& name) { ctx.Take(host::StringHeapCost(name.size())); }

// Splits text into lines, dropping the CR of a CR LF.
class Lines {
public:
    explicit Lines(std::string_view text) : text_(text) {}
    // The line is a view into the text, so the text must outlive it. A final newline opens no
    // further line: "a\n" gives one line, while "a\n\nb" gives three, the second empty.
    bool Next(std::string_view& line) {
        if (pos_ >= text_.size()) return false;
        size_t nl = text_.find('\n', pos_);
        if (nl == std::string_view::npos) nl = text_.size();
        line = text_.substr(pos_, nl - pos_);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        // After a last line with no newline this is one past the size, which is why the test above
        // is >= and not ==.
        pos_ = nl + 1;
        ++number_;
        return true;
    }
    // Counts from 1 once Next has returned a line; empty lines count too, so the number matches
    // what an editor shows.
    uint64_t number() const { return number_; }

private:
    std::string_view text_;
    size_t pos_ = 0;
    uint64_t number_ = 0;
};

// Exactly four hexadecimal digits.
std::optional<uint16_t> Hex4(std::string_view text) {
    // Callers pass substr(…, 4), which comes out shorter at the end of a line; such a cut field
    // fails here.
    if (text.size() != 4) return std::nullopt;
    unsigned v = 0;
    for (char c : text) {
        // "01A0" goes 0, 1, 0x1A, 0x1A0; four digits reach 0xFFFF at most, so the cast below loses
        // nothing.
        v <<= 4;
        if (c >= '0' && c <= '9')
            v |= unsigned(c - '0');
        else if (c >= 'A' && c <= 'F')
            v |= unsigned(c - 'A' + 10);
        else if (c >= 'a' && c <= 'f')
            v |= unsigned(c - 'a' + 10);
        else
            return std::nullopt;
    }
    return static_cast<uint16_t>(v);
}

void BadLine(Context& ctx, const std::string& file, uint64_t line, std::string_view what) {
    ctx.Fault(NameText(file) + ": line " + std::to_string(line) + ": " + std::string(what));
}

// " CSEG  base: 0x0200  size: 0x0190" (the layout of the map's segment lines).
struct SegmentLine {
    std::string segment;
    uint16_t base = 0, size = 0;
};

std::optional<SegmentLine> ParseSegmentLine(std::string_view text) {
    size_t b = text.find(" base: 0x");
    if (b == std::string_view::npos) return std::nullopt;
    SegmentLine s;
    std::string_view name = text.substr(0, b);
    while (!name.empty() && (name.front() == ' ' || name.front() == '\t')) name.remove_prefix(1);
    while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
    s.segment = std::string(name);
    // The text sought above is 9 characters long, so rest starts at the base's digits: "0200
    // size: 0x0190", which is 4 + 10 + 4 = 18 characters.
    std::string_view rest = text.substr(b + 9);
    auto base = Hex4(rest.substr(0, 4));
    // The order keeps substr in range: a valid base proves 4 characters, and the matched words
    // prove 14 before the size is cut out.
    if (!base || rest.substr(4, 10) != "  size: 0x") return std::nullopt;
    auto size = Hex4(rest.substr(14, 4));
    if (!size || rest.size() != 18) return std::nullopt;
    s.base = *base;
    s.size = *size;
    return s;
}

// Records a segment line for the module: CSEG and DSEG give bases; others are not needed.
void ApplySegment(PlacedModule& m, const SegmentLine& s) {
    // The has_ flags set here keep finish in ReadMap from replacing a printed base with the
    // running one.
    if (s.segment == "CSEG") {
        m.has_code = true;
        m.code_base = s.base;
        m.code_size = s.size;
    } else if (s.segment == "DSEG") {
        m.has_data = true;
        m.data_base = s.base;
        m.data_size = s.size;
    }
}

}  // namespace

InputKind KindOf(std::string_view text) {
    Lines lines(text);
    std::string_view line;
    while (lines.Next(line)) {
        // Leading empty lines do not decide; a text with nothing else ends as Unknown.
        if (line.empty()) continue;
        if (line.starts_with("M ")) {
            // The assembler marks its sizes with ' and "; the linker writes bases only.
            return line.find('\'') != std::string_view::npos ? InputKind::AssemblerXref : InputKind::LinkerXref;
        }
        // The size test comes first so that line[4] exists, and it asks for at least one character
        // of name after the blank.
        if (line.starts_with("FFFF ") || (line.size() > 5 && Hex4(line.substr(0, 4)) && line[4] == ' '))
            return InputKind::Symbols;
        if (line == "Segments used:" || line == "Modules:" || line == "Undefined Labels:" ||
            line == "Multi-Defined Labels:")
            return InputKind::Map;
        return InputKind::Unknown;
    }
    return InputKind::Unknown;
}

// The "Modules:" section: a "\tModule:\tname" line with its first segment, and
// continuation lines "\t\t\t..." with the next ones. The segment summary before it
// gives the running bases for modules that show no line of a segment.
void ReadMap(Context& ctx, const std::string& file, std::string_view text, PlacedModules& modules) {
    Lines lines(text);
    std::string_view line;
    enum { Before, Summary, InModules, After } state = Before;
    std::optional<uint16_t> next_code, next_data;
    // Points into modules, so it holds only until the next push_back; finish clears it before
    // that.
    PlacedModule* current = nullptr;
    // Closes the open module: fills in a missing base, then moves the running bases past it. With
    // code at 0x0200 and size 0x0190 the next base is 0x0390; a module without a CSEG line gets
    // 0x0390 and, its size being 0, leaves the running base there.
    auto finish = [&]() {
        if (!current) return;
        if (!current->has_code && next_code) {
            current->has_code = true;
            current->code_base = *next_code;
        }
        if (!current->has_data && next_data) {
            current->has_data = true;
            current->data_base = *next_data;
        }
        if (current->has_code) next_code = uint16_t(current->code_base + current->code_size);
        if (current->has_data) next_data = uint16_t(current->data_base + current->data_size);
        // With no module open a further call does nothing, so the section titles and the end of
        // the text can both call finish.
        current = nullptr;
    };
    while (lines.Next(line)) {
        if (line == "Segments used:") {
            state = Summary;
            continue;
        }
        if (line == "Modules:") {
            state = InModules;
            continue;
        }
        if (line == "Common blocks:" || line == "Labels:") {
            finish();
            state = After;
            continue;
        }
        if (state == Summary) {
            if (auto s = ParseSegmentLine(line)) {
                if (s->segment == "CSEG") next_code = s->base;
                if (s->segment == "DSEG") next_data = s->base;
            }
            // A summary line that does not parse is passed over without a report, unlike one in
            // the modules section.
            continue;
        }
        if (state != InModules || line.empty()) continue;
        if (line.starts_with("\tModule:\t")) {
            // The previous module must be closed before push_back, which may move the records, and
            // before its successor needs the running bases.
            finish();
            std::string_view rest = line.substr(9);
            size_t tab = rest.find('\t');
            modules.push_back(PlacedModule{});
            current = &modules.back();
            current->name = std::string(rest.substr(0, tab));
            ChargeName(ctx, current->name);
            current->sizes_known = true;
            // Without a second tab the line names a module and no segment; the record stays, and
            // finish gives it its bases.
            if (tab == std::string_view::npos) continue;
            // Keeps the tab at the front, which ParseSegmentLine trims. If the segment does not
            // parse, the module still stays in the list.
            rest = rest.substr(tab);
            if (auto s = ParseSegmentLine(rest))
                ApplySegment(*current, *s);
            else
                BadLine(ctx, file, lines.number(), "a module line that is not as the linker writes it");
            continue;
        }
        // Before the first module line there is no record to add to, so such a line falls through
        // to the report below.
        if (current && line.starts_with("\t\t")) {
            if (auto s = ParseSegmentLine(line))
                ApplySegment(*current, *s);
            else
                BadLine(ctx, file, lines.number(), "a segment line that is not as the linker writes it");
            continue;
        }
        BadLine(ctx, file, lines.number(), "a line of the modules section that is not as the linker writes it");
    }
    // Needed when the text ends inside the modules section, with the last module still open.
    finish();
}

// "M name\tCSEG base\tDSEG base[...]" per module; the other lines are not needed.
void ReadLinkerXref(Context& ctx, const std::string& file, std::string_view text,
                    PlacedModules& modules) {
    Lines lines(text);
    std::string_view line;
    while (lines.Next(line)) {
        if (!line.starts_with("M ")) continue;
        std::string_view rest = line.substr(2);
        size_t tab = rest.find('\t');
        std::optional<uint16_t> code, data;
        // From the tab on, the fields take 1 + 4 + 1 + 4 = 10 characters. In "MAIN\t0200\t0400"
        // the tab is at 4, the code digits at 5 and the data digits at 10. What follows them is
        // not looked at.
        if (tab != std::string_view::npos && rest.size() >= tab + 10 && rest[tab + 5] == '\t') {
            code = Hex4(rest.substr(tab + 1, 4));
            data = Hex4(rest.substr(tab + 6, 4));
        }
        if (!code || !data) {
            BadLine(ctx, file, lines.number(), "a module line that is not as the linker writes it");
            continue;
        }
        PlacedModule m;
        m.name = std::string(rest.substr(0, tab));
        ChargeName(ctx, m.name);
        // Both bases are always present here, so no running base is needed; sizes_known stays
        // false and the sizes stay 0.
        m.has_code = m.has_data = true;
        m.code_base = *code;
        m.data_base = *data;
        modules.push_back(std::move(m));
    }
}

// The header "M name\tCCCC'\tDDDD\"", then one line per use or definition:
// "L NAME\tVVVV" with ' for code and " for data; only definitions (L and G) are labels.
void ReadAssemblerXref(Context& ctx, const std::string& file, std::string_view text, LabelSource& source) {
    Lines lines(text);
    std::string_view line;
    source.file = file;
    ChargeName(ctx, file);
    bool header = false;
    while (lines.Next(line)) {
        if (line.empty()) continue;
        // The first line that is not empty is taken as the header whatever it holds, and its first
        // two characters are dropped unread.
        if (!header) {
            header = true;
            std::string_view rest = line.size() >= 2 ? line.substr(2) : std::string_view();
            size_t tab = rest.find('\t');
            std::optional<uint16_t> code, data;
            // In "MAIN\t0190'\t0020\"" the tab is at 4, the apostrophe at 9, the data digits at 11
            // and the quote at 15, so the length is exactly tab + 12. That test comes before
            // rest[tab + 11] is read.
            if (tab != std::string_view::npos && rest.size() == tab + 12 && rest.substr(tab + 5, 2) == "'\t" &&
                rest[tab + 11] == '"') {
                code = Hex4(rest.substr(tab + 1, 4));
                data = Hex4(rest.substr(tab + 7, 4));
            }
            // The name is kept even when the sizes cannot be read; has_sizes then stays false.
            source.module = std::string(rest.substr(0, tab));
            ChargeName(ctx, source.module);
            if (code && data) {
                source.has_sizes = true;
                source.code_size = *code;
                source.data_size = *data;
            } else {
                BadLine(ctx, file, lines.number(), "a header line that is not as the assembler writes it");
            }
            continue;
        }
        const char letter = line[0];
        size_t tab = line.find('\t');
        std::optional<uint16_t> value;
        char mark = 0;
        if (line.size() >= 3 && line[1] == ' ' && tab != std::string_view::npos) {
            std::string_view v = line.substr(tab + 1);
            // "0012'" is code, "0012\"" data and plain "0012" absolute. Five characters with
            // another ending are left whole, and Hex4 refuses them.
            if (v.size() == 5 && (v[4] == '\'' || v[4] == '"')) {
                mark = v[4];
                v.remove_suffix(1);
            }
            value = Hex4(v);
        }
        if (!value || (letter != 'L' && letter != 'G' && letter != 'l' && letter != 'g')) {
            BadLine(ctx, file, lines.number(), "a line that is not as the assembler writes it");
            continue;
        }
        // Uses are dropped only after the check above, so a use with an unreadable value is still
        // reported.
        if (letter != 'L' && letter != 'G') continue;
        SourceLabel l;
        // The tab is at 2 or later here, since line[0] is a letter and line[1] a blank, so tab - 2
        // cannot wrap.
        l.name = std::string(line.substr(2, tab - 2));
        ChargeName(ctx, l.name);
        l.segment = mark == '\'' ? 'C' : mark == '"' ? 'D' : 'A';
        l.value = *value;
        source.labels.push_back(std::move(l));
    }
}

// "FFFF name" (bit 7 set on the first character) starts a module; "VVVV NAME" lines
// are final values. The assembler's and the linker's symbol files share this layout.
void ReadSymbols(Context& ctx, const std::string& file, std::string_view text, LabelSources& sources) {
    Lines lines(text);
    std::string_view line;
    LabelSource* current = nullptr;
    while (lines.Next(line)) {
        if (line.empty()) continue;
        std::optional<uint16_t> value = line.size() > 5 && line[4] == ' ' ? Hex4(line.substr(0, 4)) : std::nullopt;
        if (!value) {
            BadLine(ctx, file, lines.number(), "a line that is not as the kit's symbol files are written");
            continue;
        }
        // Both signs are needed: a label whose value is FFFF but whose name starts with a plain
        // character stays a label.
        const bool module_line = *value == 0xFFFF && static_cast<uint8_t>(line[5]) >= 0x80;
        // Labels ahead of any module line get a source whose module name is empty.
        if (module_line || !current) {
            sources.emplace_back(ctx.heap());
            // Growing the list may move the sources, so the pointer is taken anew after each
            // addition.
            current = &sources.back();
            current->file = file;
            ChargeName(ctx, file);
            if (module_line) {
                current->module = std::string(line.substr(5));
                ChargeName(ctx, current->module);
                // Gives back the plain first character: 0xCD becomes 0x4D, 'M'.
                current->module[0] = static_cast<char>(current->module[0] & 0x7F);
                continue;
            }
        }
        current->labels.push_back(SourceLabel{std::string(line.substr(5)), 'A', *value});
        ChargeName(ctx, current->labels.back().name);
    }
}

}  // namespace tvdump
