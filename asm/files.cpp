// Opening and closing the assembler's files, and writing numbers as digits.
#include <string>

#include "asm/assembler.h"
#include "host/fatal.h"

namespace tvx {

// Opens a file for reading or creates one for writing, with the standard
// messages; a fatal failure ends the run with status 255. An output that
// cannot be created shows the host's reason and makes the exit status 255.
std::unique_ptr<host::File> Assembler::OpenFile(std::string_view name, bool write, bool fatal,
                                                bool printer) {
    std::string reason;
    std::unique_ptr<host::File> f =
        write ? host::CreateFile(console_, name, &run_files_, &reason) : host::OpenRead(name);
    if (!f) {
        std::string msg = "\nCannot open:  ";
        msg.append(name);
        if (write) msg.append(Concat({" -- ", reason}));
        msg.append("\n");
        console_.Err(msg);
        if (fatal) throw host::FatalExit(255);
        console_.Err("Continuing without this file...\n");
        if (write) output_lost_ = true;
        return nullptr;
    }
    if (write && !printer) {
        Progress(Concat({"Writing ", name, "\n"}));
        NoteOutput(name);
    }
    if (!write) NoteInput(*f);
    return f;
}

// Remembers an input file so that no output of the run replaces it.
void Assembler::NoteInput(const host::File& file) { run_files_.AddInput(file); }

// Closes a file, which puts an output in place; reports a failed close (a
// failed write shows here too, and the output is then not kept) and, when
// asked, relocatable contents.
bool Assembler::CloseFile(std::unique_ptr<host::File>& file, std::string_view name, bool warn) {
    bool ok = file ? file->Commit() : true;
    file.reset();
    if (!ok) {
        console_.Err(Concat({"Close error on:  ", name, "\n"}));
        output_lost_ = true;
    }
    if (warn && !program_is_absolute_)
        console_.Out(Concat({"\nWarning - ", name, " contains relocatable values\n\n"}));
    return ok;
}

// Writes an unsigned 16-bit value with upper-case digits.
std::string FormatNumber(uint32_t value, unsigned base, unsigned digits) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    if (base < 2 || base > 16) base = 16;
    value &= 0xFFFF;
    char buf[20];
    size_t pos = sizeof buf;
    unsigned count = 0;
    do {
        buf[--pos] = kDigits[value % base];
        value /= base;
        ++count;
    } while ((digits == 0 && value != 0) || (digits != 0 && count < digits && pos > 0));
    return std::string(buf + pos, sizeof buf - pos);
}

}  // namespace tvx
