// Source input: lines from the files (with INCLUDE frames) or from the copy
// the first pass kept in memory, a line at a time, handed out by character.
#include <algorithm>
#include <cstring>

#include "asm/assembler.h"

namespace tvx {
namespace {

constexpr uint8_t kStoreEnd = 0xFF;

// Budget charged for an INCLUDE frame holding a file name.
uint64_t frame_cost(size_t name_length) { return sizeof(IncludeFrame) + name_length + 1; }

}  // namespace

// Takes a block from the heap budget; a refused must-succeed request first
// gives up the stored source, and is fatal when nothing could be given up.
bool Assembler::AllocZeroed(uint64_t size, bool must_succeed) {
    for (;;) {
        if (budget_.Take(size)) return true;
        if (!stream_ && must_succeed) FatalError(kErrOutOfMemory);
        if (ReleaseStore() != 0 && must_succeed) FatalError(kErrOutOfMemory);
        if (!must_succeed) return false;
    }
}

// Gives up the stored copy of the source while it is still being built.
int Assembler::ReleaseStore() {
    if (replaying_ || !storing_) return -1;
    storing_ = false;
    for (auto& block : store_)
        if (block) budget_.Give(sizeof(StoreBlock));
    store_.clear();
    store_block_ = store_index_ = 0;
    return 0;
}

// Appends bytes to the store, taking a new block whenever one fills up.
void Assembler::StoreText(const uint8_t* text, size_t size) {
    while (size > 0) {
        if (!storing_ || store_.empty()) return;
        size_t part = std::min(size, kStoreBlockSize - store_index_);
        std::memcpy(store_[store_block_]->text.data() + store_index_, text, part);
        store_index_ += part;
        text += part;
        size -= part;
        if (store_index_ < kStoreBlockSize) return;
        if (!AllocZeroed(sizeof(StoreBlock), false)) return;  // the store is gone
        store_.push_back(std::make_unique<StoreBlock>());
        ++store_block_;
        store_index_ = 0;
    }
}

// Appends one byte to the store.
void Assembler::StoreChar(uint8_t c) { StoreText(&c, 1); }

// Reads one line of a source file into the line buffer after its first n
// characters, the newline left out; false when the file ends before any
// character. Each byte has its high bit cleared, NUL and CR are dropped, and
// 0x1A or the physical end ends the file.
bool Assembler::ReadStreamLine(SourceStream& s, size_t& n) {
    bool any = false;
    for (;;) {
        if (s.ended || !s.file) return any;
        if (s.pos == s.len) {
            if (s.buffer.empty()) {
                AllocZeroed(kReadBufferSize, true);  // one read buffer per open source level
                s.buffer.resize(kReadBufferSize);
            }
            s.len = s.file->Read(s.buffer.data(), s.buffer.size());
            s.pos = 0;
            if (s.len == 0) {
                s.ended = true;
                return any;
            }
        }
        const uint8_t* bytes = s.buffer.data();
        size_t pos = s.pos;
        while (pos < s.len) {
            uint8_t b = bytes[pos++] & 0x7F;
            if (b == 0 || b == '\r') continue;
            if (b == 0x1A) {
                s.pos = pos;
                s.ended = true;
                return any;
            }
            any = true;
            if (b == '\n') {
                s.pos = pos;
                return true;
            }
            if (n < kLineTextMax) line_[n++] = static_cast<char>(b);
        }
        s.pos = pos;
    }
}

// Reads the next line into the line buffer: 0, or -1 at the end of the current file.
int Assembler::ReadLine() {
    if (store_.empty()) {
        if (storing_ && AllocZeroed(sizeof(StoreBlock), false)) {
            store_.push_back(std::make_unique<StoreBlock>());
            store_block_ = store_index_ = 0;
        }
    } else if (storing_ && !macro_line_) {
        StoreText(reinterpret_cast<const uint8_t*>(line_.data()), strnlen(line_.data(), kLineBufferSize));
    }

    if (NextExpansionLine()) {  // a macro expansion supplies the line
        macro_line_ = true;
        scan_pos_ = 0;
        return 0;
    }
    macro_line_ = false;

    size_t n = 0;
    if (replaying_) {
        auto byte_at = [&]() -> int {
            if (store_block_ >= store_.size() || !store_[store_block_]) return kStoreEnd;
            return store_[store_block_]->text[store_index_];
        };
        auto step = [&]() {
            if (++store_index_ == kStoreBlockSize) {
                if (store_block_ < store_.size() && store_[store_block_]) {
                    store_[store_block_].reset();
                    budget_.Give(sizeof(StoreBlock));
                }
                ++store_block_;
                store_index_ = 0;
            }
        };
        if (byte_at() == kStoreEnd) {
            if (IncludeOpen()) step();
            return -1;
        }
        // The line block by block, up to its newline (taken) or an end mark
        // (left in place; never inside a stored line, kept safe).
        for (;;) {
            if (store_block_ >= store_.size() || !store_[store_block_]) break;
            const uint8_t* text = store_[store_block_]->text.data();
            size_t end = store_index_;
            while (end < kStoreBlockSize && text[end] != '\n' && text[end] != kStoreEnd) ++end;
            size_t part = std::min(end - store_index_, kLineTextMax - n);
            std::memcpy(line_.data() + n, text + store_index_, part);
            n += part;
            if (end < kStoreBlockSize) {
                bool newline = text[end] == '\n';
                store_index_ = end;
                if (newline) step();
                break;
            }
            store_index_ = kStoreBlockSize - 1;
            step();  // past the block's last byte: the block is given back
        }
        line_[n++] = '\n';
    } else {
        if (!stream_ || !ReadStreamLine(*stream_, n)) {
            if (storing_) {
                if (IncludeOpen()) {
                    StoreChar(kStoreEnd);
                } else {
                    if (!store_.empty()) store_[store_block_]->text[store_index_] = kStoreEnd;
                    storing_ = false;
                    replaying_ = true;
                    store_block_ = store_index_ = 0;
                }
                line_[0] = 0;
            }
            return -1;
        }
        line_[n++] = '\n';
    }
    line_[n] = 0;
    scan_pos_ = 0;
    ++line_number_;
    return 0;
}

// The next character of the current line, reading a new line after a newline; -1 at the end of the file.
int Assembler::NextChar() {
    if (last_char_ == '\n' && ReadLine() < 0) return -1;
    int c = scan_pos_ < kLineBufferSize ? static_cast<unsigned char>(line_[scan_pos_]) : 0;
    if (c == 0) {
        c = '\n';  // a line always ends with its newline; never run past it
    } else {
        ++scan_pos_;
    }
    last_char_ = c;
    return c;
}

// A character further on in the current line without consuming it; -1 past the end.
int Assembler::PeekChar(size_t ahead) const {
    size_t at = scan_pos_ + ahead;
    if (at >= kLineBufferSize || line_[at] == 0) return -1;
    return static_cast<unsigned char>(line_[at]);
}

// Puts a character back in front of the scan position.
void Assembler::UngetChar(int c) {
    if (scan_pos_ == 0) return;
    --scan_pos_;
    line_[scan_pos_] = static_cast<char>(c);
    last_char_ = -2;
}

// Moves the scan to the newline of the current line.
void Assembler::SkipLine() {
    while (scan_pos_ + 1 < kLineBufferSize && line_[scan_pos_] != '\n' && line_[scan_pos_] != 0) ++scan_pos_;
    last_char_ = -2;
}

// Starts the scan of the current line again from its first character.
void Assembler::ResetLine() {
    scan_pos_ = 0;
    last_char_ = -2;
}

// Closes a source stream and gives its read buffer back to the budget.
void Assembler::CloseStream(std::unique_ptr<SourceStream>& stream) {
    if (!stream) return;
    if (stream->file) stream->file->Close();
    if (!stream->buffer.empty()) budget_.Give(stream->buffer.size());
    stream.reset();
}

// Starts reading an INCLUDE file; the rest of the current line is still scanned.
// A name not found as it stands is looked up in the folders of the search
// (include_search.cpp) and from then on goes by the name it was found under.
void Assembler::PushInclude(const std::string& typed) {
    std::string name = typed;
    std::unique_ptr<SourceStream> opened;
    if (!replaying_) {
        opened = std::make_unique<SourceStream>();
        opened->file = OpenIncludeFile(name);
        if (!opened->file) opened->file = OpenFile(name, false, true);  // "Cannot open", fatal
        if (opts_.w) Progress(Concat({"Reading ", name, "\n"}));
        NoteIncludeRead(name);
    } else {
        name = IncludeFoundAs(name);
    }
    AllocZeroed(frame_cost(source_name_.size()), true);
    IncludeFrame frame;
    frame.file_name = source_name_;
    frame.line_number = line_number_;
    frame.conditions = std::move(if_stack_);
    if (opened) {
        frame.stream = std::move(stream_);
        stream_ = std::move(opened);
    }
    include_frames_.push_back(std::move(frame));
    source_name_ = name;
    line_number_ = 0;
    if_stack_.clear();
}

// The current file has ended: true when it was the main file, otherwise the
// including file becomes current again.
bool Assembler::EndOfFile() {
    assembling_ = assembling_next_ = true;
    ClearConditions();
    CloseOpenDefinition();
    if (include_frames_.empty()) return true;
    IncludeFrame& frame = include_frames_.back();
    if (!replaying_) {
        CloseStream(stream_);
        stream_ = std::move(frame.stream);
    }
    budget_.Give(frame_cost(frame.file_name.size()));
    source_name_ = std::move(frame.file_name);
    line_number_ = frame.line_number;
    if_stack_ = std::move(frame.conditions);
    include_frames_.pop_back();
    return false;
}

}  // namespace tvx
