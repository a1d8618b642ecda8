// The source of a run: the main file and its INCLUDE files, the copy of the
// source the first pass keeps in memory for the second, and the current line
// with its scan position.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "asm/input/char_class.h"
#include "asm/heap_charge.h"
#include "asm/file_access.h"
#include "host/files.h"

namespace tvx {

// 131 characters of an expanded line, its new-line and the NUL (file lines keep 130).
inline constexpr size_t kLineBufferSize = 133;
inline constexpr size_t kLineTextMax = 130;
inline constexpr size_t kReadBufferSize = 1 << 14;  // per open source file read as it comes
// Starts a line of a file's block that lost characters that mattered (line bytes have no high bit).
inline constexpr char kCutMark = static_cast<char>(0x80);

// The open-condition states of one source level (the enclosing Assembling of each level).
using IfStack = std::vector<uint8_t>;

using LineBuffer = std::array<char, kLineBufferSize>;

class SourceInput {
public:
    SourceInput(HeapCharger& heap, FileAccess& files) : heap_(heap), files_(files) {}
    ~SourceInput();
    SourceInput(const SourceInput&) = delete;
    SourceInput& operator=(const SourceInput&) = delete;

    // ---- the current line: its text (NUL-terminated, with its new-line) and scan position
    bool macro_line = false;  // the line came from a macro expansion
    // The line read last lost characters beyond the 130th that mattered:
    // something else than a comment, or blanks outside a string.
    bool line_cut = false;

    // The file the line was read from, and its line number there.
    const std::string& FileName() const { return file_name_; }
    uint32_t LineNumber() const { return line_number_; }

    // The line's text up to its NUL, new-line included.
    std::string_view Text() const { return {line_.data(), strnlen(line_.data(), kLineBufferSize)}; }
    // The first characters of the line, up to a position (a token's start).
    std::string_view TextTo(size_t end) const { return {line_.data(), end}; }
    // A character of the line by its position (the caret line reads past the text).
    char At(size_t i) const { return i < kLineBufferSize ? line_[i] : ' '; }
    // Where the scan stands in the line.
    size_t ScanPos() const { return scan_pos_; }
    // The buffer an expansion line is built in; StartExpansionLine then scans it.
    LineBuffer& LineToFill() { return line_; }
    // Puts a text in the line and scans it from its start (a line made by its reader's caller).
    void SetLine(std::string_view text) {
        size_t n = std::min(text.size(), kLineBufferSize - 1);
        std::copy_n(text.data(), n, line_.begin());
        line_[n] = 0;
        scan_pos_ = 0;
        read_from_ = {};
    }
    // A control character of the line becomes a blank (the second pass reports it).
    void BlankOut(size_t i) {
        if (i < kLineBufferSize) line_[i] = ' ';
        line_changed_ = true;
    }

    // Whether a new line is to be read before the next character.
    bool AtLineEnd() const { return last_char_ == '\n'; }
    // The next character of the current line (the new-line at its end, however it ends).
    int TakeChar() {
        last_char_ = CharAt(line_.data(), scan_pos_);
        return last_char_;
    }
    // A character further on in the current line without consuming it; -1 past the end.
    int PeekChar(size_t ahead = 0) const {
        size_t at = scan_pos_ + ahead;
        if (at >= kLineBufferSize || line_[at] == 0) return -1;
        return static_cast<unsigned char>(line_[at]);
    }
    // Moves the scan over the run of characters whose entry in the class table
    // has a bit of the mask (NUL has no class, so it ends every run).
    void SkipClass(uint8_t mask) { scan_pos_ = ClassRunEnd(line_.data(), scan_pos_, mask); }
    // Moves the scan over a run of blanks (BlankRunEnd).
    void SkipBlankRun() { scan_pos_ = BlankRunEnd(line_.data(), scan_pos_); }

    // ---- the lexer's scan by position in the line's characters: it reads
    // them in place and sets the scan once a token is read (SetScan). The
    // buffer's last byte is always NUL (no writer reaches it with anything
    // else), so a run that stops at the NUL stays in the buffer.
    char* ScanLine() { return line_.data(); }
    // The scan position and the character taken last (-2: none; '\n': the line has ended).
    void SetScan(size_t pos, int last_char) {
        scan_pos_ = pos;
        last_char_ = last_char;
    }
    // The character at a position, as TakeChar takes it: the NUL is read as
    // the new-line and is never passed.
    static int CharAt(const char* line, size_t& pos) {
        int c = static_cast<unsigned char>(line[pos]);
        if (c == 0) return '\n';  // a line always ends with its newline; never run past it
        ++pos;
        return c;
    }
    // The end of the run of characters from a position whose entry in the
    // class table has a bit of the mask.
    static size_t ClassRunEnd(const char* line, size_t pos, uint8_t mask) {
        while ((kCharClass[static_cast<unsigned char>(line[pos])] & mask) != 0) ++pos;
        return pos;
    }
    // The end of a run of blanks from a position: the spaces eight at a time
    // (the leading spaces of each word of eight counted at once), then as ClassRunEnd(kBlank).
    static size_t BlankRunEnd(const char* line, size_t pos) {
        if constexpr (std::endian::native == std::endian::little) {
            constexpr uint64_t kSpaces = 0x2020202020202020u;
            while (pos + 8 <= kLineBufferSize) {
                uint64_t w;
                std::memcpy(&w, line + pos, 8);
                uint64_t other = w ^ kSpaces;  // nonzero bytes: not a space
                if (other != 0) {
                    pos += static_cast<size_t>(std::countr_zero(other)) / 8;
                    break;
                }
                pos += 8;
            }
        }
        return ClassRunEnd(line, pos, kBlank);
    }
    // Moves the scan over the run of characters that pass the test; a NUL or the
    // end of the buffer ends every run.
    template <class Test> void SkipRun(Test test) {
        while (scan_pos_ < line_.size() && line_[scan_pos_] != 0 && test(static_cast<unsigned char>(line_[scan_pos_])))
            ++scan_pos_;
    }
    void UngetChar(int c);
    // The character after a run the lexer scanned (ending at a position) is
    // looked at and left in place, as TakeChar and UngetChar would: a line
    // without a new-line of its own takes the new-line TakeChar gives in place
    // of its last character. The run's first character was the one taken
    // last. The scan position after it.
    size_t EndRun(size_t pos, int first) {
        if (line_[pos] != 0) {
            SetScan(pos, -2);
        } else {
            SetScan(pos, first);
            UngetChar('\n');
        }
        return scan_pos_;
    }
    void SkipLine();
    void ResetLine();
    // The text of the line from a position to the scan position.
    std::string_view TextFrom(size_t start) const { return {line_.data() + start, scan_pos_ - start}; }
    // A line of an expansion takes the place of the next file line.
    void StartExpansionLine() {
        macro_line = true;
        scan_pos_ = 0;
    }

    // ---- the line scanner of the operand fields that the lexer does not read
    // (macro parameters and arguments, LOCAL names, IF NUL): these move the scan
    // position only, and never read past the line's text.
    // The number of blanks from a position ahead of the scan on.
    size_t BlanksAhead(size_t ahead = 0) const {
        while (IsBlank(PeekChar(ahead))) ++ahead;
        return ahead;
    }
    void SkipBlanks() { scan_pos_ += BlanksAhead(); }
    // Whether only blanks or a comment are left on the line.
    bool RestIsBlankOrComment() const {
        int c = PeekChar(BlanksAhead());
        return c < 0 || c == '\n' || c == ';';
    }
    // The word that starts at a position ahead of the scan: a name, or with
    // to_blank every character up to a blank or the new-line.
    std::string_view WordAhead(size_t ahead, bool to_blank) const {
        size_t end = ahead;
        for (int c = PeekChar(end); c >= 0 && (to_blank ? !IsBlank(c) && c != '\n' : IsNameChar(c)); c = PeekChar(++end)) {
        }
        return {line_.data() + scan_pos_ + ahead, end - ahead};
    }
    // Takes the next character unless the line ends there (its new-line) or it is the stop; -1 then.
    int TakeUnless(char stop) {
        int c = PeekChar();
        if (c < 0 || c == '\n' || c == static_cast<unsigned char>(stop)) return -1;
        ++scan_pos_;
        return c;
    }
    // Takes the next character when it is c.
    bool TakeIf(char c) {
        if (PeekChar() != static_cast<unsigned char>(c)) return false;
        ++scan_pos_;
        return true;
    }

    // ---- reading lines
    // Opens the main file (fatal when it cannot be opened).
    void OpenMain(const std::string& name);
    // The line just finished: while the first pass keeps the source, a
    // change its scan made to the line reaches the stored copy.
    void KeepLine();
    // Reads the next line from the current file or the store: 0, or -1 at the end of the file.
    int ReadFileLine();
    // Starts the second pass: from the store, or from the main file read again.
    void StartSecondPass(const std::string& main_name);
    bool Replaying() const { return replaying_; }

    // ---- INCLUDE files
    // Starts reading an INCLUDE file, opened by the caller (none while the
    // store is replayed); the rest of the current line is still scanned. The
    // includer's conditions are kept with its frame.
    void PushInclude(const std::string& name, const host::FileIdentity& identity, std::unique_ptr<host::File> file,
                     IfStack&& conditions);
    // When the file is open in the INCLUDE stack already (the main file or an
    // INCLUDE file not yet ended), the loop's names from that file to the
    // current one and the new name again ("a.asm -> b.lib -> a.asm"); else empty.
    std::string LoopTo(const host::FileIdentity& identity, std::string_view name) const;
    // The identity of the file being read.
    const host::FileIdentity& Identity() const { return identity_; }
    // Ends the current INCLUDE file: false at the end of the main file; else
    // the includer is current again and its conditions are handed back.
    bool PopInclude(IfStack& conditions);
    bool IncludeOpen() const { return !include_frames_.empty(); }
    // Whether the line being listed was read from an INCLUDE file.
    bool LineFromInclude() const;

    // ---- the store under memory pressure
    // Whether a source file is open (the store can be given up and the file read again).
    bool HasStream() const { return stream_ != nullptr; }
    // Gives up the stored copy of the source while it is still being built; -1 when it cannot.
    int ReleaseStore();

private:
    // A source file's text read whole into one block, with the character
    // rules applied in place (high bits cleared, NUL and CR dropped, the text
    // ended at 0x1A) and each line cut to 130 characters and closed by its
    // new-line; a line that lost characters that mattered starts with
    // kCutMark. While the first pass keeps the source, the blocks are the
    // stored copy: the second pass reads them again and gives each back after
    // its last line.
    struct FileBlock {
        std::vector<char> text;
        size_t size = 0;                         // the lines' bytes
        uint64_t cost = 0;                       // what the block is charged
        bool in_store = false;                   // part of the stored copy
        size_t last_piece = static_cast<size_t>(-1);  // the store's last piece in this block
    };
    // The stored copy in the order the first pass read it: runs of
    // consecutive lines of one block, and the end of each INCLUDE file.
    struct Piece {
        size_t block;  // kEndOfInclude: an INCLUDE file's end
        size_t begin, end;
    };
    static constexpr size_t kEndOfInclude = static_cast<size_t>(-1);
    // A source file being read: whole from its block, or, when the block
    // could not be charged, through a read buffer as it comes.
    struct SourceStream {
        std::unique_ptr<host::File> file;
        bool loaded = false;    // read into its block (or found to go through the buffer)
        bool buffered = false;  // read through the buffer
        size_t block = 0;       // the block's place in blocks_
        std::vector<uint8_t> buffer;
        size_t pos = 0, len = 0;  // the buffer's read place and fill; in a block, the next line's start
        bool ended = false;       // buffered: physical end or 0x1A met
    };
    // The including file's state, saved while an INCLUDE file is read.
    struct IncludeFrame {
        std::string file_name;
        host::FileIdentity identity;
        std::unique_ptr<SourceStream> stream;
        uint32_t line_number = 0;
        IfStack conditions;
    };
    // Where the current line came from in a block (so that a change the scan
    // made to it in the first pass reaches the stored copy).
    struct LinePlace {
        bool valid = false;
        size_t block = 0, from = 0, size = 0;
    };
    static uint64_t FrameCost(size_t name_length) { return sizeof(IncludeFrame) + name_length + 1; }

    void LoadBlock(SourceStream& s);
    size_t NewBlock();
    void FreeBlock(size_t block);
    size_t TakeBlockLine(size_t block, size_t pos, size_t& n);
    bool ReadBlockLine(SourceStream& s, size_t& n);
    void AddPiece(size_t block, size_t begin, size_t end);
    void EnterPiece(size_t piece);
    bool ReadStreamLine(SourceStream& s, size_t& n);
    void CloseStream(std::unique_ptr<SourceStream>& stream);
    std::unique_ptr<SourceStream> OpenStream(const std::string& name);

    HeapCharger& heap_;
    FileAccess& files_;
    LineBuffer line_{};
    size_t scan_pos_ = 0;
    int last_char_ = '\n';  // -2: none
    std::string file_name_;
    host::FileIdentity identity_;  // of the file being read (kept while the store is replayed)
    uint32_t line_number_ = 0;
    std::unique_ptr<SourceStream> stream_;
    std::vector<IncludeFrame> include_frames_;
    std::vector<FileBlock> blocks_;  // in the order the files were read
    std::vector<size_t> free_blocks_;  // places in blocks_ given back, to be used again
    std::vector<Piece> pieces_;
    size_t replay_piece_ = 0, replay_pos_ = 0;  // the second pass's place in the stored copy
    LinePlace read_from_;
    bool line_changed_ = false;  // the scan wrote into the line (UngetChar, BlankOut)
    bool storing_ = true, replaying_ = false;
};

}  // namespace tvx
