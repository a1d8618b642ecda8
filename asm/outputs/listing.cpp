// The listing's character writer: every character of a listed line, and all
// error text, passes through ListChar to the listing destinations and the
// error stream.
#include "asm/outputs/listing.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string>

#include "asm/outputs/line_errors.h"
#include "asm/symbols/symbol_table.h"
#include "asm/text_format.h"

namespace tvx {
namespace {

constexpr size_t kListingBlockSize = 1 << 16;
constexpr char kHexDigits[] = "0123456789ABCDEF";

constexpr std::string_view kPageHeader =
    "Talvane Macro Assembler  65C02 cross assembler for PC-DOS 2.0  v1.85L  Page ";
constexpr std::string_view kBlanks = "                                                              ";  // 62

// Characters that ListChar drops or treats apart: control characters and DEL.
// Bytes from 0x80 up are written as they are.
inline bool IsPlain(char c) {
    const auto uc = static_cast<unsigned char>(c);
    return uc >= 0x20 && uc != 0x7F;
}

// The high bit of each of eight bytes that is below 0x20 or a DEL, read as
// a little-endian word. A borrow can mark a byte wrongly only above (after)
// one that is marked rightly, so the lowest mark is always a right one.
inline uint64_t NotPlainMarks(uint64_t x) {
    constexpr uint64_t kOnes = 0x0101010101010101ull, kHigh = 0x8080808080808080ull;
    const uint64_t below = (x - 0x20 * kOnes) & ~x;
    const uint64_t del = x ^ (0x7F * kOnes);
    return (below | ((del - kOnes) & ~del)) & kHigh;
}

// The length of the run of plain characters at the start of a text, eight
// bytes at a time.
size_t PlainRun(const char* text, size_t size) {
    size_t i = 0;
    if constexpr (std::endian::native == std::endian::little) {
        for (uint64_t word; i + 8 <= size; i += 8) {
            std::memcpy(&word, text + i, 8);
            if (const uint64_t marks = NotPlainMarks(word))
                return i + static_cast<size_t>(std::countr_zero(marks) >> 3);
        }
    }
    while (i < size && IsPlain(text[i])) ++i;  // the last few bytes, or every byte on a big-endian host
    return i;
}

}  // namespace

void Listing::StartSecondPass() {
    subtitle_.clear();
    line_on_page_ = page_length_;
    on_ = next_on_ = true;
}

// Writes one character to a text file, a newline as CR LF. A disk listing
// file gathers its bytes and takes them in large blocks; a device (the
// console, the printer) gets each character at once, in its order with the
// other output to it.
void Listing::WriteFileChar(host::File& f, char c) {
    if (&f == file_.get() && !block_.empty()) {
        if (c == '\n') PutByte('\r');
        PutByte(c);
        return;
    }
    if (c == '\n') {
        f.Write("\r\n", 2);
    } else {
        f.Write(&c, 1);
    }
}

// Adds bytes to a disk listing file's block across its end, writing each
// block when it fills.
void Listing::PutBytesAcross(const char* bytes, size_t size) {
    while (size > 0) {
        size_t part = std::min(size, block_.size() - block_used_);
        std::memcpy(block_.data() + block_used_, bytes, part);
        block_used_ += part;
        bytes += part;
        size -= part;
        if (block_used_ == block_.size()) Flush();
    }
}

void Listing::Flush() {
    if (file_ && block_used_ > 0) file_->Write(block_.data(), block_used_);
    block_used_ = 0;
}

// Writes a character to the console, printer and listing file, in that order.
void Listing::WriteDestinations(char c) {
    if (options_.console) console_.OutRaw(c == '\n' ? std::string_view("\r\n") : std::string_view(&c, 1));
    if (printer_) WriteFileChar(*printer_, c);
    if (file_) WriteFileChar(*file_, c);
}

void Listing::ListChar(char c, bool error_flag) {
    // With the console listing the errors stand in it, unless -q sends them to standard error too.
    bool copy = error_flag && (error_file_ || !options_.console || options_.quiet);
    if (copy && !errors_.StreamTried() && !errors_.OpenStream(error_file_, options_.error_name, options_.quiet))
        error_file_ = false;  // its file could not be created: the errors go where they would without -e
    if (line_start_pending_) {
        if (static_cast<int>(line_on_page_) > static_cast<int>(page_length_) - 9 && !writing_header_) NewPage();
        line_start_pending_ = false;
    }
    bool to_listing = on_ || errors_.AnyPending() || force_destinations_;
    unsigned char uc = static_cast<unsigned char>(c);
    if (c == '\t') {
        if (copy) errors_.WriteStream('\t');
        if (to_listing && file_) WriteFileChar(*file_, '\t');
        do {
            if (to_listing) {
                if (options_.console) console_.OutRaw(" ");
                if (printer_) WriteFileChar(*printer_, ' ');
            }
            ++column_;
            if (column_ >= page_width_) {
                ListChar('\n', error_flag);
                break;
            }
        } while (column_ % 8 != 0);
        return;
    }
    if (c == '\n') {
        line_start_pending_ = true;
        // A line counts on the page only when it reaches the listing: the
        // empty line after an error under XLIST goes to the error stream
        // alone and must not shorten the page.
        if (to_listing) ++line_on_page_;
        column_ = 0;
    } else if (c == '\r') {
        column_ = 0;
    } else if (uc < 0x20 || uc == 0x7F) {
        return;  // other control characters are dropped
    }
    if (copy) errors_.WriteStream(c);
    if (to_listing) WriteDestinations(c);
    if (c != '\n' && c != '\r') {
        ++column_;
        if (column_ >= page_width_) ListChar('\n', error_flag);
    }
}

// While nothing but a disk listing file takes the characters (no console,
// printer or error copy), they go into its block directly: runs of plain
// characters at once, tabs and new-lines as ListChar treats them, with the
// page started, the column and the line on the page counted as ListChar
// counts them. Everything else goes through ListChar one by one.
void Listing::ListText(std::string_view text, bool error_flag) {
    if (error_flag || options_.console || printer_ || (file_ && block_.empty())) {
        for (char c : text) ListChar(c, error_flag);
        return;
    }
    const bool listed = on_ || errors_.AnyPending() || force_destinations_;
    const bool to_file = listed && file_;
    const char* p = text.data();
    const size_t size = text.size();
    size_t i = 0;
    while (i < size) {
        if (line_start_pending_) {
            if (static_cast<int>(line_on_page_) > static_cast<int>(page_length_) - 9 && !writing_header_) NewPage();
            line_start_pending_ = false;
        }
        // A run ends at a character that is not plain, or with the one that
        // reaches the page width (a line break follows it).
        const size_t room = page_width_ > column_ ? page_width_ - column_ : 1;
        const size_t run = PlainRun(p + i, std::min(size - i, room));
        if (run > 0) {
            if (to_file) PutBytes(p + i, run);
            column_ = static_cast<uint16_t>(column_ + run);
            i += run;
            if (column_ >= page_width_) ListChar('\n', false);
            continue;
        }
        const char c = p[i++];
        if (c == '\n') {
            line_start_pending_ = true;
            if (listed) ++line_on_page_;
            column_ = 0;
            if (to_file) PutBytes("\r\n", 2);
        } else if (c == '\t') {
            if (to_file) PutByte('\t');
            // To the next multiple of 8, or a line break where the page ends first.
            const unsigned next = (column_ / 8u + 1u) * 8u;
            if (next >= page_width_) {
                column_ = page_width_;
                ListChar('\n', false);
            } else {
                column_ = static_cast<uint16_t>(next);
            }
        } else if (c == '\r') {
            column_ = 0;
            if (to_file) PutByte('\r');
        }
        // other control characters are dropped
    }
}

// The statement's line: address, mark, up to five bytes, the source text,
// continuation lines for further bytes, then its errors.
void Listing::ListLine(const ListedLine& line) {
    bool errors = errors_.AnyPending();
    if (!(on_ && Wanted()) && !errors) return;
    // The whole line is gathered first and then listed as one text, character
    // for character as if listed one by one.
    const std::span<const uint8_t> code = line.bytes;
    const size_t most = 16 + line.text.size() + (code.size() + 4) / 5 * 16;
    if (line_.size() < most) line_.resize(most);
    char* const start = line_.data();
    char* out = start;
    auto put_hex = [&out](uint32_t value, int digits) {
        for (int d = digits - 1; d >= 0; --d) *out++ = kHexDigits[(value >> (4 * d)) & 0xF];
    };
    auto put_blanks = [&out](size_t count) {
        std::memset(out, ' ', count);
        out += count;
    };
    if (line.text.empty() || line.text[0] != '\n') {
        if (!line.text.empty() && line.text[0] == ';') {
            put_blanks(5);
        } else {
            put_hex(line.address, 4);
            *out++ = line.origin == LineOrigin::Macro     ? '+'
                     : line.origin == LineOrigin::Include ? '*'
                     : line.address_flags & SymData       ? '"'
                     : line.address_flags & SymCode       ? '\''
                                                          : ' ';
        }
        for (size_t i = 0; i < 5; ++i) {
            if (i < code.size()) {
                put_hex(code[i], 2);
            } else {
                put_blanks(2);
            }
        }
        *out++ = ' ';
    }
    std::memcpy(out, line.text.data(), line.text.size());
    out += line.text.size();
    for (size_t i = 5; i < code.size(); i += 5) {
        put_blanks(5);
        for (size_t k = i; k < i + 5 && k < code.size(); ++k) put_hex(code[k], 2);
        *out++ = '\n';
    }
    ListText(std::string_view(start, static_cast<size_t>(out - start)), errors);
    if (errors) ListPendingErrors();
    if (line.eject) FillPage();
}

// Prints the pending errors of the line under it and counts them.
void Listing::ListPendingErrors() {
    errors_.CountPending();
    for (const PendingError& p : errors_.Pending()) {
        ListText("                ", true);
        ListText(errors_.CaretLine(p.column), true);
        ListText(errors_.MessageLine(p.number, p.argument), true);
    }
    errors_.ClearPending();
    ListChar('\n', true);
}

// Blank lines to the end of the page, straight to the destinations.
void Listing::FillPage() {
    while (line_on_page_ % page_length_ != 0) {
        WriteDestinations('\n');
        ++line_on_page_;
    }
}

void Listing::NewPage() {
    line_start_pending_ = false;
    FillPage();
    line_on_page_ = 0;
    ++page_number_;
    writing_header_ = true;
    ListText(Concat({kPageHeader, std::to_string(page_number_), "\n"}), false);
    bool wrote = false;
    if (!title_.empty()) {
        ListText(Concat({"Title:  ", title_}), false);
        wrote = true;
    }
    if (!module_name_.empty()) {
        ListText("     ", false);
        // Pad to column 62; a page narrower than that wraps the padding, so
        // the count is fixed before the first blank is written.
        const int pad = 62 - static_cast<int>(column_);
        if (pad > 0) ListText(kBlanks.substr(0, static_cast<size_t>(pad)), false);
        ListText(Concat({"Module:  ", module_name_}), false);
        wrote = true;
    }
    if (wrote) ListChar('\n', false);
    if (!subtitle_.empty()) ListText(Concat({"        ", subtitle_, "\n"}), false);
    ListChar('\n', false);
    writing_header_ = false;
}

ListingOptions ListingOptionsOf(const OptionSwitches& options) {
    return ListingOptions{.console = options.console_listing,
                          .printer = options.printer_listing,
                          .file = options.listing_file,
                          .error_file = options.error_file,
                          .quiet = options.quiet,
                          .listing_name = options.listing_name,
                          .error_name = options.error_name};
}

void Listing::OpenOutputs(const ListingOptions& options) {
    options_ = options;
    error_file_ = options.error_file;
    if (options_.file) {
        file_ = files_.OpenFile(options_.listing_name, true, false);
        if (file_ && file_->kind() == host::File::Kind::Disk) block_.resize(kListingBlockSize);
    }
    if (options_.printer) printer_ = files_.OpenFile("PRN", true, false, true);
}

void Listing::ListErrorCount() {
    if (Wanted() && (on_ || errors_.Total() > 0)) {
        force_destinations_ = true;
        ListText(Concat({"\n     ", ErrorCount(errors_.Total()), "\n"}), false);
        force_destinations_ = false;
    }
}

void Listing::Close() {
    if ((on_ || errors_.Total() > 0) && (printer_ || file_)) {
        while (line_on_page_ % page_length_ != 0) {
            if (printer_) WriteFileChar(*printer_, '\n');
            if (file_) WriteFileChar(*file_, '\n');
            ++line_on_page_;
        }
    }
    Flush();
    if (file_) files_.CloseFile(file_, options_.listing_name, false);
    errors_.CloseStream(options_.error_name);
    if (printer_) files_.CloseFile(printer_, "PRN", false);
}

}  // namespace tvx
