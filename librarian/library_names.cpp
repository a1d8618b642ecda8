#include "librarian/library_names.h"

#include <cstdint>
#include <string_view>

#include "host/devices.h"
#include "host/links.h"
#include "librarian/file_names.h"
#include "librarian/usage.h"
#include "objfmt/link_item.h"

namespace tvr {
namespace {

// The host path with the extension of its last component (from its first ".")
// replaced: the temporary and backup names beside a file reached through links.
std::string BesideFile(const std::string& path, std::string_view extension) {
    size_t base = path.rfind('/');
    base = base == std::string::npos ? 0 : base + 1;
    size_t dot = path.find('.', base);
    return path.substr(0, dot) + std::string(extension);
}

// Whether a file looks like a REL file: it starts as a module does (with a
// ProgramName item) or is an empty library, and ends with the EndFile byte.
bool LooksLikeRelFile(const std::string& path) {
    uint8_t first = 0, last = 0;
    if (!host::FirstAndLastByte(path, first, last)) return false;
    constexpr uint8_t kProgramNameStart = 0x84;  // the 7 bits 0x42, then the name's first bit
    return last == objfmt::kEndFileByte &&
           ((first & 0xFE) == kProgramNameStart || first == objfmt::kEndFileByte);
}

// Another library in the library's folder whose name has the same stem (the
// text up to the first "."), and so the same temporary and backup names; the
// first such name in byte order, or empty. A temporary or backup name is none.
std::string LibraryOfTheSameStem(const LibraryNames& n) {
    std::string path = host::HostPath(n.file);
    size_t slash = path.rfind('/');
    std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    std::string base = path.substr(folder.size());
    size_t dot = base.find('.');
    if (dot == std::string::npos) return {};
    std::string other;
    host::ForEachNameStartingWith(folder, base.substr(0, dot + 1), [&](std::string_view name) {
        if (name == base || name.ends_with(kTemporaryExtension) || name.ends_with(kBackupExtension)) return;
        if (!other.empty() && name >= other) return;
        if (LooksLikeRelFile(folder + std::string(name))) other = std::string(name);
    });
    return other;
}

}  // namespace

void BuildLibraryNames(Librarian& lib, const std::string& argument) {
    using host::ExtensionRule;
    LibraryNames& n = lib.names;
    n.library = FileNameWithExtension(argument, kRelExtension, ExtensionRule::KeepTyped);
    n.file = host::FollowLinks(n.library);
    if (n.file == n.library) {
        n.temporary = FileNameWithExtension(n.library, kTemporaryExtension, ExtensionRule::Replace);
        n.backup = FileNameWithExtension(n.library, kBackupExtension, ExtensionRule::Replace);
    } else {
        n.temporary = BesideFile(n.file, kTemporaryExtension);
        n.backup = BesideFile(n.file, kBackupExtension);
    }
    Progress(lib, "\n");
    if (host::DeviceOf(n.file) != host::Device::None) return;
    std::string other = LibraryOfTheSameStem(n);
    if (other.empty()) return;
    n.temporary = n.file + std::string(kTemporaryExtension);
    n.backup = n.file + std::string(kBackupExtension);
    Progress(lib, n.library + " shares its stem with " + other + ": temporary " + n.temporary + ", backup " +
                      n.backup + "\n");
}

}  // namespace tvr
