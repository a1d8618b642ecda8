// Shared helpers of the librarian tests: REL fixtures, a scratch folder, runs
// (the shared parts come from tests/support).
#pragma once

#include <gtest/gtest.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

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
    // Runs TVR in a child process as a user with no rights of its own on the
    // test's files: "nobody" when the tests run as the superuser (who may write
    // any file), the user itself otherwise. The folder is opened to that user.
    // False when there is no such user.
    bool RunWithoutRights(const std::vector<std::string>& args, RunResult& result) {
        const struct passwd* nobody = ::getpwnam("nobody");
        bool drop = ::geteuid() == 0;
        if (drop && !nobody) return false;
        ::chmod(".", 0777);
        uid_t uid = drop ? nobody->pw_uid : 0;
        gid_t gid = drop ? nobody->pw_gid : 0;
        pid_t child = ::fork();
        if (child == 0) {
            if (drop && (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0)) ::_exit(99);
            host::Console console = host::Console::captured();
            int status = tvr::Run(console, args);
            WriteText("child.err", console.ErrText());
            ::_exit(status);
        }
        int wait_status = 0;
        EXPECT_EQ(::waitpid(child, &wait_status, 0), child);
        EXPECT_TRUE(WIFEXITED(wait_status) && WEXITSTATUS(wait_status) != 99);
        result.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -1;
        result.err = ReadText("child.err");
        std::filesystem::remove("child.err");
        return true;
    }
};

}  // namespace tvr_test
