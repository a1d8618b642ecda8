#include "librarian/rebuild.h"

#include <memory>
#include <span>
#include <string>

#include "host/devices.h"
#include "host/links.h"

#include "librarian/errors.h"
#include "librarian/file_names.h"
#include "librarian/module_list.h"
#include "librarian/usage.h"
#include "objfmt/link_item.h"
#include "objfmt/name_text.h"

namespace tvr {
namespace {

// Creates an output that must not replace a file this run reads or share a
// name with an earlier output of the run (error 2). On disk it is written
// under a temporary name and takes its own only when complete: an output
// given up leaves the file that had the name as it was.
std::unique_ptr<host::File> CreateOutput(Librarian& lib, const std::string& name) {
    if (IsInput(lib, host::IdentityOf(name)) || lib.outputs.contains(name))
        ReportError(lib, LibrarianError::CannotOpen, name);
    std::unique_ptr<host::File> file = host::CreateFile(lib.console, name);
    if (!file) ReportError(lib, LibrarianError::CannotOpen, name);
    lib.outputs.insert(name);
    return file;
}

// The bytes of a module as they lie in the file it was read from.
std::span<const uint8_t> BytesOf(const Librarian& lib, const LibraryEntry& entry) {
    const ByteBuffer& bytes = lib.sources[entry.source].bytes;
    return std::span<const uint8_t>(bytes).subspan(entry.offset, entry.length);
}

// Appends a module's bytes, exactly as they were read, to an output; the
// first failed write ends it (error 3).
void CopyModule(Librarian& lib, const LibraryEntry& entry, host::File& out,
                const std::string& name) {
    std::span<const uint8_t> bytes = BytesOf(lib, entry);
    if (!out.Write(bytes.data(), bytes.size())) ReportError(lib, LibrarianError::CloseError, name);
}

// Writes the closing EndFile byte and puts the output in place (error 3).
void FinishRelOutput(Librarian& lib, host::File& out, const std::string& name) {
    if (!out.PutByte(objfmt::kEndFileByte) || !out.Commit())
        ReportError(lib, LibrarianError::CloseError, name);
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

// Refuses, before anything is written, a module whose name is no safe file name.
void CheckExtractName(Librarian& lib, const LibraryEntry& entry) {
    if (!IsSafeFileName(entry.name))
        ReportError(lib, LibrarianError::UnsafeModuleName, objfmt::ShownName(entry.name));
}

// Writes one module file: the module's bytes, then EndFile.
void ExtractModule(Librarian& lib, const LibraryEntry& entry) {
    CheckExtractName(lib, entry);
    std::string name =
        FileNameWithExtension(entry.name, kRelExtension, host::ExtensionRule::Replace);
    std::unique_ptr<host::File> out = CreateOutput(lib, name);
    CopyModule(lib, entry, *out, name);
    FinishRelOutput(lib, *out, name);
}

// Tells a test that the run has reached a step.
void Step(Librarian& lib, RunStep step) {
    if (lib.step_hook) lib.step_hook(step);
}

// Ends the run with an error after which the new library stays under the
// temporary name.
[[noreturn]] void FailKeepingNewLibrary(Librarian& lib, LibrarianError error,
                                        const std::string& name) {
    lib.keep_temporary = true;
    ReportError(lib, error, name);
}

// The held temporary file, created now when it could not be at start (error 2).
host::LockedFile& TemporaryForWriting(Librarian& lib, const std::string& shown_name) {
    if (!lib.temporary) {
        if (IsInput(lib, host::IdentityOf(lib.names.temporary)) ||
            host::LockedFile::Create(lib.names.temporary, lib.temporary) !=
                host::LockedFile::Outcome::Held)
            ReportError(lib, LibrarianError::CannotOpen, shown_name);
    }
    return *lib.temporary;
}

// Gives the backup name the old library: a second name of the library's file,
// or where a file cannot have two, a copy of the bytes loaded. The library's
// own name is never without a complete library meanwhile (error 4 with the
// library's name when neither can be made).
void MakeBackup(Librarian& lib) {
    const LibraryNames& n = lib.names;
    // A library named like its backup is replaced in one step and keeps none.
    if (n.backup == n.file) return;
    host::EntryStatus backup = host::StatusOf(n.backup, false);
    // The backup name that already holds the library's file (a second name of
    // it, or the file the library's name leads to) keeps it when the library's
    // name gets the new file.
    if (backup.kind == host::EntryKind::Regular && backup.identity == host::IdentityOf(n.file)) return;
    if (backup.kind != host::EntryKind::Missing && !host::UnlinkName(n.backup))
        FailKeepingNewLibrary(lib, LibrarianError::CannotRename, n.library);
    // A pipe or device read as the library gets a copy of what was read.
    if (host::StatusOf(n.file, true).kind == host::EntryKind::Regular && host::LinkFile(n.file, n.backup))
        return;
    // The library is the first file loaded, so its bytes are the first source.
    if (!host::WriteNewFile(n.backup, lib.sources.front().bytes))
        FailKeepingNewLibrary(lib, LibrarianError::CannotRename, n.library);
}

// Writes the list to a device named as the library, directly.
void WriteLibraryToDevice(Librarian& lib) {
    const std::string& name = lib.names.library;
    std::unique_ptr<host::File> out = CreateOutput(lib, name);
    Progress(lib, std::string(lib.new_library ? "C" : "Rec") + "onstructing " + name + "\n");
    for (const LibraryEntry& e : lib.modules.entries) CopyModule(lib, e, *out, name);
    FinishRelOutput(lib, *out, name);
}

}  // namespace

// Finds a module by name and extracts it.
void ExtractNamedModule(Librarian& lib, std::string_view name) {
    EntryRef entry = FindModule(lib, name);
    CheckExtractName(lib, *entry);
    Progress(lib, "Extracting " + entry->name + "\n");
    ExtractModule(lib, *entry);
}

// Extracts every module in list order, once every name has been found safe.
void ExtractAllModules(Librarian& lib) {
    Progress(lib, "Extracting all modules\n");
    for (const LibraryEntry& e : lib.modules.entries) CheckExtractName(lib, e);
    for (const LibraryEntry& e : lib.modules.entries) ExtractModule(lib, e);
}

// Writes the new library under the temporary name and puts it in place in
// one rename, the old library kept under the backup name.
void WriteLibrary(Librarian& lib) {
    const LibraryNames& n = lib.names;
    if (host::DeviceOf(n.library) != host::Device::None) {
        WriteLibraryToDevice(lib);
        return;
    }
    // A new library is named after itself in messages, as it is what the user asked for.
    const std::string& shown_name = lib.new_library ? n.library : n.temporary;
    // A library that is there but could not be read is never written over,
    // nor a module file this run wrote under the library's name.
    if (lib.new_library && (IsInput(lib, host::IdentityOf(n.library)) || lib.outputs.contains(n.library)))
        ReportError(lib, LibrarianError::CannotOpen, n.library);
    // A library the user may not write is refused, as an output would be.
    if (!lib.new_library && !host::MayWrite(n.file)) ReportError(lib, LibrarianError::CannotOpen, n.library);
    host::LockedFile& out = TemporaryForWriting(lib, shown_name);
    Progress(lib, std::string(lib.new_library ? "C" : "Rec") + "onstructing " + n.library + "\n");
    for (const LibraryEntry& e : lib.modules.entries) {
        std::span<const uint8_t> bytes = BytesOf(lib, e);
        if (!out.Write(bytes.data(), bytes.size()))
            ReportError(lib, LibrarianError::CloseError, shown_name);
        Step(lib, RunStep::ModuleWritten);
    }
    // The new library keeps the old one's permissions and group.
    if (!lib.new_library) out.KeepModeAndGroupOf(n.file);
    // The new file is on disk before any name changes.
    const uint8_t end_file = objfmt::kEndFileByte;
    if (!out.Write(&end_file, 1) || !out.Sync())
        ReportError(lib, LibrarianError::CloseError, shown_name);
    Step(lib, RunStep::TemporaryWritten);
    // A listing or progress line lost on the console fails the run while the
    // library is still as it was.
    CheckConsoleWritten(lib);
    if (!lib.new_library) MakeBackup(lib);
    Step(lib, RunStep::BackupMade);
    // A new library never replaces a file that took its name meanwhile.
    // The file the library's links lead to gets the new library; the links stay.
    bool renamed = lib.new_library ? host::RenameToFreeName(n.temporary, n.file)
                                   : host::RenameFile(n.temporary, n.file);
    if (!renamed) FailKeepingNewLibrary(lib, LibrarianError::CannotRename, n.temporary);
    host::SyncFolderOf(n.file);
    Step(lib, RunStep::LibraryReplaced);
}

}  // namespace tvr
