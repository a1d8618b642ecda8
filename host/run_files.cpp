/*
 * Tells whether a new output would land on a file of the run, matching inputs by file identity and
 * earlier outputs by folder identity plus last component, so two spellings of one folder still
 * agree.
 */
#include "host/run_files.h"

#include "host/devices.h"

namespace host {

// The folder part of a host path ("." when it has none) and its last component.
RunFiles::Place RunFiles::PlaceOf(std::string_view name) {
    std::string path = HostPath(name);
    size_t slash = path.rfind('/');
    Place p;
    if (slash == std::string::npos) {
        p.folder = IdentityOf(".");
        p.base = path;
    } else {
        // For "/a" the slash is at 0 and the part before it would be empty, so the root is named
        // outright.
        p.folder = IdentityOf(slash == 0 ? std::string("/") : path.substr(0, slash));
        p.base = path.substr(slash + 1);
    }
    return p;
}

bool RunFiles::Meets(std::string_view name) const {
    if (DeviceOf(name) != Device::None) return false;
    FileIdentity id = IdentityOf(name);
    for (const FileIdentity& in : inputs_)
        if (id == in) return true;
    Place p = PlaceOf(name);
    // AddOutput stores no place without a valid folder either.
    if (!p.folder.valid) return false;
    for (const Place& out : outputs_)
        if (out.folder == p.folder && out.base == p.base) return true;
    return false;
}

void RunFiles::AddOutput(std::string_view name) {
    if (DeviceOf(name) != Device::None) return;
    Place p = PlaceOf(name);
    if (p.folder.valid) outputs_.push_back(std::move(p));
}

}  // namespace host
