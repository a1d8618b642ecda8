// The source of a run: the main file and its INCLUDE files, the copy of the
// source the first pass keeps in memory for the second, and the current line
// with its scan position.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "asm/heap_charge.h"
#include "asm/file_access.h"
#include "host/files.h"

namespace tvx {

// 131 characters of an expanded line, its new-line and the NUL (file lines keep 130).
inline constexpr size_t kLineBufferSize = 133;
inline constexpr size_t kLineTextMax = 130;
inline constexpr size_t kStoreBlockSize = 132;
inline constexpr size_t kReadBufferSize = 1 << 14;  // per open source file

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
    LineBuffer line{};
    size_t scan_pos = 0;
    bool macro_line = false;  // the line came from a macro expansion
    // The line read last lost characters beyond the 130th that mattered:
    // something else than a comment, or blanks outside a string.
    bool line_cut = false;

    // The file the line was read from, and its line number there.
    const std::string& FileName() const { return file_name_; }
    uint32_t LineNumber() const { return line_number_; }

    // Whether a new line is to be read before the next character.
    bool AtLineEnd() const { return last_char_ == '\n'; }
    // The next character of the current line (the new-line at its end, however it ends).
    int TakeChar() {
        int c = scan_pos < kLineBufferSize ? static_cast<unsigned char>(line[scan_pos]) : 0;
        if (c == 0) {
            c = '\n';  // a line always ends with its newline; never run past it
        } else {
            ++scan_pos;
        }
        last_char_ = c;
        return c;
    }
    // A character further on in the current line without consuming it; -1 past the end.
    int PeekChar(size_t ahead = 0) const {
        size_t at = scan_pos + ahead;
        if (at >= kLineBufferSize || line[at] == 0) return -1;
        return static_cast<unsigned char>(line[at]);
    }
    // Moves the scan over the run of characters that pass the test; a NUL or the
    // end of the buffer ends every run.
    // The same for a run of characters whose entry in a class table has a bit
    // of the mask (a table that gives NUL no class).
    void SkipClass(const std::array<uint8_t, 256>& classes, uint8_t mask) {
        while (scan_pos < kLineBufferSize && (classes[static_cast<unsigned char>(line[scan_pos])] & mask) != 0) ++scan_pos;
    }
    template <class Test> void SkipRun(Test test) {
        while (scan_pos < line.size() && line[scan_pos] != 0 && test(static_cast<unsigned char>(line[scan_pos])))
            ++scan_pos;
    }
    void UngetChar(int c);
    void SkipLine();
    void ResetLine();
    // The text of the line from a position to the scan position.
    std::string_view TextFrom(size_t start) const { return {line.data() + start, scan_pos - start}; }
    // A line of an expansion takes the place of the next file line.
    void StartExpansionLine() {
        macro_line = true;
        scan_pos = 0;
    }

    // ---- reading lines
    // Opens the main file (fatal when it cannot be opened).
    void OpenMain(const std::string& name);
    // Keeps the line just finished in the store, while the first pass stores the source.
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
    void PushInclude(const std::string& name, std::unique_ptr<host::File> file, IfStack&& conditions);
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
    // A source file being read, with its read buffer.
    struct SourceStream {
        std::unique_ptr<host::File> file;
        std::vector<uint8_t> buffer;
        size_t pos = 0, len = 0;
        bool ended = false;  // physical end or 0x1A met
    };
    // The including file's state, saved while an INCLUDE file is read.
    struct IncludeFrame {
        std::string file_name;
        std::unique_ptr<SourceStream> stream;
        uint32_t line_number = 0;
        IfStack conditions;
    };
    struct StoreBlock {
        std::array<uint8_t, kStoreBlockSize> text{};
    };
    static uint64_t FrameCost(size_t name_length) { return sizeof(IncludeFrame) + name_length + 1; }

    void StoreText(const uint8_t* text, size_t size);
    uint64_t StoreOffset() const { return store_block_ * kStoreBlockSize + store_index_; }
    bool ReplayingCutLine();
    void StoreChar(uint8_t c) { StoreText(&c, 1); }
    bool ReadStreamLine(SourceStream& s, size_t& n);
    void CloseStream(std::unique_ptr<SourceStream>& stream);
    std::unique_ptr<SourceStream> OpenStream(const std::string& name);

    HeapCharger& heap_;
    FileAccess& files_;
    int last_char_ = '\n';  // -2: none
    std::string file_name_;
    uint32_t line_number_ = 0;
    std::unique_ptr<SourceStream> stream_;
    std::vector<IncludeFrame> include_frames_;
    std::vector<std::unique_ptr<StoreBlock>> store_;
    size_t store_block_ = 0, store_index_ = 0;
    bool storing_ = true, replaying_ = false;
    std::vector<uint64_t> cut_line_offsets_;  // store offsets of the lines that lost characters, in store order
    size_t next_cut_line_ = 0;                // the next of them that the replay may meet
};

}  // namespace tvx
