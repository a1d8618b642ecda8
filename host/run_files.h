// The files one run reads and writes, so that no output of the run replaces
// another of them: every input it has read and every output it has created.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "host/files.h"

namespace host {

class RunFiles {
public:
    // The reason given when an output would meet one of the run's files.
    static constexpr std::string_view kSameFile = "Same file as another file of this run";

    // Remembers a file the run reads (by the identity of the open file or of a name).
    void AddInput(const File& file) { AddInput(file.identity()); }
    void AddInput(std::string_view name) { AddInput(IdentityOf(name)); }
    void AddInput(FileIdentity id) {
        if (id.valid) inputs_.push_back(id);
    }
    // Whether an output of this name would meet an input (same device and inode)
    // or an earlier output (same folder and last name).
    bool Meets(std::string_view name) const;
    // Remembers an output just created under this name.
    void AddOutput(std::string_view name);

private:
    // Where a name lives: its folder's identity and its last component.
    struct Place {
        FileIdentity folder;
        std::string base;
    };
    static Place PlaceOf(std::string_view name);

    std::vector<FileIdentity> inputs_;
    std::vector<Place> outputs_;
};

}  // namespace host
