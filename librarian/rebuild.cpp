#include "librarian/rebuild.h"

#include <algorithm>
#include <memory>
#include <string>

#include "librarian/errors.h"
#include "librarian/file_names.h"
#include "librarian/module_list.h"
#include "objfmt/link_item.h"

namespace tvr {
namespace {

// An output file being written; a file left unfinished by an error is removed.
class PendingOutput {
public:
    // Takes charge of a freshly created output file.
    PendingOutput(std::string name, std::unique_ptr<host::File> file)
        : name_(std::move(name)), file_(std::move(file)) {}
    // Removes a disk file that was never finished.
    ~PendingOutput() {
        if (!file_) return;
        bool on_disk = file_->kind() == host::File::Kind::Disk;
        file_->close();
        if (on_disk) host::remove_file(name_);
    }
    PendingOutput(const PendingOutput&) = delete;
    PendingOutput& operator=(const PendingOutput&) = delete;

    // The open file and the name it was created under.
    host::File& file() { return *file_; }
    const std::string& name() const { return name_; }
    // Closes the finished file; false when the close fails.
    bool finish() {
        bool ok = file_->close();
        if (ok) file_.reset();
        return ok;
    }

private:
    std::string name_;
    std::unique_ptr<host::File> file_;
};

// Creates an output that must not replace any file this run reads (error 2).
std::unique_ptr<PendingOutput> create_output(Librarian& lib, const std::string& name) {
    std::unique_ptr<host::File> file = host::create_file(lib.console, name, &lib.inputs);
    if (!file) report_error(lib, LibrarianError::CannotOpen, name);
    return std::make_unique<PendingOutput>(name, std::move(file));
}

// Opens the REL file an entry was read from, unless it is the open one.
host::File& input_for(Librarian& lib, size_t source) {
    if (lib.open_source != source || !lib.open_input) {
        close_open_input(lib);
        const std::string& name = lib.source_names[source];
        lib.open_input = host::open_read(name);
        if (!lib.open_input) report_error(lib, LibrarianError::CannotOpen, name);
        lib.open_source = source;
    }
    return *lib.open_input;
}

// Appends a module's bytes, exactly as they lie in its file, to an output.
void copy_module(Librarian& lib, const LibraryEntry& entry, PendingOutput& out) {
    host::File& in = input_for(lib, entry.source);
    const std::string& source_name = lib.source_names[entry.source];
    // A file that no longer holds the module's bytes is not the REL file that was read.
    if (!in.seek(entry.offset)) report_error(lib, LibrarianError::NotProperRel, source_name);
    uint8_t buf[65536];
    uint32_t left = entry.length;
    while (left > 0) {
        size_t want = std::min<size_t>(left, sizeof buf);
        size_t got = in.read(buf, want);
        if (got != want) report_error(lib, LibrarianError::NotProperRel, source_name);
        if (!out.file().write(buf, got)) report_error(lib, LibrarianError::CloseError, out.name());
        left -= static_cast<uint32_t>(got);
    }
}

// Writes the closing EndFile byte and closes the output (error 3); a file
// that is to be renamed into place is synced to disk first.
void finish_rel_output(Librarian& lib, PendingOutput& out, bool sync_to_disk) {
    bool ok = out.file().put_byte(objfmt::kEndFileByte);
    if (ok && sync_to_disk) ok = out.file().sync();
    if (!ok || !out.finish()) report_error(lib, LibrarianError::CloseError, out.name());
}

// Whether a module name can name a file in the current folder: not empty, and
// no directory separator, drive or device colon, or control character.
bool is_safe_file_name(std::string_view name) {
    if (name.empty()) return false;
    for (char ch : name) {
        unsigned char c = static_cast<unsigned char>(ch);
        if (c == '/' || c == '\\' || c == ':' || c < 0x20 || c == 0x7F) return false;
    }
    return true;
}

// The module name as it may be shown on the console: control bytes as \xNN.
std::string printable_name(std::string_view name) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string shown;
    for (char ch : name) {
        unsigned char c = static_cast<unsigned char>(ch);
        if (c < 0x20 || c == 0x7F) {
            shown += "\\x";
            shown.push_back(kHex[c >> 4]);
            shown.push_back(kHex[c & 0x0F]);
        } else {
            shown.push_back(ch);
        }
    }
    return shown;
}

// Refuses, before anything is written, a module whose name is no safe file name.
void check_extract_name(Librarian& lib, const LibraryEntry& entry) {
    if (!is_safe_file_name(entry.name))
        report_error(lib, LibrarianError::UnsafeModuleName, printable_name(entry.name));
}

// Writes one module file: the module's bytes, then EndFile.
void extract_module(Librarian& lib, const LibraryEntry& entry) {
    check_extract_name(lib, entry);
    std::string name = file_name_with_extension(entry.name, kRelExtension, true);
    std::unique_ptr<PendingOutput> out = create_output(lib, name);
    copy_module(lib, entry, *out);
    finish_rel_output(lib, *out, false);
}

// Renames one file to another name; error 4 with the first name on failure.
void rename_or_fail(Librarian& lib, const std::string& from, const std::string& to) {
    if (!host::rename_file(from, to)) report_error(lib, LibrarianError::CannotRename, from);
}

// Puts the finished temporary file in the library's place, the old library
// under the backup name.
void replace_library(Librarian& lib) {
    const LibraryNames& n = lib.names;
    // When the backup name reaches the library's own file (the same name, or a
    // link to it), deleting "the backup" could delete the library, so it is kept;
    // the rename below then replaces a link by the library, and is a no-op for
    // one file under two names.
    if (!(host::identity_of(n.backup) == host::identity_of(n.library))) host::remove_file(n.backup);
    rename_or_fail(lib, n.library, n.backup);
    rename_or_fail(lib, n.temporary, n.library);
}

}  // namespace

// Finds a module by name and extracts it.
void extract_named_module(Librarian& lib, std::string_view name) {
    EntryRef entry = find_module(lib, name);
    check_extract_name(lib, *entry);
    lib.console.out("Extracting " + entry->name + "\n");
    extract_module(lib, *entry);
}

// Extracts every module in list order, once every name has been found safe.
void extract_all_modules(Librarian& lib) {
    lib.console.out("Extracting all modules\n");
    for (const LibraryEntry& e : lib.modules.entries) check_extract_name(lib, e);
    for (const LibraryEntry& e : lib.modules.entries) extract_module(lib, e);
}

// Closes the input held for copying.
void close_open_input(Librarian& lib) {
    if (lib.open_input) lib.open_input->close();
    lib.open_input.reset();
    lib.open_source = SIZE_MAX;
}

// Writes the new library and puts it in place.
void write_library(Librarian& lib) {
    const std::string& out_name = lib.new_library ? lib.names.library : lib.names.temporary;
    std::unique_ptr<PendingOutput> out = create_output(lib, out_name);
    lib.console.out(std::string(lib.new_library ? "C" : "Rec") + "onstructing " +
                    lib.names.library + "\n");
    for (const LibraryEntry& e : lib.modules.entries) copy_module(lib, e, *out);
    close_open_input(lib);
    // The new file is on disk before any rename touches the old library.
    finish_rel_output(lib, *out, true);
    if (!lib.new_library) replace_library(lib);
}

}  // namespace tvr
