// The INCLUDE search and the make rule of -d, built on their own.
#include <gtest/gtest.h>

#include <filesystem>

#include "asm/dependency_file.h"
#include "asm/file_access.h"
#include "asm/include_search.h"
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
    rule.Write(files, rule_name, "prog.asm");
    // With no other output written, the rule's own file is its target.
    EXPECT_EQ(folder.ReadText("prog.d"), rule_name + ": prog.asm defs.lib my\\ macros.lib\r\n" +
                                             "defs.lib:\r\nmy\\ macros.lib:\r\n");
    EXPECT_GT(heap.used(), 0u);
}

}  // namespace
}  // namespace tvx
