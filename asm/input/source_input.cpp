// Source input: lines from the files (with INCLUDE frames) or from the copy
// the first pass kept in memory, a line at a time, handed out by character.
#include <algorithm>
#include <cstring>

#include "asm/input/source_input.h"
#include "host/heap_budget.h"

#include "asm/text_format.h"

namespace tvx {
namespace {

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

// Applies the character rules to the line that starts at r, writing it at w
// (never after r) with its new-line; false when a 0x1A ends the text there.
// Beyond 130 characters a line keeps none; the line starts with kCutMark
// when a dropped one mattered (the mark takes the place of a dropped one).
bool NormalizeLine(char* t, size_t size, size_t& r, size_t& w) {
    size_t start = w, n = 0;
    bool any = false, cutting = false;
    CutScan cut;
    auto finish = [&]() {
        if (cutting && cut.significant) {
            std::memmove(t + start + 1, t + start, n);
            t[start] = kCutMark;
            w = start + 1 + n;
        }
        t[w++] = '\n';
    };
    while (r < size) {
        uint8_t b = static_cast<uint8_t>(t[r++]) & 0x7F;
        if (b == 0 || b == '\r') continue;
        if (b == 0x1A) {
            if (any) finish();
            return false;
        }
        any = true;
        if (b == '\n') {
            finish();
            return true;
        }
        if (n < kLineTextMax) {
            t[w++] = static_cast<char>(b);
            ++n;
            continue;
        }
        if (!cutting) {  // the first dropped character: where does the kept text end?
            cutting = true;
            for (size_t i = 0; i < n; ++i) cut.Step(t[start + i], false);
        }
        cut.Step(static_cast<char>(b), true);
    }
    if (any) finish();  // the last line without a new-line of its own
    return true;
}

// Applies the character rules to a file's text in place, line by line (the
// buffer has a byte beyond the text for a last line's new-line); the size of
// the lines. A line that has its new-line, is short enough and has nothing
// to drop, clear or stop at stays as it is, moved down behind the lines before it.
size_t NormalizeText(char* t, size_t size) {
    size_t r = 0, w = 0;
    while (r < size) {
        const void* found = std::memchr(t + r, '\n', size - r);
        if (found) {
            size_t length = static_cast<size_t>(static_cast<const char*>(found) - (t + r));
            if (length <= kLineTextMax && PlainText(reinterpret_cast<const uint8_t*>(t + r), length)) {
                if (w != r) std::memmove(t + w, t + r, length + 1);
                r += length + 1;
                w += length + 1;
                continue;
            }
        }
        if (!NormalizeLine(t, size, r, w)) break;
    }
    return w;
}

}  // namespace

// Gives up the stored copy of the source while it is still being built: the
// blocks of the files that have ended go back at once, those of the open
// files when they end.
int SourceInput::ReleaseStore() {
    if (replaying_ || !storing_) return -1;
    storing_ = false;
    heap_.GiveBack(pieces_.size() * sizeof(Piece));
    pieces_.clear();
    std::vector<size_t> open;
    auto note_open = [&](const std::unique_ptr<SourceStream>& s) {
        if (s && s->loaded && !s->buffered) open.push_back(s->block);
    };
    note_open(stream_);
    for (const IncludeFrame& frame : include_frames_) note_open(frame.stream);
    for (size_t i = 0; i < blocks_.size(); ++i) {
        if (!blocks_[i].in_store) continue;
        blocks_[i].in_store = false;
        if (std::find(open.begin(), open.end(), i) == open.end()) FreeBlock(i);
    }
    return 0;
}

// A place in blocks_ for a new block.
size_t SourceInput::NewBlock() {
    if (!free_blocks_.empty()) {
        size_t block = free_blocks_.back();
        free_blocks_.pop_back();
        return block;
    }
    blocks_.emplace_back();
    return blocks_.size() - 1;
}

// Gives a block back to the budget; its place is used again.
void SourceInput::FreeBlock(size_t block) {
    FileBlock& b = blocks_[block];
    if (b.cost == 0) return;
    heap_.GiveBack(b.cost);
    b = FileBlock{};
    free_blocks_.push_back(block);
}

// Reads a source file whole into a block and applies the character rules;
// when the block cannot be charged, the file is read through a buffer as it
// comes (the store is given up by then).
void SourceInput::LoadBlock(SourceStream& s) {
    int64_t known = s.file ? s.file->Size() : -1;
    size_t capacity = static_cast<size_t>(known) + 1;  // one more: a last line's new-line, or the file grew
    uint64_t cost = host::HeapBlockCost(capacity) + sizeof(FileBlock);
    // The stream counts as loaded only once it has its block: a charge that
    // gives the store up must not take another block for this file's.
    if (known < 0 || !heap_.ChargeHeap(cost, false)) {
        s.loaded = s.buffered = true;
        return;
    }
    s.block = NewBlock();
    s.loaded = true;
    FileBlock& b = blocks_[s.block];
    b.cost = cost;
    b.in_store = storing_;
    b.text.resize(capacity);
    size_t got = 0;
    for (;;) {
        got += s.file->Read(b.text.data() + got, b.text.size() - got);
        if (got < b.text.size()) break;
        size_t more = b.text.size();  // longer than its size said: twice the room
        heap_.ChargeHeap(host::HeapBlockCost(2 * more) - host::HeapBlockCost(more), true);
        b.cost += host::HeapBlockCost(2 * more) - host::HeapBlockCost(more);
        b.text.resize(2 * more);
    }
    // got < the room: a byte is left for a last new-line. A text with nothing
    // to drop, clear or stop at anywhere (tested at once) only gets its last
    // new-line; a line of it longer than 130 characters is cut when it is read.
    char* t = b.text.data();
    if (PlainText(reinterpret_cast<const uint8_t*>(t), got)) {
        b.size = got;
        if (got > 0 && t[got - 1] != '\n') t[b.size++] = '\n';
    } else {
        b.size = NormalizeText(t, got);
    }
}

// Puts the line of a block that starts at a place into the line buffer (its
// text, without the new-line); the place after it.
inline size_t SourceInput::TakeBlockLine(size_t block, size_t pos, size_t& n) {
    FileBlock& b = blocks_[block];
    char* text = b.text.data();
    if (text[pos] == kCutMark) {
        line_cut = true;
        ++pos;
    }
    const char* end = static_cast<const char*>(std::memchr(text + pos, '\n', b.size - pos));
    n = static_cast<size_t>(end - (text + pos));
    if (n > kLineTextMax) [[unlikely]] {  // the first long line of a plain text: the rest is cut now
        b.size = pos + NormalizeText(text + pos, b.size - pos);
        if (text[pos] == kCutMark) {
            line_cut = true;
            ++pos;
        }
        end = static_cast<const char*>(std::memchr(text + pos, '\n', b.size - pos));
        n = static_cast<size_t>(end - (text + pos));
    }
    std::memcpy(line_.data(), text + pos, n);
    read_from_ = {true, block, pos, n};
    return pos + n + 1;
}

// Reads the next line of a file's block; false at its end. While the source
// is kept, the line joins the stored copy.
bool SourceInput::ReadBlockLine(SourceStream& s, size_t& n) {
    const FileBlock& b = blocks_[s.block];
    if (s.pos >= b.size) return false;
    size_t begin = s.pos;
    s.pos = TakeBlockLine(s.block, begin, n);
    if (!b.in_store) return true;
    if (!pieces_.empty() && pieces_.back().block == s.block && pieces_.back().end == begin) {
        pieces_.back().end = s.pos;  // the common line: the run of lines it follows grows
    } else {
        AddPiece(s.block, begin, s.pos);
    }
    return true;
}

// Starts a run of lines of a block in the stored copy (or puts the end of an
// INCLUDE file there, kEndOfInclude).
void SourceInput::AddPiece(size_t block, size_t begin, size_t end) {
    if (!heap_.ChargeHeap(sizeof(Piece), false)) return;  // the store is gone
    if (!storing_) {  // the charge gave the store up
        heap_.GiveBack(sizeof(Piece));
        return;
    }
    pieces_.push_back({block, begin, end});
    if (block != kEndOfInclude) blocks_[block].last_piece = pieces_.size() - 1;
}

// The second pass goes on at a piece of the stored copy.
void SourceInput::EnterPiece(size_t piece) {
    replay_piece_ = piece;
    replay_pos_ = piece < pieces_.size() && pieces_[piece].block != kEndOfInclude ? pieces_[piece].begin : 0;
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

// The line just finished: a change the first pass's scan made to a line of a
// block is written into the stored copy; a change of its length, which the
// copy cannot take in place, gives the store up.
void SourceInput::KeepLine() {
    if (line_changed_ && storing_ && !macro_line && read_from_.valid && blocks_[read_from_.block].in_store) {
        size_t size = strnlen(line_.data(), kLineBufferSize);
        const char* text = line_.data();
        bool plain = size == read_from_.size + 1 && text[read_from_.size] == '\n' &&
                     std::none_of(text, text + read_from_.size, [](char c) { return (c & 0x80) != 0; });
        if (plain) {
            std::memcpy(blocks_[read_from_.block].text.data() + read_from_.from, text, read_from_.size);
        } else {
            ReleaseStore();
        }
    }
    line_changed_ = false;
    line_cut = false;
}

// Reads the next line into the line buffer: 0, or -1 at the end of the current file.
int SourceInput::ReadFileLine() {
    macro_line = false;
    read_from_ = {};
    size_t n = 0;
    if (replaying_) {
        for (;;) {
            if (replay_piece_ >= pieces_.size()) return -1;
            const Piece& p = pieces_[replay_piece_];
            if (p.block == kEndOfInclude) {
                if (IncludeOpen()) EnterPiece(replay_piece_ + 1);  // kept for the includer's end otherwise
                return -1;
            }
            if (replay_pos_ < p.end) break;
            EnterPiece(replay_piece_ + 1);
        }
        const Piece p = pieces_[replay_piece_];
        replay_pos_ = TakeBlockLine(p.block, replay_pos_, n);
        read_from_ = {};
        if (replay_pos_ >= p.end) {  // the piece is read: a block goes back after its last one
            if (blocks_[p.block].last_piece == replay_piece_) FreeBlock(p.block);
            EnterPiece(replay_piece_ + 1);
        }
    } else {
        bool read = false;
        if (stream_) {
            SourceStream& s = *stream_;
            if (!s.loaded) LoadBlock(s);
            read = s.buffered ? ReadStreamLine(s, n) : ReadBlockLine(s, n);
        }
        if (!read) {
            read_from_ = {};
            if (storing_) {
                if (IncludeOpen()) {
                    AddPiece(kEndOfInclude, 0, 0);
                } else {
                    storing_ = false;
                    replaying_ = true;
                    for (size_t i = 0; i < blocks_.size(); ++i)
                        if (blocks_[i].last_piece == static_cast<size_t>(-1)) FreeBlock(i);  // no line kept
                    EnterPiece(0);
                }
                line_[0] = 0;
            }
            return -1;
        }
    }
    line_[n++] = '\n';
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
    line_changed_ = true;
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
// A block that is not part of the stored copy goes back with its file.
void SourceInput::CloseStream(std::unique_ptr<SourceStream>& stream) {
    if (!stream) return;
    if (stream->file) stream->file->Close();
    if (!stream->buffer.empty()) heap_.GiveBack(stream->buffer.size());
    if (stream->loaded && !stream->buffered && !blocks_[stream->block].in_store) FreeBlock(stream->block);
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
