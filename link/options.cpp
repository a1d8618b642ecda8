// The option parser: the sense, one pending expectation, and the rest of a token.
#include "link/context.h"

namespace tvk {
namespace {

enum class Expect : uint8_t { None, Library, IterativeLibrary, CommandFile, OutputName, Address, AddressPair };

// Which setting an address option sets: a base, or the fill byte of the image (-p).
enum class AddressSlot : uint8_t { Cseg, Dseg, Common, Fill };

// Which pair of addresses a pair option sets: the DATA and BIT bases (-v) or the image's range (-r).
enum class PairSlot : uint8_t { Spaces, ImageRange };


// Whether c is one of 0-9, A-F and a-f.
bool IsHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// The length of the prefix of a hexadecimal number at pos: 0 for bare digits,
// 1 for "$", 2 for "0x" or "0X", each before a hex digit; npos when no number
// starts there. "0x" is tried first, since its "0" is a digit of its own.
size_t NumberPrefix(std::string_view text, size_t pos) {
    auto digit_at = [&](size_t i) { return i < text.size() && IsHexDigit(text[i]); };
    if (pos + 1 < text.size() && text[pos] == '0' && (text[pos + 1] | 0x20) == 'x' && digit_at(pos + 2)) return 2;
    if (pos < text.size() && text[pos] == '$' && digit_at(pos + 1)) return 1;
    return digit_at(pos) ? 0 : std::string_view::npos;
}

// Whether a hexadecimal number starts at pos (see NumberPrefix).
bool StartsNumber(std::string_view text, size_t pos) { return NumberPrefix(text, pos) != std::string_view::npos; }

// Reads a hexadecimal number at pos onwards, which must start one: bare digits,
// "$" or "0x" before them, or bare digits with an "h" or "H" after them that
// ends the token or stands before ":". The value keeps its low 16 bits.
uint16_t ReadHex(std::string_view text, size_t& pos) {
    size_t prefix = NumberPrefix(text, pos);
    pos += prefix;
    uint32_t value = 0;
    for (; pos < text.size() && IsHexDigit(text[pos]); ++pos) {
        char c = text[pos];
        unsigned digit = c <= '9' ? unsigned(c - '0') : unsigned((c | 0x20) - 'a' + 10);
        value = ((value << 4) | digit) & 0xFFFF;
    }
    bool suffix = prefix == 0 && pos < text.size() && (text[pos] | 0x20) == 'h' &&
                  (pos + 1 == text.size() || text[pos + 1] == ':');
    if (suffix) ++pos;
    return static_cast<uint16_t>(value);
}

// ASCII lower case, whatever the locale.
char ToLower(char c) { return (c >= 'A' && c <= 'Z') ? char(c + ('a' - 'A')) : c; }

class OptionParser {
public:
    explicit OptionParser(Context& ctx) : ctx_(ctx), opt_(ctx.options) {}

    // Takes tokens until none is left; a pending expectation is then dropped.
    void Run() {
        bool first = true;
        std::string token;
        for (;;) {
            if (has_rest_ && !rest_.empty()) {
                token = rest_;
            } else {
                bool required = first || !sense_ || expect_ == Expect::Library ||
                                expect_ == Expect::IterativeLibrary || expect_ == Expect::CommandFile;
                if (!NextArgumentToken(ctx_, required, token)) break;
            }
            has_rest_ = false;
            first = false;
            Handle(token);
        }
    }

private:
    // The rest of the current token becomes the next token (empty: take the next one).
    void ContinueWith(std::string_view rest) {
        rest_ = std::string(rest);
        has_rest_ = true;
    }

    // Whether -l or -i waits for its file name.
    bool LibraryAwaited() const {
        return expect_ == Expect::Library || expect_ == Expect::IterativeLibrary;
    }

    // Handles one token through the steps in their order.
    void Handle(const std::string& token) {
        bool dash = !token.empty() && token[0] == '-';
        if ((!sense_ && !dash) || (LibraryAwaited() && dash)) PrintUsageAndExit(ctx_);

        if (expect_ == Expect::AddressPair) {
            expect_ = Expect::None;
            size_t pos = 0;
            if (StartsNumber(token, pos)) SetPairPart(true, ReadHex(token, pos));
            if (pos + 1 < token.size() && token[pos] == ':' && StartsNumber(token, pos + 1)) {
                ++pos;
                SetPairPart(false, ReadHex(token, pos));
            }
            const objfmt::MemoryImage::Range& range = opt_.image_range;
            if (range.first && range.last && *range.first > *range.last) PrintUsageAndExit(ctx_);
            ContinueWith(std::string_view(token).substr(pos));
            return;
        }
        if (expect_ == Expect::Address) {
            expect_ = Expect::None;
            if (StartsNumber(token, 0)) {
                size_t pos = 0;
                uint16_t value = ReadHex(token, pos);
                SetAddress(value);
                ContinueWith(std::string_view(token).substr(pos));
                return;
            }
        }
        if (expect_ == Expect::CommandFile) {
            expect_ = Expect::None;
            PushCommandFile(ctx_, token);
            return;
        }
        if (expect_ == Expect::OutputName) {
            expect_ = Expect::None;
            if (!dash) {
                opt_.output_names[slot_] = MakeFileName(ctx_, token, kOutputExtensions[slot_],
                                                           host::ExtensionRule::KeepTyped);
                return;
            }
        }
        if (LibraryAwaited() || !dash) {
            InputKind kind = expect_ == Expect::Library            ? InputKind::Library
                             : expect_ == Expect::IterativeLibrary ? InputKind::IterativeLibrary
                                                                   : InputKind::Ordinary;
            AddInputFile(ctx_, token, kind);
            expect_ = Expect::None;
            return;
        }
        OptionLetters(token);
    }

    // Handles a run of option letters; some take the rest of the token as their argument.
    void OptionLetters(const std::string& token) {
        for (size_t i = 0; i < token.size(); ++i) {
            char c = ToLower(token[i]);
            std::string_view rest = std::string_view(token).substr(i + 1);
            bool sense = sense_;
            if (c == '-') continue;
            if (c == 'n') {
                sense_ = !sense_;
                continue;
            }
            sense_ = true;
            switch (c) {
            case 'a': opt_.write_aseg = sense; continue;
            case 'y': opt_.lib_requests = sense; continue;
            case 'u': opt_.fold = sense; continue;
            case 'q': opt_.quiet = sense; continue;
            case 'h': case 'm': case 's': case 'x': case 'b': {
                OutputSlot slot = c == 'h' ? OutputSlot::Hex
                                  : c == 'm' ? OutputSlot::Map
                                  : c == 's' ? OutputSlot::Symbol
                                  : c == 'x' ? OutputSlot::CrossReference
                                             : OutputSlot::Binary;
                OutputSwitch(slot) = sense;
                if (!sense) continue;
                expect_ = Expect::OutputName;
                slot_ = slot;
                ContinueWith(rest);
                return;
            }
            case 'c': case 'd': case 'o':
                address_slot_ = c == 'c' ? AddressSlot::Cseg : c == 'd' ? AddressSlot::Dseg : AddressSlot::Common;
                (c == 'c' ? opt_.write_cseg : c == 'd' ? opt_.write_dseg : opt_.write_common) = sense;
                expect_ = Expect::Address;
                ContinueWith(rest);
                return;
            case 'p':  // the image's fill byte; an n before it changes nothing, as before l and f
                address_slot_ = AddressSlot::Fill;
                expect_ = Expect::Address;
                ContinueWith(rest);
                return;
            case 'v': case 'r':  // r: the image's range; an n before it changes nothing
                if (c == 'v') opt_.extended = sense;
                pair_slot_ = c == 'v' ? PairSlot::Spaces : PairSlot::ImageRange;
                expect_ = Expect::AddressPair;
                ContinueWith(rest);
                return;
            case 'l': case 'i':
                expect_ = c == 'l' ? Expect::Library : Expect::IterativeLibrary;
                ContinueWith(rest);
                return;
            case 'f':
                expect_ = Expect::CommandFile;
                ContinueWith(rest);
                return;
            default:
                PrintUsageAndExit(ctx_);
            }
        }
    }

    // The switch of an output file slot.
    bool& OutputSwitch(OutputSlot slot) {
        switch (slot) {
        case OutputSlot::Hex: return opt_.hex;
        case OutputSlot::Map: return opt_.map;
        case OutputSlot::Symbol: return opt_.symbol;
        case OutputSlot::Binary: return opt_.binary;
        case OutputSlot::CrossReference: break;
        }
        return opt_.xref;
    }

    // Stores an address read for -c, -d or -o and marks it given.
    void SetAddress(uint16_t value) {
        switch (address_slot_) {
        case AddressSlot::Cseg: opt_.cseg_base = value; opt_.cseg_given = true; break;
        case AddressSlot::Dseg: opt_.dseg_base = value; opt_.dseg_given = true; break;
        case AddressSlot::Common: opt_.common_base = value; opt_.common_given = true; break;
        case AddressSlot::Fill: opt_.image_fill = uint8_t(value & 0xFF); break;
        }
    }

    // Stores the first or the second address of -v (DATA and BIT bases) or -r (the image's range).
    void SetPairPart(bool first, uint16_t value) {
        if (pair_slot_ == PairSlot::ImageRange) {
            (first ? opt_.image_range.first : opt_.image_range.last) = value;
        } else if (first) {
            opt_.data_base = value;
            opt_.data_given = true;
        } else {
            opt_.bit_base = value;
            opt_.bit_given = true;
        }
    }

    Context& ctx_;
    Options& opt_;
    bool sense_ = true;
    Expect expect_ = Expect::None;
    OutputSlot slot_ = OutputSlot::Hex;
    AddressSlot address_slot_ = AddressSlot::Cseg;
    PairSlot pair_slot_ = PairSlot::Spaces;
    std::string rest_;
    bool has_rest_ = false;
};

}  // namespace

// Parses the command line and the command files it names into the options and input list.
void ParseCommandLine(Context& ctx) {
    OptionParser parser(ctx);
    parser.Run();
}

}  // namespace tvk
