// Source input: lines from the files (with INCLUDE frames) or from the copy
// the first pass kept in memory, one character at a time.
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
        if (budget_.take(size)) return true;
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
        if (block) budget_.give(sizeof(StoreBlock));
    store_.clear();
    store_block_ = store_index_ = 0;
    return 0;
}

// Appends one byte to the store, taking a new block when one fills up.
void Assembler::StoreChar(uint8_t c) {
    if (!storing_ || store_.empty()) return;
    store_[store_block_]->text[store_index_++] = c;
    if (store_index_ < kStoreBlockSize) return;
    if (!AllocZeroed(sizeof(StoreBlock), false)) return;  // the store is gone
    store_.push_back(std::make_unique<StoreBlock>());
    ++store_block_;
    store_index_ = 0;
}

// One character of a source file: high bit cleared, NUL and CR dropped,
// 0x1A or the physical end ending the file (-1).
int Assembler::ReadStreamChar(SourceStream& s) {
    for (;;) {
        if (s.ended || !s.file) return -1;
        if (s.pos == s.len) {
            if (s.buffer.empty()) {
                AllocZeroed(kReadBufferSize, true);  // one read buffer per open source level
                s.buffer.resize(kReadBufferSize);
            }
            s.len = s.file->read(s.buffer.data(), s.buffer.size());
            s.pos = 0;
            if (s.len == 0) {
                s.ended = true;
                return -1;
            }
        }
        uint8_t b = s.buffer[s.pos++] & 0x7F;
        if (b == 0 || b == '\r') continue;
        if (b == 0x1A) {
            s.ended = true;
            return -1;
        }
        return b;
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
        for (size_t i = 0; i < kLineBufferSize && line_[i]; ++i) StoreChar(static_cast<uint8_t>(line_[i]));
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
                    budget_.give(sizeof(StoreBlock));
                }
                ++store_block_;
                store_index_ = 0;
            }
        };
        if (byte_at() == kStoreEnd) {
            if (IncludeOpen()) step();
            return -1;
        }
        for (;;) {
            int c = byte_at();
            if (c == kStoreEnd) c = '\n';  // never inside a stored line; kept safe
            else step();
            if (c == '\n') break;
            if (n < kLineTextMax) line_[n++] = static_cast<char>(c);
        }
        line_[n++] = '\n';
    } else {
        bool any = false;
        for (;;) {
            int c = stream_ ? ReadStreamChar(*stream_) : -1;
            if (c < 0) {
                if (any) break;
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
            any = true;
            if (c == '\n') break;
            if (n < kLineTextMax) line_[n++] = static_cast<char>(c);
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
    if (stream->file) stream->file->close();
    if (!stream->buffer.empty()) budget_.give(stream->buffer.size());
    stream.reset();
}

// Starts reading an INCLUDE file; the rest of the current line is still scanned.
void Assembler::PushInclude(const std::string& name) {
    std::unique_ptr<SourceStream> opened;
    if (!replaying_) {
        opened = std::make_unique<SourceStream>();
        opened->file = OpenFile(name, false, true);
        if (opts_.w) console_.out(Concat({"Reading ", name, "\n"}));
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
    budget_.give(frame_cost(frame.file_name.size()));
    source_name_ = std::move(frame.file_name);
    line_number_ = frame.line_number;
    if_stack_ = std::move(frame.conditions);
    include_frames_.pop_back();
    return false;
}

}  // namespace tvx
