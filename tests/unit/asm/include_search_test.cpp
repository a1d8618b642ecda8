// The INCLUDE search and the make rule of -d, built on their own.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "asm/outputs/dependency_file.h"
#include "asm/file_access.h"
#include "asm/input/include_search.h"
#include "asm_harness.h"
#include "host/console.h"
#include "tests/support/scratch_folder.h"

namespace tvx {
namespace {

// A name that does not open as it stands is looked for beside the including
// file first, then in the -i folders in order; the second pass gets the name
// found from FoundAs, and each result is charged once.
TEST(IncludeSearchComponent, LooksBesideTheIncluderThenInTheFoldersInOrder) {
    tvkit_test::ScratchFolder folder;
    for (const char* sub : {"src", "one", "two"}) std::filesystem::create_directory(folder.folder() / sub);
    folder.Write("src/main.asm", "");
    folder.Write("src/both.lib", "");
    folder.Write("one/both.lib", "");
    folder.Write("one/first.lib", "");
    folder.Write("two/first.lib", "");
    folder.Write("two/second.lib", "");
    host::Console console = host::Console::captured();
    testing::TestHeap heap{uint64_t{1} << 30};
    FileAccess files(console);
    IncludeSearch search(heap, files);
    const std::string includer = folder.path("src/main.asm");
    const std::vector<std::string> folders = {folder.path("one"), folder.path("two") + "/"};

    struct Case {
        std::string typed, found;
    } cases[] = {
        {"both.lib", folder.path("src") + "/both.lib"},
        {"first.lib", folder.path("one") + "/first.lib"},
        {"second.lib", folder.path("two") + "/second.lib"},
    };
    for (const Case& c : cases) {
        std::string name = c.typed;
        EXPECT_NE(search.Open(name, includer, folders), nullptr) << c.typed;
        EXPECT_EQ(name, c.found);
        EXPECT_EQ(search.FoundAs(includer, c.typed), c.found);
    }
    const uint64_t charged = heap.used();
    EXPECT_GT(charged, 0u);
    std::string again = "first.lib";
    EXPECT_NE(search.Open(again, includer, folders), nullptr);
    EXPECT_EQ(heap.used(), charged);  // a result is remembered once

    // Not found anywhere, and absolute names are never searched.
    for (std::string typed : {std::string("none.lib"), std::string("/none/first.lib")}) {
        std::string name = typed;
        EXPECT_EQ(search.Open(name, includer, folders), nullptr) << typed;
        EXPECT_EQ(name, typed);
        EXPECT_EQ(search.FoundAs(includer, typed), typed);
    }
    // Another including file has results of its own.
    EXPECT_EQ(search.FoundAs(folder.path("other.asm"), "first.lib"), "first.lib");
}

// Each INCLUDE file is a prerequisite once, in the order first read, and has
// an empty rule of its own; blanks are escaped as make reads them.
TEST(DependencyRuleComponent, ListsEachIncludeOnceInTheOrderRead) {
    tvkit_test::ScratchFolder folder;
    host::Console console = host::Console::captured();
    testing::TestHeap heap{uint64_t{1} << 30};
    FileAccess files(console);
    files.Configure(true, true);
    DependencyRule rule(heap);
    rule.NoteInclude("defs.lib");
    rule.NoteInclude("my macros.lib");
    rule.NoteInclude("defs.lib");
    const std::string rule_name = folder.path("prog.d");
    rule.Write(files, rule_name, "prog.asm", false);
    // With no other output written, the rule's own file is its target.
    EXPECT_EQ(folder.ReadText("prog.d"), rule_name + ": prog.asm defs.lib my\\ macros.lib\r\n" +
                                             "defs.lib:\r\nmy\\ macros.lib:\r\n");
    EXPECT_GT(heap.used(), 0u);
}


// A source or INCLUDE file that is not a regular file (/dev/zero through a
// link, a FIFO that no one writes) never ends or never opens: it is refused as
// a file that cannot be opened, at once. NUL stays an empty file. Each run is a
// child process, so that a run that waits ends the test as a failure.
TEST(IncludeFiles, OnlyRegularFilesAreRead) {
    struct Case {
        const char* what;
        const char* source;       // the file assembled
        const char* include;      // what a.asm includes, or empty
        int status;
        const char* message;      // on standard error, or empty
    };
    const Case cases[] = {
        {"a source that is a link to /dev/zero", "zero.asm", "", 255, "\r\nCannot open:  zero.asm\r\n"},
        {"an INCLUDE that is a link to /dev/zero", "a.asm", "zero", 255, "\r\nCannot open:  zero.lib\r\n"},
        {"an INCLUDE of a FIFO without a writer", "a.asm", "fifo", 255, "\r\nCannot open:  fifo.lib\r\n"},
        {"an INCLUDE of NUL", "a.asm", "NUL", 0, ""},
    };
    for (const Case& c : cases) {
        testing::AsmFolder folder;
        std::filesystem::create_symlink("/dev/zero", folder.path("zero.asm"));
        std::filesystem::create_symlink("/dev/zero", folder.path("zero.lib"));
        ASSERT_EQ(::mkfifo(folder.path("fifo.lib").c_str(), 0600), 0);
        folder.Write("a.asm", std::string("\tNOP\n\tINCLUDE '") + c.include + "'\n\tEND\n");
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::alarm(20);  // a run that waits ends here
            std::filesystem::current_path(folder.folder());
            host::Console console = host::Console::captured();
            int status = tvx::Run(console, {c.source, "-q"});
            folder.Write("err.txt", console.ErrText());
            ::_exit(status);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status)) << c.what << ": the run did not end";
        EXPECT_EQ(WEXITSTATUS(status), c.status) << c.what;
        std::string err = folder.ReadText("err.txt");
        if (*c.message) {
            EXPECT_NE(err.find(c.message), std::string::npos) << c.what << "\n" << err;
        }
    }
}

// An INCLUDE of a file that is open in the INCLUDE stack (the main file, or an
// INCLUDE file not yet ended, under any name of it) is error 29 at the INCLUDE
// line with the loop's names, and includes nothing; a file included again after
// it ended is no loop.
TEST(IncludeLoops, AFileOpenInTheStackIsNotIncludedAgain) {
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> files;  // name, text
        const char* link;                                        // a link "name>target", or empty
        int status;
        std::string bytes;
        std::vector<std::string> errors;  // the message lines
    };
    const Case cases[] = {
        {"a file that includes itself", {{"a.asm", "\tNOP\n\tINCLUDE 'a.asm'\n\tNOP\n"}}, "", 255, "EA EA",
         {"a.asm: Line 2: Error 29:  File included within itself - INCLUDE ignored - a.asm -> a.asm"}},
        {"through another file",
         {{"a.asm", "\tINCLUDE 'b'\n\tDB 1\n"}, {"b.lib", "\tDB 2\n\tINCLUDE 'a.asm'\n\tDB 3\n"}}, "", 255,
         "02 03 01", {"b.lib: Line 2: Error 29:  File included within itself - INCLUDE ignored - a.asm -> b.lib -> a.asm"}},
        {"under another name of the same file", {{"a.asm", "\tINCLUDE 'alias'\n\tDB 1\n"}}, "alias.lib>a.asm",
         255, "01", {"a.asm: Line 1: Error 29:  File included within itself - INCLUDE ignored - a.asm -> alias.lib"}},
        {"one file twice, one after the other",
         {{"a.asm", "\tINCLUDE 'b'\n\tINCLUDE 'b'\n"}, {"b.lib", "\tDB 2\n"}}, "", 0, "02 02", {}},
    };
    for (const Case& c : cases) {
        testing::AsmFolder folder;
        // The names are relative to the folder, which is the current one, so
        // that the message lines stay within the listing's width.
        const std::filesystem::path back = std::filesystem::current_path();
        std::filesystem::current_path(folder.folder());
        for (const auto& [name, text] : c.files) folder.Write(name, text);
        if (*c.link) {
            std::string link = c.link;
            std::filesystem::create_symlink(link.substr(link.find('>') + 1), folder.path(link.substr(0, link.find('>'))));
        }
        host::Console console = host::Console::captured();
        testing::RunResult r;
        r.status = tvx::Run(console, {"a.asm", "-r", "-nh", "-ns", "-q"});
        r.err = console.ErrText();
        EXPECT_EQ(r.status, c.status) << c.what << "\n" << r.err;
        EXPECT_EQ(testing::hex(testing::placed_bytes(folder.Read("a.rel"))), c.bytes) << c.what;
        // The message lines.
        std::vector<std::string> errors;
        for (size_t i = r.err.find(": Error "); i != std::string::npos; i = r.err.find(": Error ", i + 1)) {
            size_t start = r.err.rfind('\n', i) + 1;
            std::string line = r.err.substr(start, r.err.find('\r', i) - start);
            errors.push_back(line);
        }
        EXPECT_EQ(errors, c.errors) << c.what << "\n" << r.err;
        std::filesystem::current_path(back);
    }
}

}  // namespace
}  // namespace tvx
