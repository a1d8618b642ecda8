// Opening and closing the assembler's files.
#include "asm/file_access.h"

#include <algorithm>
#include <iterator>
#include <string>

#include "asm/text_format.h"
#include "host/devices.h"
#include "host/fatal.h"

namespace tvx {

std::unique_ptr<host::File> FileAccess::OpenFile(std::string_view name, bool write, bool fatal, bool printer) {
    std::string reason;
    std::unique_ptr<host::File> f =
        write ? host::CreateFile(console_, name, &registry_, &reason) : host::OpenRegularFile(name);
    if (!f) {
        // A refused output that is not fatal also counts as lost; an input that cannot be opened
        // gets the messages below but leaves that mark alone.
        if (write && !fatal) {
            RefuseOutput(name, reason);
            return nullptr;
        }
        console_.Err(Concat({"\nCannot open:  ", name, write ? Concat({" -- ", reason}) : "", "\n"}));
        if (fatal) throw host::FatalExit(255);
        console_.Err("Continuing without this file...\n");
        return nullptr;
    }
    if (write && !printer) {
        if (!quiet_) console_.Out(Concat({"Writing ", name, "\n"}));
        // The name is recorded on opening, before any content is written, so a later failure has
        // to take it out again through Unwritten.
        if (record_outputs_ && host::DeviceOf(name) == host::Device::None) outputs_written_.emplace_back(name);
    }
    if (!write) registry_.AddInput(*f);
    return f;
}

void FileAccess::RefuseOutput(std::string_view name, std::string_view reason) {
    console_.Err(Concat({"\nCannot open:  ", name, " -- ", reason, "\nContinuing without this file...\n"}));
    output_lost_ = true;
}

void FileAccess::Unwritten(std::string_view name) {
    // Searches from the end, so the latest of several equal names goes. A reverse iterator's
    // base() lies one past its element, hence the step first: in {A, B, A} the match is index 2,
    // and next(it).base() is index 2 too.
    auto it = std::find(outputs_written_.rbegin(), outputs_written_.rend(), name);
    if (it != outputs_written_.rend()) outputs_written_.erase(std::next(it).base());
}

bool FileAccess::CloseFile(std::unique_ptr<host::File>& file, std::string_view name, bool warn_relocatable) {
    // A file that was never opened counts as closed well. The commit comes before the reset
    // because its result decides whether the output is reported as lost.
    bool ok = file ? file->Commit() : true;
    file.reset();
    if (!ok) {
        console_.Err(Concat({"Close error on:  ", name, "\n"}));
        output_lost_ = true;
        Unwritten(name);
    }
    if (warn_relocatable) console_.Out(Concat({"\nWarning - ", name, " contains relocatable values\n\n"}));
    return ok;
}

void FileAccess::RemoveStaleFile(std::string_view name) {
    if (registry_.Meets(name) || !host::IsRegularFile(name)) return;
    host::RemoveFile(name);
}

void FileAccess::AbandonFile(std::unique_ptr<host::File>& file, std::string_view name, std::string_view reason) {
    // The file must be abandoned while the object still exists; a null file still gets the message
    // and the lost mark.
    if (file) file->Abandon();
    file.reset();
    console_.Err(Concat({"Close error on:  ", name, " -- ", reason, "\n"}));
    output_lost_ = true;
    Unwritten(name);
}

}  // namespace tvx
