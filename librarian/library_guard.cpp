#include "librarian/library_guard.h"

#include <string>

#include "host/devices.h"
#include "host/links.h"
#include "librarian/errors.h"
#include "objfmt/module_scan.h"

namespace tvr {
namespace {

// A stale temporary file is removed and the create tried again this often
// before the library counts as held by another run.
constexpr int kHoldAttempts = 3;

// Whether a file left under the temporary name holds a complete library: a
// regular file of its own (never read through a link) that reads as a proper
// REL file up to its EndFile. A cut one, or anything else, holds nothing to keep.
bool HoldsACompleteLibrary(Librarian& lib, const std::string& name) {
    host::EntryStatus left = host::StatusOf(name, false);
    // A run holds every module it writes in memory, so a file larger than a run
    // may hold is no library a run wrote: it is removed, not read.
    if (left.kind != host::EntryKind::Regular || left.size >= lib.heap.limit() - lib.heap.used()) return false;
    // The buffer's allocator charges its blocks and gives them back when it goes,
    // so the run may use the budget for the library again.
    ByteBuffer bytes{host::BudgetAllocator<uint8_t>(lib.heap)};
    bytes.reserve(static_cast<size_t>(left.size));
    auto take = [&bytes](const uint8_t* data, size_t n) { bytes.insert(bytes.end(), data, data + n); };
    return host::ReadRegularFile(name, take) &&
           objfmt::ScanModulesEach(bytes, [](objfmt::ModuleBounds&) {}) == objfmt::ScanStatus::Ok;
}

// Holds the temporary file: created now, or left by a run that ended.
void HoldTemporary(Librarian& lib) {
    const LibraryNames& n = lib.names;
    host::FileIdentity library_id = host::IdentityOf(n.file);
    bool missing = !library_id.valid;
    for (int attempt = 0; attempt < kHoldAttempts; ++attempt) {
        switch (host::LockedFile::Create(n.temporary, lib.temporary)) {
        case host::LockedFile::Outcome::Held: return;
        case host::LockedFile::Outcome::Busy:
            ReportError(lib, LibrarianError::LibraryInUse, n.library);
        case host::LockedFile::Outcome::Failed:
            // Not held: a run that cannot create the file can still list and
            // extract; its rewrite fails to create the file (error 2).
            return;
        case host::LockedFile::Outcome::Stale:
            // Left by a run that ended. A new library in it that never got its
            // name is the only copy: the run stops rather than lose it. Anything
            // else there (a cut library, a link, an old library's next version
            // that never replaced it) is removed.
            if (missing && HoldsACompleteLibrary(lib, n.temporary))
                ReportError(lib, LibrarianError::LibraryMissing, n.temporary);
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

}  // namespace

void HoldLibrary(Librarian& lib) {
    const LibraryNames& n = lib.names;
    // A device is written directly; a library named like its temporary file
    // is never written (its rewrite is refused).
    if (host::DeviceOf(n.library) != host::Device::None || n.temporary == n.file) return;
    HoldTemporary(lib);
    // The lock is the file's: a run that reached it by another name holds it.
    if (host::FileLock::Take(n.file, lib.library_lock) == host::FileLock::Outcome::Busy)
        ReportError(lib, LibrarianError::LibraryInUse, n.library);
}

void ReleaseLibrary(Librarian& lib) {
    lib.library_lock.reset();
    if (!lib.temporary) return;
    if (!lib.keep_temporary) lib.temporary->RemoveName();
    lib.temporary.reset();
}

}  // namespace tvr
