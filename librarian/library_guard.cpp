#include "librarian/library_guard.h"

#include <cerrno>
#include <string>

#include "host/devices.h"
#include "host/links.h"
#include "librarian/errors.h"

namespace tvr {
namespace {

// A stale temporary file is removed and the create tried again this often
// before the library counts as held by another run.
constexpr int kHoldAttempts = 3;

// Error 10 when the library is missing while a copy of it may be left under
// the temporary name (a stale file that is not empty) or the backup name.
void CheckForLostLibrary(Librarian& lib, bool library_missing, bool temporary_left) {
    if (!library_missing) return;
    const LibraryNames& n = lib.names;
    bool backup_left = host::StatusOf(n.backup, true).kind != host::EntryKind::Missing;
    if (!temporary_left && !backup_left) return;
    std::string copies = temporary_left ? n.temporary : n.backup;
    if (temporary_left && backup_left) copies += " or " + n.backup;
    ReportError(lib, LibrarianError::LibraryMissing, copies);
}

// Whether a stale temporary file may hold the only copy of a missing library.
bool MayHoldACopy(const std::string& name) {
    host::EntryStatus left = host::StatusOf(name, false);
    return left.kind == host::EntryKind::Regular && left.size > 0;
}

}  // namespace

void HoldLibrary(Librarian& lib) {
    const LibraryNames& n = lib.names;
    // A device is written directly; a library named like its temporary file
    // is never written (its rewrite is refused).
    if (host::DeviceOf(n.library) != host::Device::None || n.temporary == n.library) return;
    host::FileIdentity library_id = host::IdentityOf(n.library);
    bool missing = !library_id.valid;
    for (int attempt = 0; attempt < kHoldAttempts; ++attempt) {
        int reason = 0;
        switch (host::LockedFile::Create(n.temporary, lib.temporary, &reason)) {
        case host::LockedFile::Outcome::Held:
            CheckForLostLibrary(lib, missing, false);
            return;
        case host::LockedFile::Outcome::Busy:
            ReportError(lib, LibrarianError::LibraryInUse, n.library);
        case host::LockedFile::Outcome::Failed:
            // Not held: a run that cannot create the file can still list and
            // extract; its rewrite fails to create the file (error 2).
            CheckForLostLibrary(lib, missing, reason == EEXIST && MayHoldACopy(n.temporary));
            return;
        case host::LockedFile::Outcome::Stale:
            CheckForLostLibrary(lib, missing, MayHoldACopy(n.temporary));
            // The library itself, reached through the temporary name, stays.
            if (library_id.valid && host::IdentityOf(n.temporary) == library_id) return;
            switch (host::LockedFile::RemoveStale(n.temporary)) {
            case host::LockedFile::Outcome::Busy:
                ReportError(lib, LibrarianError::LibraryInUse, n.library);
            case host::LockedFile::Outcome::Failed: return;
            default: break;
            }
            break;
        }
    }
    ReportError(lib, LibrarianError::LibraryInUse, n.library);
}

void ReleaseLibrary(Librarian& lib) {
    if (!lib.temporary) return;
    if (!lib.keep_temporary) lib.temporary->RemoveName();
    lib.temporary.reset();
}

}  // namespace tvr
