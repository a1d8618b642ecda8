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
        file_->Close();
        if (on_disk) host::RemoveFile(name_);
    }
    PendingOutput(const PendingOutput&) = delete;
    PendingOutput& operator=(const PendingOutput&) = delete;

    // The open file and the name it was created under.
    host::File& file() { return *file_; }
    const std::string& name() const { return name_; }
    // Closes the finished file; false when the close fails.
    bool finish() {
        bool ok = file_->Close();
        if (ok) file_.reset();
        return ok;
    }

private:
    std::string name_;
    std::unique_ptr<host::File> file_;
};

// Creates an output that must not replace any file this run reads (error 2).
std::unique_ptr<PendingOutput> CreateOutput(Librarian& lib, const std::string& name) {
    std::unique_ptr<host::File> file = host::CreateFile(lib.console, name, &lib.inputs);
    if (!file) ReportError(lib, LibrarianError::CannotOpen, name);
    return std::make_unique<PendingOutput>(name, std::move(file));
}

// Opens the REL file an entry was read from, unless it is the open one.
host::File& InputFor(Librarian& lib, size_t source) {
    if (lib.open_source != source || !lib.open_input) {
        CloseOpenInput(lib);
        const std::string& name = lib.source_names[source];
        lib.open_input = host::OpenRead(name);
        if (!lib.open_input) ReportError(lib, LibrarianError::CannotOpen, name);
        lib.open_source = source;
    }
    return *lib.open_input;
}

// Appends a module's bytes, exactly as they lie in its file, to an output.
void CopyModule(Librarian& lib, const LibraryEntry& entry, PendingOutput& out) {
    host::File& in = InputFor(lib, entry.source);
    const std::string& source_name = lib.source_names[entry.source];
    // A file that no longer holds the module's bytes is not the REL file that was read.
    if (!in.Seek(entry.offset)) ReportError(lib, LibrarianError::NotProperRel, source_name);
    uint8_t buf[65536];
    uint32_t left = entry.length;
    while (left > 0) {
        size_t want = std::min<size_t>(left, sizeof buf);
        size_t got = in.Read(buf, want);
        if (got != want) ReportError(lib, LibrarianError::NotProperRel, source_name);
        if (!out.file().Write(buf, got)) ReportError(lib, LibrarianError::CloseError, out.name());
        left -= static_cast<uint32_t>(got);
    }
}

// Writes the closing EndFile byte and closes the output (error 3); a file
// that is to be renamed into place is synced to disk first.
void FinishRelOutput(Librarian& lib, PendingOutput& out, bool sync_to_disk) {
    bool ok = out.file().PutByte(objfmt::kEndFileByte);
    if (ok && sync_to_disk) ok = out.file().Sync();
    if (!ok || !out.finish()) ReportError(lib, LibrarianError::CloseError, out.name());
}

// Whether a module name can name a file in the current folder: not empty, and
// no directory separator, drive or device colon, or control character.
bool IsSafeFileName(std::string_view name) {
    if (name.empty()) return false;
    for (char ch : name) {
        unsigned char c = static_cast<unsigned char>(ch);
        if (c == '/' || c == '\\' || c == ':' || c < 0x20 || c == 0x7F) return false;
    }
    return true;
}

// The module name as it may be shown on the console: control bytes as \xNN.
std::string PrintableName(std::string_view name) {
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
void CheckExtractName(Librarian& lib, const LibraryEntry& entry) {
    if (!IsSafeFileName(entry.name))
        ReportError(lib, LibrarianError::UnsafeModuleName, PrintableName(entry.name));
}

// Writes one module file: the module's bytes, then EndFile.
void ExtractModule(Librarian& lib, const LibraryEntry& entry) {
    CheckExtractName(lib, entry);
    std::string name =
        FileNameWithExtension(entry.name, kRelExtension, host::ExtensionRule::Replace);
    std::unique_ptr<PendingOutput> out = CreateOutput(lib, name);
    CopyModule(lib, entry, *out);
    FinishRelOutput(lib, *out, false);
}

// Renames one file to another name; error 4 with the first name on failure.
void RenameOrFail(Librarian& lib, const std::string& from, const std::string& to) {
    if (!host::RenameFile(from, to)) ReportError(lib, LibrarianError::CannotRename, from);
}

// Puts the finished temporary file in the library's place, the old library
// under the backup name.
void ReplaceLibrary(Librarian& lib) {
    const LibraryNames& n = lib.names;
    // When the backup name reaches the library's own file (the same name, or a
    // link to it), deleting "the backup" could delete the library, so it is kept;
    // the rename below then replaces a link by the library, and is a no-op for
    // one file under two names.
    if (!(host::IdentityOf(n.backup) == host::IdentityOf(n.library))) host::RemoveFile(n.backup);
    RenameOrFail(lib, n.library, n.backup);
    RenameOrFail(lib, n.temporary, n.library);
}

}  // namespace

// Finds a module by name and extracts it.
void ExtractNamedModule(Librarian& lib, std::string_view name) {
    EntryRef entry = FindModule(lib, name);
    CheckExtractName(lib, *entry);
    lib.console.Out("Extracting " + entry->name + "\n");
    ExtractModule(lib, *entry);
}

// Extracts every module in list order, once every name has been found safe.
void ExtractAllModules(Librarian& lib) {
    lib.console.Out("Extracting all modules\n");
    for (const LibraryEntry& e : lib.modules.entries) CheckExtractName(lib, e);
    for (const LibraryEntry& e : lib.modules.entries) ExtractModule(lib, e);
}

// Closes the input held for copying.
void CloseOpenInput(Librarian& lib) {
    if (lib.open_input) lib.open_input->Close();
    lib.open_input.reset();
    lib.open_source = SIZE_MAX;
}

// Writes the new library and puts it in place.
void WriteLibrary(Librarian& lib) {
    const std::string& out_name = lib.new_library ? lib.names.library : lib.names.temporary;
    std::unique_ptr<PendingOutput> out = CreateOutput(lib, out_name);
    lib.console.Out(std::string(lib.new_library ? "C" : "Rec") + "onstructing " +
                    lib.names.library + "\n");
    for (const LibraryEntry& e : lib.modules.entries) CopyModule(lib, e, *out);
    CloseOpenInput(lib);
    // The new file is on disk before any rename touches the old library.
    FinishRelOutput(lib, *out, true);
    if (!lib.new_library) ReplaceLibrary(lib);
}

}  // namespace tvr
