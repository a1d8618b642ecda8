// The option parser: the sense, one pending expectation, and the rest of a token.
#include "link/context.h"

namespace tvk {
namespace {

enum class Expect : uint8_t { None, Library, IterativeLibrary, CommandFile, OutputName, Address, AddressPair };

// Which base an address option sets.
enum class AddressSlot : uint8_t { Cseg, Dseg, Common };


// Whether c is one of 0-9, A-F and a-f.
bool IsHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Reads hex digits from text at pos onwards; the value keeps its low 16 bits.
uint16_t ReadHex(std::string_view text, size_t& pos) {
    uint32_t value = 0;
    for (; pos < text.size() && IsHexDigit(text[pos]); ++pos) {
        char c = text[pos];
        unsigned digit = c <= '9' ? unsigned(c - '0') : unsigned((c | 0x20) - 'a' + 10);
        value = ((value << 4) | digit) & 0xFFFF;
    }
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
            if (pos < token.size() && IsHexDigit(token[pos])) {
                opt_.data_base = ReadHex(token, pos);
                opt_.data_given = true;
            }
            if (pos + 1 < token.size() && token[pos] == ':' && IsHexDigit(token[pos + 1])) {
                ++pos;
                opt_.bit_base = ReadHex(token, pos);
                opt_.bit_given = true;
            }
            ContinueWith(std::string_view(token).substr(pos));
            return;
        }
        if (expect_ == Expect::Address) {
            expect_ = Expect::None;
            if (!token.empty() && IsHexDigit(token[0])) {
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
            case 'h': case 'm': case 's': case 'x': {
                OutputSlot slot = c == 'h' ? OutputSlot::Hex
                                  : c == 'm' ? OutputSlot::Map
                                  : c == 's' ? OutputSlot::Symbol
                                             : OutputSlot::CrossReference;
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
            case 'v':
                opt_.extended = sense;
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
        }
    }

    Context& ctx_;
    Options& opt_;
    bool sense_ = true;
    Expect expect_ = Expect::None;
    OutputSlot slot_ = OutputSlot::Hex;
    AddressSlot address_slot_ = AddressSlot::Cseg;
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
