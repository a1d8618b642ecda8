// The command line beyond the usage text: --help and --version, the quiet
// option, the INCLUDE search with -i, and the make rule of -d.
#include <gtest/gtest.h>

#include <string>

#include "asm/options.h"
#include "asm_harness.h"
#include "host/version.h"

namespace tvx::testing {
namespace {

TEST(CommandLine, QuietIncludeFolderAndDependencyOptions) {
    struct C {
        const char* text;
        bool ok;
        bool q, d;
        const char* dependency_name;
        std::vector<std::string> folders;
    };
    const C cases[] = {
        {"-q", true, true, false, "", {}},
        {"-Qnq", true, false, false, "", {}},
        {"-d", true, false, true, "", {}},
        {"-d deps/p", true, false, true, "deps/p.d", {}},
        {"-ddeps.mk -q", true, true, true, "deps.mk", {}},
        {"-nd", true, false, false, "", {}},
        {"-i inc", true, false, false, "", {"inc"}},
        {"-iinc -I \"lib\" -i inc", true, false, false, "", {"inc", "lib", "inc"}},
        {"-qi inc", true, true, false, "", {"inc"}},  // i ends the word's letters
        {"-ir", true, false, false, "", {"r"}},        // the rest of the word is the folder
        {"-xd", true, false, false, "", {}},           // d is the name of the cross-reference file
        {"-i", false, false, false, "", {}},           // -i needs its folder
        {"-i -q", false, false, false, "", {}},
        {"-ni inc", false, false, false, "", {}},
    };
    for (const C& c : cases) {
        OptionSwitches o;
        EXPECT_EQ(ParseOptions(c.text, o, "p.asm"), c.ok) << c.text;
        if (!c.ok) continue;
        EXPECT_EQ(o.quiet, c.q) << c.text;
        EXPECT_EQ(o.make_rule, c.d) << c.text;
        EXPECT_EQ(o.dependency_name, c.dependency_name) << c.text;
        EXPECT_EQ(o.include_folders, c.folders) << c.text;
    }
}

TEST(CommandLine, HelpAndVersionAsTheOnlyArgument) {
    host::Console help = host::Console::captured();
    EXPECT_EQ(tvx::Run(help, {"--help"}), 0);
    EXPECT_EQ(help.ErrText(), "");
    const std::string& text = help.OutText();
    EXPECT_EQ(text.rfind("Usage:\ttvx6502 [d:]filename[.ext] [options]\r\n", 0), 0u) << text;
    // One line per option, each with what it does.
    for (const OptionRow& row : OptionTable())
        EXPECT_NE(text.find(std::string("\r\n  -[n]") + row.letter + " "), std::string::npos) << row.letter;
    for (const char* word : {"\r\n  -i folder ", "\r\n  --help ", "\r\n  --version "})
        EXPECT_NE(text.find(word), std::string::npos) << word;

    host::Console version = host::Console::captured();
    EXPECT_EQ(tvx::Run(version, {"--version"}), 0);
    EXPECT_EQ(version.OutText(), "tvx6502 (tvkit) " + std::string(host::KitVersion()) + ", TVX6502 v1.85L\r\n");
    EXPECT_EQ(version.ErrText(), "");

    // Anywhere else they are what they were: a source name, an option word.
    host::Console source = host::Console::captured();
    EXPECT_EQ(tvx::Run(source, {"--help", "-r"}), 255);
    EXPECT_NE(source.ErrText().find("Cannot open:  --help.asm"), std::string::npos) << source.ErrText();
    AsmFolder folder;
    folder.Write("p.asm", "\tNOP\n");
    RunResult word = folder.run("p.asm", {"--version"});
    EXPECT_EQ(word.status, 255);
    EXPECT_NE(word.err.find("Usage:"), std::string::npos);
}

TEST(CommandLine, QuietLeavesOutTheBannerAndProgressAndMovesErrorLines) {
    AsmFolder folder;
    folder.Write("ok.asm", "\tINCLUDE '" + folder.path("defs") + "'\n\tNOP\n");
    folder.Write("defs.lib", "\tNOP\n");
    folder.Write("bad.asm", "\tNOP 1\n");

    RunResult ok = folder.run("ok.asm", {"-q"});
    EXPECT_EQ(ok.status, 0);
    EXPECT_EQ(ok.out, "");
    EXPECT_EQ(ok.err, "");  // a run without errors ends silently
    EXPECT_TRUE(folder.exists("ok.hex"));

    const std::string error_text = "0000 EA         \tNOP 1\r\n                \t    ^\r\n" + folder.path("bad.asm") +
                                   ": Line 1: Error 4:  Extraneous characters on line\r\n\r\n";
    RunResult loud = folder.run("bad.asm");
    EXPECT_NE(loud.out.find(error_text), std::string::npos) << loud.out;

    RunResult bad = folder.run("bad.asm", {"-q"});
    EXPECT_EQ(bad.status, 255);
    EXPECT_EQ(bad.out, "");
    EXPECT_EQ(bad.err, error_text + "\r\n1 error\r\n");

    // -e still takes the error lines; the console listing keeps them and
    // standard error gets them too.
    RunResult to_file = folder.run("bad.asm", {"-q", "-e"});
    EXPECT_EQ(to_file.out, "");
    EXPECT_EQ(to_file.err, "\r\n1 error\r\n");
    std::vector<uint8_t> err_file = folder.Read("bad.err");
    EXPECT_EQ(std::string(err_file.begin(), err_file.end()), error_text);
    RunResult listing = folder.run("bad.asm", {"-q", "-c"});
    EXPECT_NE(listing.out.find("NOP 1\r\n"), std::string::npos) << listing.out;
    EXPECT_EQ(listing.out.find("Talvane Macro Assembler\r\n"), std::string::npos);
    EXPECT_EQ(listing.err, error_text + "\r\n1 error\r\n");

    // A usage error shows the banner and the usage text as before.
    RunResult usage = folder.run("ok.asm", {"-q", "x"});
    EXPECT_EQ(usage.status, 255);
    EXPECT_NE(usage.out.find("Talvane Macro Assembler"), std::string::npos);
}

TEST(CommandLine, IncludeSearchOrder) {
    AsmFolder folder;
    std::filesystem::create_directories(folder.folder() / "one");
    std::filesystem::create_directories(folder.folder() / "two");
    folder.Write("src.asm", "\tINCLUDE 'near'\n\tINCLUDE 'far'\n\tINCLUDE 'both'\n\tEND\n");
    folder.Write("near.lib", "\tDB 1\n");         // beside the including file
    folder.Write("one/far.lib", "\tDB 2\n");      // only in the first -i folder
    folder.Write("one/both.lib", "\tDB 3\n\tNOP 9\n");
    folder.Write("two/both.lib", "\tDB 4\n");     // the first folder wins
    folder.Write("two/near.lib", "\tDB 5\n");     // the including file's folder comes first
    const std::string one = folder.path("one"), two = folder.path("two");

    RunResult r = folder.run("src.asm", {"-i", one, "-i" + two});
    EXPECT_EQ(r.status, 255);  // the NOP 9 in one/both.lib
    EXPECT_NE(r.out.find("Reading " + folder.path("near.lib") + "\r\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Reading " + one + "/far.lib\r\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Reading " + one + "/both.lib\r\n"), std::string::npos) << r.out;
    // The second pass replays the stored copy and names the file as it was found.
    EXPECT_NE(r.out.find(one + "/both.lib: Line 2: Error 4:"), std::string::npos) << r.out;
    std::vector<uint8_t> hex_file = folder.Read("src.hex");
    EXPECT_EQ(std::string(hex_file.begin(), hex_file.end()).substr(0, 17), ":04000000010203EA");

    // Without the folders the name fails as before.
    RunResult missing = folder.run("src.asm");
    EXPECT_EQ(missing.status, 255);
    EXPECT_NE(missing.err.find("\r\nCannot open:  far.lib\r\n"), std::string::npos) << missing.err;
}

TEST(CommandLine, DependencyRuleNamesTheOutputsAndTheFilesRead) {
    AsmFolder folder;
    std::filesystem::create_directories(folder.folder() / "inc dir");
    std::filesystem::create_directories(folder.folder() / "more");
    folder.Write("p.asm", "\tCSEG\n\tINCLUDE 'a'\n\tINCLUDE 'a'\n\tINCLUDE 'inc dir/b'\n\tINCLUDE 'c$#'\n\tNOP\n");
    folder.Write("a.lib", "\tNOP\n");
    folder.Write("inc dir/b.lib", "\tNOP\n");
    folder.Write("more/c$#.lib", "\tNOP\n");
    const std::string p = folder.path("p");
    RunResult r = folder.run("p.asm", {"-q", "-d", "-p", "-i", folder.path("more")});
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<uint8_t> rule = folder.Read("p.d");
    // Each INCLUDE file once, blanks, "#" and "$" escaped for make.
    const std::string a = folder.path("a.lib"), b = folder.path("inc\\ dir/b.lib"), c = folder.path("more/c$$\\#.lib");
    EXPECT_EQ(std::string(rule.begin(), rule.end()), p + ".rel " + p + ".prn: " + p + ".asm " + a + " " + b + " " + c +
                                                         "\r\n" + a + ":\r\n" + b + ":\r\n" + c + ":\r\n");

    RunResult named = folder.run("p.asm", {"-d" + folder.path("deps/") + "x", "-i", folder.path("more")});
    EXPECT_EQ(named.status, 255);  // deps/ does not exist: an output not written
    EXPECT_NE(named.err.find("Cannot open:  " + folder.path("deps/x.d")), std::string::npos) << named.err;
    EXPECT_TRUE(folder.exists("p.rel"));
    RunResult off = folder.run("p.asm", {"-d" + folder.path("x"), "-nd", "-i", folder.path("more")});
    EXPECT_EQ(off.status, 0) << off.err;
    EXPECT_FALSE(folder.exists("x.d"));
}

}  // namespace
}  // namespace tvx::testing
