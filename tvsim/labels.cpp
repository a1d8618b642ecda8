/*
 * Reads label files into a table and answers both ways: the addresses of a name, and the name to
 * show for an address. Read may be called for several files and appends to labels_; Finish then
 * sorts the labels and fills nearest_, which holds an index into labels_ for each of the 65536
 * addresses. NameOf and Describe depend on that index, so they give names only after Finish, and
 * labels added later would need it to run again.
 */
#include "tvsim/labels.h"

#include <algorithm>

namespace tvsim {
namespace {

// Charged for each label in addition to the heap cost of its text.
constexpr uint64_t kLabelCost = sizeof(Label) + 16;

// The text up to the first blank, and what follows the blanks after it.
std::string_view Word(std::string_view& text) {
    // Expects no blanks at the front. After the last word the text is left empty, which ParseLine
    // uses to find out whether anything trails.
    size_t end = text.find_first_of(" \t");
    std::string_view word = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end);
    size_t next = text.find_first_not_of(" \t");
    text = next == std::string_view::npos ? std::string_view{} : text.substr(next);
    return word;
}

// One to four hexadecimal digits.
std::optional<uint16_t> HexWord(std::string_view text) {
    if (text.empty() || text.size() > 4) return std::nullopt;
    unsigned value = 0;
    for (char c : text) {
        unsigned digit;
        if (c >= '0' && c <= '9') digit = unsigned(c - '0');
        else if (c >= 'A' && c <= 'F') digit = unsigned(c - 'A' + 10);
        else if (c >= 'a' && c <= 'f') digit = unsigned(c - 'a' + 10);
        else return std::nullopt;
        // With four digits at most, the value cannot exceed $FFFF and the cast below loses
        // nothing.
        value = value * 16 + digit;
    }
    return static_cast<uint16_t>(value);
}

bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z') x = char(x - 32);
        if (y >= 'a' && y <= 'z') y = char(y - 32);
        if (x != y) return false;
    }
    return true;
}

// Module is kept apart from Label because such a line is valid but defines no name.
enum class LineKind : uint8_t { Blank, Module, Label, Bad };

// Reads one line of a label file into name and address.
LineKind ParseLine(std::string_view line, std::string_view& name, uint16_t& address) {
    size_t first = line.find_first_not_of(" \t");
    if (first == std::string_view::npos) return LineKind::Blank;
    line = line.substr(first);
    if (line[0] == ';') return LineKind::Blank;  // the plain layout's comment lines
    std::string_view w1 = Word(line);
    if (w1 == "al") {  // vice: al C:0222 .LOOP
        std::string_view where = Word(line);
        // The memory space prefix is optional: "C:0222" and "0222" give the same address.
        if (where.size() > 2 && where[1] == ':') where = where.substr(2);
        std::string_view label = Word(line);
        std::optional<uint16_t> value = HexWord(where);
        // A non-empty rest means extra words, which make the line bad. The name needs at least one
        // character after its dot.
        if (!value || label.size() < 2 || label[0] != '.' || !line.empty()) return LineKind::Bad;
        name = label.substr(1);
        address = *value;
        return LineKind::Label;
    }
    std::string_view w2 = Word(line);
    if (w2 == "=") {  // plain: LOOP = $0222
        std::string_view value = Word(line);
        std::optional<uint16_t> v = value.size() > 1 && value[0] == '$' ? HexWord(value.substr(1)) : std::nullopt;
        if (!v || !line.empty()) return LineKind::Bad;
        name = w1;
        address = *v;
        return LineKind::Label;
    }
    // sym: 0222 LOOP, and FFFF with the module name, its first letter with bit 7 set.
    std::optional<uint16_t> v = HexWord(w1);
    if (!v || w1.size() != 4 || w2.empty() || !line.empty()) return LineKind::Bad;
    // The cast is needed where char is signed, since the byte would be negative there. A label at
    // FFFF with a plain ASCII name is still read as a label.
    if (*v == 0xFFFF && static_cast<unsigned char>(w2[0]) >= 0x80) return LineKind::Module;
    name = w2;
    address = *v;
    return LineKind::Label;
}

}  // namespace

std::string HexDigits(uint32_t value, int digits) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text(static_cast<size_t>(digits), '0');
    // Fills from the right and drops what does not fit: $1234 in two digits gives "34".
    for (int i = digits - 1; i >= 0; --i, value >>= 4) text[static_cast<size_t>(i)] = kDigits[value & 0xF];
    return text;
}

std::string HexAddress(uint16_t address) { return "$" + HexDigits(address, 4); }

size_t LabelTable::Read(std::string_view text, host::HeapBudget& heap) {
    size_t number = 0;
    while (!text.empty()) {
        size_t end = text.find('\n');
        // Without a final newline the search gives npos, and substr then takes the rest as the
        // last line.
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        ++number;
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
            line.remove_suffix(1);
        std::string_view name;
        uint16_t address = 0;
        switch (ParseLine(line, name, address)) {
        case LineKind::Blank:
        case LineKind::Module: break;
        // Labels from the lines before the bad one stay in the table.
        case LineKind::Bad: return number;
        case LineKind::Label:
            heap.ChargeHeap(kLabelCost + host::StringHeapCost(name.size()));
            labels_.push_back(Label{std::string(name), address});
            break;
        }
    }
    return 0;
}

void LabelTable::Finish(host::HeapBudget& heap) {
    // The sort must be stable: labels at one address keep the order in which they were read, and
    // the first of them is the one shown.
    std::stable_sort(labels_.begin(), labels_.end(),
                     [](const Label& a, const Label& b) { return a.address < b.address; });
    // Without labels the index stays empty, which NameOf tests before using it.
    if (labels_.empty()) return;
    heap.ChargeHeap(65536 * sizeof(int32_t));
    nearest_.assign(65536, -1);
    // A label covers the addresses from its own up to the next label's or kNearby on;
    // of several labels at one address the first read is shown.
    for (size_t i = 0; i < labels_.size();) {
        size_t next = i;
        while (next < labels_.size() && labels_[next].address == labels_[i].address) ++next;
        unsigned from = labels_[i].address;
        // The end is exclusive. Labels at $0200 and $0210 give the first one $0200 to $020F; alone
        // it would reach $02FF, an offset of 255. Near the top the range stops after $FFFF.
        unsigned to = std::min<unsigned>(from + kNearby, 65536);
        if (next < labels_.size()) to = std::min<unsigned>(to, labels_[next].address);
        for (unsigned a = from; a < to; ++a) nearest_[a] = static_cast<int32_t>(i);
        i = next;
    }
}

LabelLookup LabelTable::Find(std::string_view name) const {
    LabelLookup found;
    // The pass without regard to case runs only if the exact one found nothing, so "Loop" is not
    // ambiguous beside "LOOP". An address is listed once even if several files define the name
    // there.
    for (int pass = 0; pass < 2 && found.addresses.empty(); ++pass)
        for (const Label& l : labels_)
            if (pass == 0 ? l.name == name : SameName(l.name, name))
                if (std::find(found.addresses.begin(), found.addresses.end(), l.address) == found.addresses.end())
                    found.addresses.push_back(l.address);
    return found;
}

std::string LabelTable::NameOf(uint16_t address) const {
    if (nearest_.empty() || nearest_[address] < 0) return {};
    const Label& l = labels_[static_cast<size_t>(nearest_[address])];
    if (l.address == address) return l.name;
    return l.name + "+" + std::to_string(address - l.address);
}

std::string LabelTable::Describe(uint16_t address) const {
    std::string name = NameOf(address);
    return name.empty() ? HexAddress(address) : HexAddress(address) + " (" + name + ")";
}

}  // namespace tvsim
