// Runs the assembler twice on the same folder: once trying every alternative of the
// syntax network in table order, once with the walk's shortcut, and compares the
// status, the console texts and every file the runs leave. The shortcut may only
// save work, never change a byte. Used by the walk fuzz target and the unit tests.
#pragma once

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <system_error>
#include <vector>

#include "asm/assembler.h"
#include "host/console.h"

namespace fuzz {

// What one run leaves: its status, its console texts and its folder.
struct RunTrace {
    int status = 0;
    std::string out, err;
    std::map<std::string, std::string> entries;  // path in the folder: file bytes, or the kind of entry
};

// Every entry below a folder, a regular file with its bytes and anything else by its kind.
inline std::map<std::string, std::string> FolderEntries(const std::filesystem::path& folder) {
    namespace fs = std::filesystem;
    std::map<std::string, std::string> entries;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        std::string name = fs::relative(it->path(), folder, ec).string();
        fs::file_status st = it->symlink_status(ec);
        if (fs::is_symlink(st)) {
            entries[name] = "<link to " + fs::read_symlink(it->path(), ec).string() + ">";
        } else if (fs::is_directory(st)) {
            entries[name] = "<folder>";
        } else if (fs::is_regular_file(st)) {
            std::ifstream f(it->path(), std::ios::binary);
            entries[name].assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
        } else {
            entries[name] = "<other>";
        }
    }
    return entries;
}

// Runs the assembler once with the settings and records what it leaves in the folder.
inline RunTrace TraceRun(const std::filesystem::path& folder, const std::vector<std::string>& args,
                         const tvx::RunSettings& settings) {
    host::Console console = host::Console::captured();
    RunTrace trace;
    trace.status = tvx::Run(console, args, settings);
    trace.out = console.OutText();
    trace.err = console.ErrText();
    trace.entries = FolderEntries(folder);
    return trace;
}

// Where two traces first differ, in words; empty when they are the same.
inline std::string FirstDifference(const RunTrace& every_node, const RunTrace& shortcut) {
    if (every_node.status != shortcut.status)
        return "status " + std::to_string(every_node.status) + " walking every node, " +
               std::to_string(shortcut.status) + " with the shortcut";
    if (every_node.out != shortcut.out) return "standard output differs";
    if (every_node.err != shortcut.err) return "standard error differs";
    for (const auto& [name, bytes] : every_node.entries) {
        auto other = shortcut.entries.find(name);
        if (other == shortcut.entries.end()) return name + " is left only when walking every node";
        if (other->second != bytes) return name + " differs";
    }
    for (const auto& entry : shortcut.entries)
        if (!every_node.entries.contains(entry.first)) return entry.first + " is left only with the shortcut";
    return {};
}

// Both runs of one command on the folder, which is put back as it was between them;
// afterwards it holds what the run with the shortcut left.
struct WalkComparison {
    RunTrace every_node, shortcut;
    std::string difference;  // empty: the same
};

inline WalkComparison CompareWalks(const std::filesystem::path& folder, const std::vector<std::string>& args,
                                   tvx::RunSettings settings) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path saved = folder;
    saved += ".walk-saved";
    fs::remove_all(saved, ec);
    fs::copy(folder, saved, fs::copy_options::recursive | fs::copy_options::copy_symlinks, ec);

    WalkComparison c;
    settings.walk_every_node = true;
    c.every_node = TraceRun(folder, args, settings);
    for (const auto& entry : fs::directory_iterator(folder, ec)) fs::remove_all(entry.path(), ec);
    for (const auto& entry : fs::directory_iterator(saved, ec))
        fs::copy(entry.path(), folder / entry.path().filename(),
                 fs::copy_options::recursive | fs::copy_options::copy_symlinks, ec);
    fs::remove_all(saved, ec);
    settings.walk_every_node = false;
    c.shortcut = TraceRun(folder, args, settings);
    c.difference = FirstDifference(c.every_node, c.shortcut);
    return c;
}

}  // namespace fuzz
