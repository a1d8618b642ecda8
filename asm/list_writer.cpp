// The listing's character writer: every character of a listed line, and all
// error text, passes through ListChar to the listing destinations and the
// error stream.
#include <algorithm>
#include <cstring>
#include <string>

#include "asm/assembler.h"

namespace tvx {
namespace {

constexpr size_t kListingBlockSize = 1 << 16;
constexpr char kHexDigits[] = "0123456789ABCDEF";

constexpr std::string_view kPageHeader =
    "Talvane Macro Assembler  65C02 cross assembler for PC-DOS 2.0  v1.85L  Page ";

}  // namespace

// Writes one character to a text file, a newline as CR LF. A disk listing
// file gathers its bytes and takes them in large blocks; a device (the
// console, the printer) gets each character at once, in its order with the
// other output to it.
void Assembler::WriteFileChar(host::File& f, char c) {
    if (&f == listing_file_.get() && !listing_block_.empty()) {
        if (c == '\n') PutListingByte('\r');
        PutListingByte(c);
        return;
    }
    if (c == '\n') {
        f.Write("\r\n", 2);
    } else {
        f.Write(&c, 1);
    }
}

// Adds bytes to a disk listing file's block, writing each block when it fills.
void Assembler::PutListingBytes(const char* bytes, size_t size) {
    while (size > 0) {
        size_t part = std::min(size, listing_block_.size() - listing_used_);
        std::memcpy(listing_block_.data() + listing_used_, bytes, part);
        listing_used_ += part;
        bytes += part;
        size -= part;
        if (listing_used_ == listing_block_.size()) FlushListingFile();
    }
}

// Writes the gathered bytes of a disk listing file.
void Assembler::FlushListingFile() {
    if (listing_file_ && listing_used_ > 0) listing_file_->Write(listing_block_.data(), listing_used_);
    listing_used_ = 0;
}

// Whether any of the console, printer and listing file is on.
bool Assembler::ListingWanted() const { return opts_.c || printer_ || listing_file_; }

// Writes a character to the console, printer and listing file, in that order.
void Assembler::WriteDestinations(char c) {
    if (opts_.c) console_.OutRaw(c == '\n' ? std::string_view("\r\n") : std::string_view(&c, 1));
    if (printer_) WriteFileChar(*printer_, c);
    if (listing_file_) WriteFileChar(*listing_file_, c);
}

// Writes a newline straight to the listing destinations (page filling).
void Assembler::WriteDirect(char c) { WriteDestinations(c); }

// Writes one character of the listing; with the error flag it is error text
// and is copied to the error stream as well.
void Assembler::ListChar(char c, bool error_flag) {
    // With the console listing the errors stand in it, unless -q sends them to standard error too.
    bool copy = error_flag && (opts_.e || !opts_.c || opts_.q);
    if (copy && !errors_.StreamTried()) errors_.OpenStream(opts_.e, opts_.error_name, opts_.q);
    if (line_start_pending_) {
        if (static_cast<int>(line_on_page_) > static_cast<int>(page_length_) - 9) NewPage();
        line_start_pending_ = false;
    }
    bool to_listing = listing_on_ || errors_.AnyPending() || force_destinations_;
    unsigned char uc = static_cast<unsigned char>(c);
    if (c == '\t') {
        if (copy) errors_.WriteStream('\t');
        if (to_listing && listing_file_) WriteFileChar(*listing_file_, '\t');
        do {
            if (to_listing) {
                if (opts_.c) console_.OutRaw(" ");
                if (printer_) WriteFileChar(*printer_, ' ');
            }
            ++list_column_;
            if (list_column_ >= page_width_) {
                ListChar('\n', error_flag);
                break;
            }
        } while (list_column_ % 8 != 0);
        return;
    }
    if (c == '\n') {
        line_start_pending_ = true;
        // A line counts on the page only when it reaches the listing: the
        // empty line after an error under XLIST goes to the error stream
        // alone and must not shorten the page.
        if (to_listing) ++line_on_page_;
        list_column_ = 0;
    } else if (c == '\r') {
        list_column_ = 0;
    } else if (uc < 0x20 || uc == 0x7F) {
        return;  // other control characters are dropped
    }
    if (copy) errors_.WriteStream(c);
    if (to_listing) WriteDestinations(c);
    if (c != '\n' && c != '\r') {
        ++list_column_;
        if (list_column_ >= page_width_) ListChar('\n', error_flag);
    }
}

// Writes a text through ListChar. While nothing but a disk listing file
// takes the characters (no console, printer or error copy, no page to start),
// a run of printable characters goes into its block directly, with the column
// counted as ListChar counts it.
void Assembler::ListText(std::string_view text, bool error_flag) {
    const bool copy = error_flag && !(opts_.c && !opts_.e);
    const bool direct = !copy && !opts_.c && !printer_ && (!listing_file_ || !listing_block_.empty());
    size_t i = 0;
    while (i < text.size()) {
        if (direct && !line_start_pending_) {
            const bool to_listing = (listing_on_ || errors_.AnyPending() || force_destinations_) && listing_file_;
            // The run ends at a character that is not printable, or with the
            // one that reaches the page width (a line break follows it).
            const size_t room = page_width_ > list_column_ ? page_width_ - list_column_ : 1;
            const size_t stop = std::min(text.size(), i + room);
            size_t end = i;
            while (end < stop && static_cast<unsigned char>(text[end]) >= 0x20 &&
                   static_cast<unsigned char>(text[end]) < 0x7F)
                ++end;
            if (to_listing) PutListingBytes(text.data() + i, end - i);
            list_column_ = static_cast<uint16_t>(list_column_ + (end - i));
            i = end;
            if (list_column_ >= page_width_) {
                ListChar('\n', error_flag);
                continue;
            }
            if (i == text.size()) break;
        }
        ListChar(text[i++], error_flag);
    }
}

// Lists the statement's line: address, mark, up to five bytes, the source
// text, continuation lines for further bytes, then its errors.
void Assembler::ListLine(bool eject) {
    bool errors = errors_.AnyPending();
    if (!(listing_on_ && ListingWanted()) && !errors) return;
    bool f = errors;
    // Each part is gathered first and then listed as one text, character for
    // character as if listed one by one.
    char part[32];
    size_t n = 0;
    auto put_hex = [&](uint32_t value, int digits) {
        for (int d = digits - 1; d >= 0; --d) part[n++] = kHexDigits[(value >> (4 * d)) & 0xF];
    };
    if (source_.line[0] != '\n') {
        if (source_.line[0] == ';') {
            n = 5;
            std::memset(part, ' ', n);
        } else {
            put_hex(static_cast<uint32_t>(label_value_) & 0xFFFF, 4);
            part[n++] = source_.macro_line              ? '+'
                        : source_.LineFromInclude()      ? '*'
                        : label_flags_ & SymData ? '"'
                        : label_flags_ & SymCode ? '\''
                                                 : ' ';
        }
        for (size_t i = 0; i < 5; ++i) {
            if (i < code_.size()) {
                put_hex(code_[i], 2);
            } else {
                part[n++] = ' ';
                part[n++] = ' ';
            }
        }
        part[n++] = ' ';
        ListText(std::string_view(part, n), f);
    }
    ListText(std::string_view(source_.line.data(), strnlen(source_.line.data(), kLineBufferSize)), f);
    for (size_t i = 5; i < code_.size(); i += 5) {
        n = 5;
        std::memset(part, ' ', n);
        for (size_t k = i; k < i + 5 && k < code_.size(); ++k) put_hex(code_[k], 2);
        part[n++] = '\n';
        ListText(std::string_view(part, n), f);
    }
    if (errors) FlushLineErrors();
    if (eject) {
        while (line_on_page_ % page_length_ != 0) {
            WriteDirect('\n');
            ++line_on_page_;
        }
    }
}

// Ends the current page with blank lines and writes the next page's header.
void Assembler::NewPage() {
    line_start_pending_ = false;
    while (line_on_page_ % page_length_ != 0) {
        WriteDirect('\n');
        ++line_on_page_;
    }
    line_on_page_ = 0;
    ++page_number_;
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
        for (int pad = 62 - static_cast<int>(list_column_); pad > 0; --pad) ListChar(' ', false);
        ListText(Concat({"Module:  ", module_name_}), false);
        wrote = true;
    }
    if (wrote) ListChar('\n', false);
    if (!subtitle_.empty()) ListText(Concat({"        ", subtitle_, "\n"}), false);
    ListChar('\n', false);
}

// Opens the listing file and the printer at the start of the second pass.
void Assembler::OpenListingOutputs() {
    if (opts_.p) {
        listing_file_ = files_.OpenFile(opts_.listing_name, true, false);
        if (!listing_file_) opts_.p = false;
        if (listing_file_ && listing_file_->kind() == host::File::Kind::Disk) listing_block_.resize(kListingBlockSize);
    }
    if (opts_.l) {
        printer_ = files_.OpenFile("PRN", true, false, true);
        if (!printer_) opts_.l = false;
    }
}

// Writes the error count line and the tables, fills the last page and
// closes the listing and error outputs.
void Assembler::FinishListing() {
    bool wanted = ListingWanted();
    if (wanted && (listing_on_ || errors_.Total() > 0)) {
        force_destinations_ = true;
        ListText(Concat({"\n     ", ErrorCount(errors_.Total()), "\n"}), false);
        force_destinations_ = false;
    }
    if (wanted && listing_on_) WriteListingTables();
    if ((listing_on_ || errors_.Total() > 0) && (printer_ || listing_file_)) {
        while (line_on_page_ % page_length_ != 0) {
            if (printer_) WriteFileChar(*printer_, '\n');
            if (listing_file_) WriteFileChar(*listing_file_, '\n');
            ++line_on_page_;
        }
    }
    FlushListingFile();
    if (listing_file_) files_.CloseFile(listing_file_, opts_.listing_name, false);
    errors_.CloseStream(opts_.error_name);
    if (printer_) files_.CloseFile(printer_, "PRN", false);
}

// Charges, once per run, the list of symbols taken out for the tables and the
// symbol file, and the buffer of its stable sort: a pointer each per record.
void Assembler::ChargeSymbolList() {
    if (symbol_list_charged_) return;
    symbol_list_charged_ = true;
    ChargeHeap(2 * sizeof(SymbolRecord*) * symbols_.RecordCount(), true);
}

// The macro table on a new page, then the symbol table: after the macros
// under its caption, or on a new page of its own when there are none.
void Assembler::WriteListingTables() {
    ChargeSymbolList();
    symbols_.ExtractSymbols(SymMacro, *location_);
    const bool macros = !symbols_.Extracted().empty();
    if (macros) {
        NewPage();
        ListText("     Macros:\n\n", false);
        symbols_.SortSymbols(false);
        PrintSymbolTable(true);
    }
    symbols_.ExtractSymbols(0, *location_);
    if (symbols_.Extracted().empty()) return;
    if (macros) {
        ListText("\n\n     Symbols:\n\n", false);
    } else {
        NewPage();
    }
    symbols_.SortSymbols(false);
    PrintSymbolTable(false);
}

// Writes the current symbol list in three columns of 23 characters: macro
// names alone, symbols with a type letter and their value.
void Assembler::PrintSymbolTable(bool macro_form) {
    size_t written = 0;
    for (const SymbolRecord* r : symbols_.Extracted()) {
        while (list_column_ % 23 != 0) ListChar(' ', false);
        std::string_view name = std::string_view(r->name).substr(0, 15);
        if (macro_form) {
            ListText("       ", false);
        } else {
            const uint16_t f = r->flags;
            const char type = (f & SymUndefined) ? 'U' : (f & SymExternal) ? 'X' : (f & SymData) ? 'D' : (f & SymCode) ? 'C' : ' ';
            const uint32_t value = (f & SymExternal) ? 0 : static_cast<uint32_t>(r->value);
            ListChar(type, false);
            ListChar(' ', false);
            ListText(FormatNumber(value, 16, 4), false);
            ListChar(' ', false);
        }
        ListText(name, false);
        ++written;
        if (written % 3 == 0 || written == symbols_.Extracted().size()) ListChar('\n', false);
    }
    ListChar('\n', false);
}

}  // namespace tvx
