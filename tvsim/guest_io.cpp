/*
 * Carries the simulated program's input and output to the host's console and files. Descriptors 0
 * to 2 go to the standard streams; higher ones index files_, where a slot whose file pointer is
 * null is closed and can be used again. Outputs are completed by a commit, either in Close or in
 * CloseAll for those still open, so CloseAll has to run once the program has stopped.
 */
#include "tvsim/guest_io.h"

#include <algorithm>

namespace tvsim {

size_t GuestIo::ReadInput(uint8_t* bytes, size_t n) {
    if (input_text_) {
        // The position never passes the size, so the subtraction cannot wrap; at the end of the
        // text the count is 0.
        size_t count = std::min(n, input_text_->size() - input_pos_);
        std::copy_n(input_text_->data() + input_pos_, count, bytes);
        input_pos_ += count;
        return count;
    }
    // The flag records the attempt, not its success: after a failed open, later reads return 0
    // without trying again.
    if (!input_opened_) {
        input_opened_ = true;
        console_.Flush();  // a prompt written before the read is seen first
        input_ = host::OpenRead("/dev/stdin");
    }
    return input_ ? input_->Read(bytes, n) : 0;
}

void GuestIo::WriteError(std::string_view bytes) {
    // Output still held by the console goes out first, so that the two streams keep the program's
    // order.
    console_.Flush();
    console_.ErrRaw(bytes);
}

GuestIo::GuestFile* GuestIo::FileOf(int fd) {
    if (fd < 3 || size_t(fd - 3) >= files_.size()) return nullptr;
    GuestFile& f = files_[size_t(fd - 3)];
    return f.file ? &f : nullptr;
}

int GuestIo::Open(const std::string& name, unsigned flags) {
    if (!host_files_) return -1;
    const unsigned access = flags & 3;
    std::unique_ptr<host::File> file;
    bool output = false;
    if (access == kReadOnly) {
        if (!host::IsRegularFile(name)) return -1;
        file = host::OpenRead(name);
    } else if (access == kWriteOnly && (flags & kCreate) && (flags & kTruncate) && !(flags & kAppend)) {
        if ((flags & kExclusive) && host::IdentityOf(name).valid) return -1;
        file = host::CreateFile(console_, name, &run_files_);
        output = true;
    }
    if (!file) return -1;
    // The first closed slot is used again: with 3 and 4 open, closing 3 makes the next open return
    // 3. Thus kMaxFiles limits files open at once, not opens in total.
    auto slot = std::find_if(files_.begin(), files_.end(), [](const GuestFile& f) { return !f.file; });
    if (slot == files_.end()) {
        if (files_.size() >= kMaxFiles) {
            file->Abandon();
            return -1;
        }
        // The budget is charged before the table grows.
        heap_.ChargeHeap(sizeof(GuestFile) + host::StringHeapCost(name.size()));
        files_.emplace_back();
        slot = files_.end() - 1;
    }
    slot->name = name;
    slot->file = std::move(file);
    slot->output = output;
    return 3 + static_cast<int>(slot - files_.begin());
}

int GuestIo::Close(int fd) {
    if (fd >= 0 && fd < 3) return 0;
    GuestFile* f = FileOf(fd);
    if (!f) return -1;
    bool ok = f->file->Commit();
    // The slot is freed even when the commit failed, so a second Close of the same descriptor
    // returns -1.
    f->file.reset();
    return ok ? 0 : -1;
}

long GuestIo::Read(int fd, uint8_t* bytes, size_t n) {
    if (fd == 0) return static_cast<long>(ReadInput(bytes, n));
    GuestFile* f = FileOf(fd);
    if (!f || f->output) return -1;
    size_t got = f->file->Read(bytes, n);
    // A read error must not look like the end of the file, which is 0.
    if (f->file->failed()) return -1;
    return static_cast<long>(got);
}

long GuestIo::Write(int fd, const uint8_t* bytes, size_t n) {
    std::string_view text(reinterpret_cast<const char*>(bytes), n);
    if (fd == 1) {
        WriteOutput(text);
        return static_cast<long>(n);
    }
    if (fd == 2) {
        WriteError(text);
        return static_cast<long>(n);
    }
    GuestFile* f = FileOf(fd);
    if (!f || !f->output) return -1;
    return f->file->Write(bytes, n) ? static_cast<long>(n) : -1;
}

std::vector<std::string> GuestIo::CloseAll() {
    std::vector<std::string> failed;
    for (GuestFile& f : files_) {
        if (!f.file) continue;
        // Inputs are committed too, but only a failed output is reported.
        if (!f.file->Commit() && f.output) failed.push_back(f.name);
        f.file.reset();
    }
    return failed;
}

}  // namespace tvsim
