// Test support shared by the tests of all the kit's programs: a scratch folder
// for the files of one test, the result of one in-process run, and the golden
// files of the end-to-end cases.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "host/console.h"
#include "host/fault_hook.h"

namespace tvkit_test {

using Bytes = std::vector<uint8_t>;

// A fresh folder of its own below the system's temporary folder, removed with
// the object. Names are relative to the folder.
class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& folder() const { return dir_; }
    // Full path of a name in the folder.
    std::string path(const std::string& name) const;
    void Write(const std::string& name, std::string_view bytes) const;
    void Write(const std::string& name, const Bytes& bytes) const;
    std::string ReadText(const std::string& name) const;
    Bytes ReadBytes(const std::string& name) const;
    bool exists(const std::string& name) const;

private:
    std::filesystem::path dir_;
};

// A test whose current folder is a scratch folder of its own while it runs:
// the folder work/ below it, so that names with "../" stay inside the scratch
// folder. Names are relative to the current folder.
class ScratchFolderTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    void WriteFile(const std::string& name, const Bytes& bytes) const;
    void WriteText(const std::string& name, std::string_view text) const;
    std::string ReadText(const std::string& name) const;
    Bytes ReadBytes(const std::string& name) const;
    bool exists(const std::string& name) const;

    std::string dir_;  // the current folder during the test
    std::string old_dir_;

private:
    std::unique_ptr<ScratchFolder> scratch_;
};

// What one in-process run of a program left: its exit status and console texts.
struct RunResult {
    int status = 0;
    std::string out;
    std::string err;
};

// Runs a program's library entry once on a captured console, with the host's
// fault hook when one is given.
template <class Settings>
RunResult RunCaptured(int (*run)(host::Console&, const std::vector<std::string>&, const Settings&),
                      const std::vector<std::string>& args, const Settings& settings,
                      host::FaultHook* fault_hook = nullptr) {
    host::Console console = host::Console::captured();
    console.set_fault_hook(fault_hook);
    RunResult r;
    r.status = run(console, args, settings);
    r.out = console.OutText();
    r.err = console.ErrText();
    return r;
}

// A file of the end-to-end cases, by its name below tests/cases (for example a
// usage text's golden file "tvk/usage/expected/stderr"), exactly as it is.
std::string CaseFile(const std::string& name);

}  // namespace tvkit_test
