// What a name holds, second names of a file, and renames that last.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "host/files.h"

namespace host {

enum class EntryKind { Missing, Regular, Directory, SymbolicLink, Other };

// What a kit file name holds now: its kind, size and identity.
struct EntryStatus {
    EntryKind kind = EntryKind::Missing;
    uint64_t size = 0;
    FileIdentity identity;
};

// The status of a name; with `follow_links` false a symbolic link is
// described itself rather than the file it leads to.
EntryStatus StatusOf(std::string_view name, bool follow_links);

// The name of the file a name leads to through its symbolic links: each link
// of the last component is followed (a relative target from the link's
// folder) until a name that is no link, which may be missing (a dangling
// link names where the file would be). A name that is no link, that reaches a
// pipe or device, or whose links loop, is returned as it is. A name returned
// for a link is a host path with a folder in it ("./" when it would have none).
std::string FollowLinks(std::string_view name);

// Whether the user may write a file that exists (the host's own test, which
// lets the superuser write a read-only file).
bool MayWrite(std::string_view name);

// The first and the last byte of a regular file under exactly this name
// (never through a link, never waiting). False when it is no such file or is
// empty.
bool FirstAndLastByte(std::string_view name, uint8_t& first, uint8_t& last);

// Calls `found` with the name of each entry of a folder that starts with
// `prefix` (the folder as a host path, "" for the current one). False when the
// folder cannot be read.
bool ForEachNameStartingWith(std::string_view folder, std::string_view prefix,
                             const std::function<void(std::string_view)>& found);

// Makes `to` a second name of the file `from` names (of a symbolic link
// itself, not of its target). False when it cannot, `to` existing included.
bool LinkFile(std::string_view from, std::string_view to);

// Renames a file to a name that must be free: false, and nothing changed,
// when `to` exists (or the rename fails for another reason).
bool RenameToFreeName(std::string_view from, std::string_view to);

// Removes one name (never a folder); false on failure.
bool UnlinkName(std::string_view name);

// Writes bytes to a file that must not exist yet, created exclusively and
// never through a link, and syncs it to disk. False on failure, after which
// nothing is left under the name.
bool WriteNewFile(std::string_view name, std::span<const uint8_t> bytes);

// Reads a file that must be a regular file under exactly this name (never
// through a link, never waiting on a pipe or device), handing its bytes to
// `take` chunk by chunk. False when it is no such file or cannot be read.
bool ReadRegularFile(std::string_view name, const std::function<void(const uint8_t*, size_t)>& take);

// Syncs the folder that holds a name, so that renames in it reach the disk.
bool SyncFolderOf(std::string_view name);

}  // namespace host
