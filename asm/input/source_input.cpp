// Source input: lines from the files (with INCLUDE frames) or from the copy
// the first pass kept in memory, a line at a time, handed out by character.
#include <algorithm>
#include <cstring>

#include "asm/input/source_input.h"
#include "host/heap_budget.h"

#include "asm/text_format.h"

namespace tvx {
namespace {

constexpr uint8_t kStoreEnd = 0xFF;

// What one block of the stored source takes: its heap block and its place in
// the list of blocks, with room for the list's growth.
constexpr uint64_t kStoreBlockCost =
    host::HeapBlockCost(sizeof(std::array<uint8_t, kStoreBlockSize>)) + 3 * sizeof(void*);

// Follows a line past its 130th character to tell whether the characters
// dropped there mattered: they do unless each lies in a comment or is a blank
// outside a string. A ";" outside quotes starts the comment; a quote opens a
// string that the same quote closes.
struct CutScan {
    bool comment = false;
    char quote = 0;
    bool significant = false;

    void Step(char c, bool dropped) {
        if (comment) return;
        if (quote) {
            significant |= dropped;
            if (c == quote) quote = 0;
            return;
        }
        if (c == ';') {
            comment = true;
            return;
        }
        if (c == '\'' || c == '"') quote = c;
        significant |= dropped && c != ' ' && c != '\t';
    }
};

// Whether any byte of a word of eight is zero (exact as a yes or no).
constexpr uint64_t HasZeroByte(uint64_t w) { return (w - 0x0101010101010101u) & ~w & 0x8080808080808080u; }

// Whether bytes go into a line as they are: none with the high bit, none of
// NUL, CR and 0x1A (checked all at once, eight bytes a step, without a branch per byte).
bool PlainText(const uint8_t* bytes, size_t size) {
    uint64_t odd = 0;
    size_t i = 0;
    auto test = [&odd](const uint8_t* at) {
        uint64_t w;
        std::memcpy(&w, at, 8);
        odd |= (w & 0x8080808080808080u) | HasZeroByte(w) | HasZeroByte(w ^ 0x0D0D0D0D0D0D0D0Du) |
               HasZeroByte(w ^ 0x1A1A1A1A1A1A1A1Au);
    };
    for (; i + 8 <= size; i += 8) test(bytes + i);
    if (i < size && size >= 8) {  // the last bytes: the last eight, overlapping the ones tested
        test(bytes + size - 8);
        i = size;
    }
    for (; i < size; ++i) {
        uint8_t b = bytes[i];
        odd |= (b & 0x80u) | (b == 0) | (b == '\r') | (b == 0x1A);
    }
    return odd == 0;
}

}  // namespace

// Gives up the stored copy of the source while it is still being built.
int SourceInput::ReleaseStore() {
    if (replaying_ || !storing_) return -1;
    storing_ = false;
    heap_.GiveBack(cut_line_offsets_.size() * sizeof(uint64_t));
    cut_line_offsets_.clear();
    for (auto& block : store_)
        if (block) heap_.GiveBack(kStoreBlockCost);
    store_.clear();
    store_block_ = store_index_ = 0;
    return 0;
}

// Appends bytes to the store, taking a new block whenever one fills up.
void SourceInput::StoreText(const uint8_t* text, size_t size) {
    while (size > 0) {
        if (!storing_ || store_.empty()) return;
        size_t part = std::min(size, kStoreBlockSize - store_index_);
        std::memcpy(store_[store_block_]->text.data() + store_index_, text, part);
        store_index_ += part;
        text += part;
        size -= part;
        if (store_index_ < kStoreBlockSize) return;
        if (!heap_.ChargeHeap(kStoreBlockCost, false)) return;  // the store is gone
        store_.push_back(std::make_unique<StoreBlock>());
        ++store_block_;
        store_index_ = 0;
    }
}

// Reads one line of a source file into the line buffer after its first n
// characters, the newline left out; false when the file ends before any
// character. Each byte has its high bit cleared, NUL and CR are dropped, and
// 0x1A or the physical end ends the file.
bool SourceInput::ReadStreamLine(SourceStream& s, size_t& n) {
    bool any = false;
    CutScan cut;
    bool cutting = false;
    for (;;) {
        if (s.ended || !s.file) return any;
        if (s.pos == s.len) {
            if (s.buffer.empty()) {
                heap_.ChargeHeap(kReadBufferSize, true);  // one read buffer per open source level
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
        // The common line: its new-line in the buffer, no byte before it to
        // drop, clear or stop at, and short enough to keep whole.
        if (!cutting) {
            const void* found = std::memchr(bytes + pos, '\n', s.len - pos);
            if (found) {
                size_t size = static_cast<size_t>(static_cast<const uint8_t*>(found) - (bytes + pos));
                if (n + size <= kLineTextMax && PlainText(bytes + pos, size)) {
                    std::memcpy(line_.data() + n, bytes + pos, size);
                    n += size;
                    s.pos = pos + size + 1;
                    return true;
                }
            }
        }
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
            if (n < kLineTextMax) {
                line_[n++] = static_cast<char>(b);
                continue;
            }
            if (!cutting) {  // the first dropped character: where does the kept text end?
                cutting = true;
                for (size_t i = 0; i < n; ++i) cut.Step(line_[i], false);
            }
            cut.Step(static_cast<char>(b), true);
            line_cut |= cut.significant;
        }
        s.pos = pos;
    }
}

// Keeps the line just finished in the store; the first line makes the first block.
void SourceInput::KeepLine() {
    if (store_.empty()) {
        if (storing_ && heap_.ChargeHeap(kStoreBlockCost, false)) {
            store_.push_back(std::make_unique<StoreBlock>());
            store_block_ = store_index_ = 0;
        }
    } else if (storing_ && !macro_line) {
        // The offset of a line that lost characters is kept for the second
        // pass, which reads the store and cannot see the loss itself.
        if (line_cut && heap_.ChargeHeap(sizeof(uint64_t), false)) cut_line_offsets_.push_back(StoreOffset());
        StoreText(reinterpret_cast<const uint8_t*>(line_.data()), strnlen(line_.data(), kLineBufferSize));
    }
    line_cut = false;
}

// Whether the stored line that starts at the replay position is one that lost characters.
bool SourceInput::ReplayingCutLine() {
    uint64_t offset = StoreOffset();
    while (next_cut_line_ < cut_line_offsets_.size() && cut_line_offsets_[next_cut_line_] < offset) ++next_cut_line_;
    return next_cut_line_ < cut_line_offsets_.size() && cut_line_offsets_[next_cut_line_] == offset;
}

// Reads the next line into the line buffer: 0, or -1 at the end of the current file.
int SourceInput::ReadFileLine() {
    macro_line = false;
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
                    heap_.GiveBack(kStoreBlockCost);
                }
                ++store_block_;
                store_index_ = 0;
            }
        };
        if (byte_at() == kStoreEnd) {
            if (IncludeOpen()) step();
            return -1;
        }
        line_cut = ReplayingCutLine();
        // The line block by block, up to its newline (taken) or an end mark
        // (left in place; never inside a stored line, kept safe).
        for (;;) {
            if (store_block_ >= store_.size() || !store_[store_block_]) break;
            const uint8_t* text = store_[store_block_]->text.data();
            const uint8_t* from = text + store_index_;
            size_t rest = kStoreBlockSize - store_index_;
            const void* newline = std::memchr(from, '\n', rest);
            size_t end = newline ? static_cast<size_t>(static_cast<const uint8_t*>(newline) - text) : kStoreBlockSize;
            if (const void* mark = std::memchr(from, kStoreEnd, end - store_index_))
                end = static_cast<size_t>(static_cast<const uint8_t*>(mark) - text);
            size_t part = std::min(end - store_index_, kLineTextMax - n);
            std::memcpy(line_.data() + n, text + store_index_, part);
            n += part;
            if (end < kStoreBlockSize) {
                const bool line_ends = text[end] == '\n';
                store_index_ = end;
                if (line_ends) step();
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

// Puts a character back in front of the scan position.
void SourceInput::UngetChar(int c) {
    if (scan_pos_ == 0) return;
    --scan_pos_;
    line_[scan_pos_] = static_cast<char>(c);
    last_char_ = -2;
}

// Moves the scan to the newline of the current line.
void SourceInput::SkipLine() {
    while (scan_pos_ + 1 < kLineBufferSize && line_[scan_pos_] != '\n' && line_[scan_pos_] != 0) ++scan_pos_;
    last_char_ = -2;
}

// Starts the scan of the current line again from its first character.
void SourceInput::ResetLine() {
    scan_pos_ = 0;
    last_char_ = -2;
}

// Closes a source stream and gives its read buffer back to the budget.
void SourceInput::CloseStream(std::unique_ptr<SourceStream>& stream) {
    if (!stream) return;
    if (stream->file) stream->file->Close();
    if (!stream->buffer.empty()) heap_.GiveBack(stream->buffer.size());
    stream.reset();
}

// Opens a source file with its stream (fatal when it cannot be opened).
std::unique_ptr<SourceInput::SourceStream> SourceInput::OpenStream(const std::string& name) {
    auto stream = std::make_unique<SourceStream>();
    stream->file = files_.OpenFile(name, false, true);
    return stream;
}

// The open files are closed newest first: the C library finds a file it
// closes by a walk from the newest one, so a deep INCLUDE nesting that ends
// early (a fatal error) would otherwise take time quadratic in its depth.
SourceInput::~SourceInput() {
    stream_.reset();
    while (!include_frames_.empty()) include_frames_.pop_back();
}

void SourceInput::OpenMain(const std::string& name) {
    file_name_ = name;
    stream_ = OpenStream(name);
    if (stream_->file) identity_ = stream_->file->identity();
}

void SourceInput::StartSecondPass(const std::string& main_name) {
    line_number_ = 0;
    if (!replaying_) {
        CloseStream(stream_);
        stream_ = OpenStream(main_name);
    }
}

void SourceInput::PushInclude(const std::string& name, const host::FileIdentity& identity,
                              std::unique_ptr<host::File> file, IfStack&& conditions) {
    std::unique_ptr<SourceStream> opened;
    if (file) {
        opened = std::make_unique<SourceStream>();
        opened->file = std::move(file);
    }
    heap_.ChargeHeap(FrameCost(file_name_.size()), true);
    IncludeFrame frame;
    frame.file_name = file_name_;
    frame.identity = identity_;
    frame.line_number = line_number_;
    frame.conditions = std::move(conditions);
    if (opened) {
        frame.stream = std::move(stream_);
        stream_ = std::move(opened);
    }
    include_frames_.push_back(std::move(frame));
    file_name_ = name;
    identity_ = identity;
    line_number_ = 0;
}

std::string SourceInput::LoopTo(const host::FileIdentity& identity, std::string_view name) const {
    size_t first = 0;
    while (first < include_frames_.size() && !(include_frames_[first].identity == identity)) ++first;
    if (first == include_frames_.size() && !(identity_ == identity)) return {};
    std::string loop;
    for (size_t i = first; i < include_frames_.size(); ++i) loop.append(include_frames_[i].file_name + " -> ");
    loop.append(file_name_ + " -> ");
    loop.append(name);
    return loop;
}

bool SourceInput::PopInclude(IfStack& conditions) {
    if (include_frames_.empty()) return false;
    IncludeFrame& frame = include_frames_.back();
    if (!replaying_) {
        CloseStream(stream_);
        stream_ = std::move(frame.stream);
    }
    heap_.GiveBack(FrameCost(frame.file_name.size()));
    file_name_ = std::move(frame.file_name);
    identity_ = frame.identity;
    line_number_ = frame.line_number;
    conditions = std::move(frame.conditions);
    include_frames_.pop_back();
    return true;
}

// An INCLUDE statement opens its frame before it is listed, with the new
// file's line count still 0; that statement itself was read from the including file.
bool SourceInput::LineFromInclude() const {
    size_t frames_when_read = include_frames_.size();
    if (frames_when_read > 0 && line_number_ == 0) --frames_when_read;
    return frames_when_read > 0;
}

}  // namespace tvx
