// Shared helpers of the librarian tests: REL fixtures, a scratch folder, runs
// (the shared parts come from tests/support).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "host/fault_hook.h"
#include "librarian/librarian.h"
#include "rel_builder.h"
#include "scratch_folder.h"

namespace tvr_test {

using tvkit_test::Bytes;
using tvkit_test::ModuleBytes;
using tvkit_test::RelFile;
using tvkit_test::RunResult;

// The banner lines as TVR prints them, then the empty line after the names.
inline const std::string kBanner =
    "\r\nTalvane Library Manager\r\n"
    "Relocatable object module librarian for PC-DOS v2.0 (TVR v1.11L)\r\n";

// Each test runs in a fresh scratch folder of its own.
class LibrarianTest : public tvkit_test::ScratchFolderTest {
protected:
    Bytes ReadFile(const std::string& name) const { return ReadBytes(name); }

    // Runs TVR with these arguments after the program name.
    RunResult tvr(const std::vector<std::string>& args,
                  uint64_t heap_limit = host::HeapBudget::kDefaultLimit) {
        tvr::RunSettings settings;
        settings.heap_limit = heap_limit;
        return tvr(args, settings);
    }
    // The same with the run settings given in full, and the host's fault hook.
    RunResult tvr(const std::vector<std::string>& args, const tvr::RunSettings& settings,
                  host::FaultHook* fault_hook = nullptr) {
        return tvkit_test::RunCaptured(tvr::Run, args, settings, fault_hook);
    }
};

}  // namespace tvr_test
