// The listing of the second pass: its destinations (the console, the printer
// and the listing file, a disk file gathered in large blocks), the pages with
// their headers, the listed statements with their errors, and the copy of all
// error text to the error stream.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "asm/file_access.h"
#include "asm/options.h"
#include "host/console.h"
#include "host/files.h"

namespace tvx {

class LineErrors;

// Where a listed line was read from, for the mark after its address.
enum class LineOrigin : uint8_t { Source, Include, Macro };

// What the listing shows of one statement.
struct ListedLine {
    uint16_t address = 0;       // the location counter at the statement's start
    uint16_t address_flags = 0; // its segment (SymCode, SymData or neither)
    LineOrigin origin = LineOrigin::Source;
    std::span<const uint8_t> bytes;
    std::string_view text;      // the source line, with its new-line when it has one
    bool eject = false;         // PAGE: the page ends after this line
};

// The options the listing reads: its destinations (-c, -l, -p with its name)
// and the error stream's (-e with its name, -q).
struct ListingOptions {
    bool console = false, printer = false, file = false;
    bool error_file = false, quiet = false;
    std::string listing_name, error_name;
};

// The listing's part of the run's options.
ListingOptions ListingOptionsOf(const OptionSwitches& options);

class Listing {
public:
    Listing(host::Console& console, FileAccess& files, LineErrors& errors)
        : console_(console), files_(files), errors_(errors) {}

    // ---- the switches of LIST, XLIST, LMAC and XMAC and of macro expansions
    // Whether the current line is listed; the next line's switch takes over at each statement end.
    bool On() const { return on_; }
    void SetOn(bool on) { on_ = on; }
    bool NextOn() const { return next_on_; }
    void SetNextOn(bool on) { next_on_ = on; }
    void EndStatement() { on_ = next_on_; }
    bool ListsMacros() const { return lists_macros_; }
    void SetListsMacros(bool on) { lists_macros_ = on; }

    // ---- the page: TITLE's texts and PAGE's sizes
    std::string& Title() { return title_; }
    std::string& Subtitle() { return subtitle_; }
    // The module name of every page header from here on (the source's, then TITLE's).
    void SetModuleName(std::string name) { module_name_ = std::move(name); }
    void SetPageLength(uint16_t lines) { page_length_ = lines; }
    void SetPageWidth(uint16_t characters) { page_width_ = characters; }
    uint16_t Column() const { return column_; }
    uint16_t PageWidth() const { return page_width_; }

    // ---- the second pass
    // The subtitle of the first pass goes, the first listed line starts a page, and the listing is on.
    void StartSecondPass();
    // Takes its options and opens the listing file and the printer; a
    // destination that cannot be opened stays off, and so does an error file
    // that cannot be created when the first error comes.
    void OpenOutputs(const ListingOptions& options);
    // Whether any of the console, printer and listing file is on.
    bool Wanted() const { return options_.console || printer_ || file_; }
    // Lists a statement (when the listing is on or it has errors), then its pending errors.
    void ListLine(const ListedLine& line);
    // Writes text to the listing; with the error flag it is error text and is
    // copied to the error stream as well.
    void ListText(std::string_view text, bool error_flag);
    void ListChar(char c, bool error_flag);
    // Ends the current page with blank lines and writes the next page's header.
    void NewPage();
    // The error count line at the end; it is written even under XLIST when there were errors.
    void ListErrorCount();
    // Fills the last page and closes the listing file, the error stream and the printer.
    void Close();
    // Writes what the listing file has gathered (also when a fatal error ends the run).
    void Flush();

private:
    void WriteDestinations(char c);
    void WriteFileChar(host::File& f, char c);
    void PutBytes(const char* bytes, size_t size) {
        if (size < block_.size() - block_used_) {
            std::memcpy(block_.data() + block_used_, bytes, size);
            block_used_ += size;
        } else {
            PutBytesAcross(bytes, size);
        }
    }
    void PutBytesAcross(const char* bytes, size_t size);
    void PutByte(char c) {
        block_[block_used_++] = c;
        if (block_used_ == block_.size()) Flush();
    }
    void ListPendingErrors();
    void FillPage();

    host::Console& console_;
    FileAccess& files_;
    LineErrors& errors_;
    ListingOptions options_;
    bool error_file_ = false;  // the error stream is wanted (off once its file could not be created)
    std::string module_name_;

    std::unique_ptr<host::File> file_, printer_;
    // A disk listing file's bytes not yet written (empty: the listing is not a
    // disk file, and every character goes straight to it).
    std::vector<char> block_;
    size_t block_used_ = 0;

    uint16_t line_on_page_ = 0, column_ = 0, page_number_ = 0;
    bool line_start_pending_ = true;
    bool force_destinations_ = false;  // the error count line is written even under XLIST
    // While a page header is written its own lines never start a page: on a page
    // too short for its header (PAGE 16,18 with a title) each one would start
    // another header, without end.
    bool writing_header_ = false;
    bool on_ = true, next_on_ = true, lists_macros_ = true;
    std::string title_, subtitle_;
    std::vector<char> line_;  // the listed line being gathered
    uint16_t page_length_ = 66, page_width_ = 132;
};

}  // namespace tvx
