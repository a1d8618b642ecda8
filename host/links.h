// What a name holds, second names of a file, and renames that last.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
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
