// The walk's shortcut changes no output. The assembler commands of the end-to-end
// cases, the fuzz seeds and reproducers and the benchmark generator's program are
// each assembled walking every node of the syntax network and with the shortcut,
// and every status, console text and file must come out the same. (Every source of
// the other unit tests goes through the same check in AsmFolder::run.)
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "asm/recognizer/direct_path.h"
#include "asm/recognizer/routines.h"
#include "asm/recognizer/statement.h"
#include "asm/recognizer/syntax_network.h"
#include "asm_harness.h"
#include "fuzz/assembler_run.h"
#include "fuzz/assembler_walk.h"

namespace tvx::testing {
namespace {

namespace fs = std::filesystem;

// This has to be an absolute path: the end-to-end test opens a case's "cmd" file when the working
// folder has already changed, and a relative path would then point into the temporary folder.
const fs::path kSourceTree = TVKIT_SOURCE_DIR;

// Works in a folder while it lives, as the programs of a case do.
class InFolder {
public:
    // The old folder is saved in the initializer, before the body changes it. The working folder
    // belongs to the whole process, so two of these must nest, never overlap in different threads.
    explicit InFolder(const fs::path& folder) : back_(fs::current_path()) { fs::current_path(folder); }
    // Callers declare the InFolder after its AsmFolder. Locals are destroyed in reverse order, so
    // the process has left the folder before the AsmFolder goes, also when a failed ASSERT returns
    // early.
    ~InFolder() { fs::current_path(back_); }
    // A copy would change the working folder a second time when it is destroyed, at a moment no
    // caller expects.
    InFolder(const InFolder&) = delete;
    InFolder& operator=(const InFolder&) = delete;

private:
    fs::path back_;
};

std::string ReadFile(const fs::path& path) {
    // Binary mode keeps CR LF pairs and zero bytes as they are. A file that can't be opened gives
    // an empty string and no error, which is one reason the tests below check how much they found.
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// The entries of a folder in name order.
std::vector<fs::path> Sorted(const fs::path& folder) {
    std::vector<fs::path> paths;
    // The iterator promises no order, so the sort below makes runs and their failure lists
    // repeatable. Only direct entries are listed, and a folder that does not exist throws.
    for (const auto& entry : fs::directory_iterator(folder)) paths.push_back(entry.path());
    std::sort(paths.begin(), paths.end());
    return paths;
}

// The checked short ways are on: an edit of the rows they stand for turns them
// off without changing any output, so only this test sees it.
TEST(WalkEquivalence, CheckedShortWaysAreOn) {
    const ShortWays ways = CountShortWays();
    EXPECT_EQ(ways.expression_ends, 3u);  // ExprBinary, ExprClose and ExprEnd
    size_t calls = 0, operand_calls = 0;  // every CallNet of ExpressionNet, and of OperandExpressionNet
    // The expected numbers are counted from the network itself, so a row added with either
    // successor raises them too. Only a row that the short way no longer covers makes the two
    // sides differ.
    for (const SyntaxNode& node : SyntaxNetwork()) {
        if (node.routine != statement::CallNet) continue;
        if (node.successor == State::ExpressionNet) ++calls;
        if (node.successor == State::OperandExpressionNet) ++operand_calls;
    }
    // With no such call in the network, the comparison below would hold as 0 == 0 and prove
    // nothing.
    EXPECT_GT(operand_calls, 0u);
    EXPECT_EQ(ways.operand_value_calls, operand_calls);
    // Calls of both nets count as value calls, so an operand call is in both totals: 4 plain calls
    // and 3 operand calls would have to give 7 here and 3 above.
    EXPECT_EQ(ways.value_calls, calls + operand_calls);
}

// The statement forms the direct path takes, and the edges where it hands a
// statement to the walk, assembled both ways under the listing, the
// cross-reference, the REL module and a CPU without the 65C02's opcodes.
TEST(WalkEquivalence, DirectPathFormsAndTheirEdges) {
    // ASSERT, not EXPECT: when the rows do not hold, the test ends here and no source is
    // assembled.
    ASSERT_TRUE(DirectPathRowsHold());
    struct Source {
        // Serves as the stem of the file written and as the source argument of the command. A
        // blank in it does no harm, since the arguments are passed as a vector and not through a
        // shell.
        const char* name;
        const char* text;
    };
    // The place of a definition matters here. In "errors" ZP and ABS come last, so each use of
    // them is a forward reference, and DS 300 puts FAR beyond the reach of BNE and BBR. In
    // "between the passes" LATER is defined at the end, so IF LATER meets it undefined in the
    // first pass and as 1 in the second, and the RADIX 16 under it bears on how DB 10,11 is read.
    // Moving such lines changes what is tested.
    const Source sources[] = {
        {"forms",
         "; every addressing mode the direct path reads\r\n"
         "ZP      EQU     $12\r\n"
         "ABS     EQU     $1234\r\n"
         "VAL     =       5\r\n"
         "VAL     =       VAL+1\r\n"
         "        ORG     $0800\r\n"
         "START:  LDA     #VAL\r\n"
         "        LDA     #HIGH ABS\r\n"
         "        LDA     #LOW ABS+1\r\n"
         "        LDA     ZP\r\n"
         "        LDA     ABS,X\r\n"
         "        LDA     ZP,Y\r\n"
         "        LDA     (ZP),Y\r\n"
         "        LDA     (ZP,X)\r\n"
         "        LDA     (ZP)\r\n"
         "        STA     (ZP),Y\r\n"
         "        STA     ABS+2-1,X\r\n"
         "        ASL     A\r\n"
         "        INC     A\r\n"
         "        ROL     ZP,X\r\n"
         "        LDX     ZP,Y\r\n"
         "        LDY     ABS,X\r\n"
         "        BIT     #3\r\n"
         "        CPX     #1\r\n"
         "        CPY     ZP\r\n"
         "        TSB     ZP\r\n"
         "        STX     ZP,Y\r\n"
         "        STY     ZP,X\r\n"
         "        STZ     ZP\r\n"
         "        STZ     ABS,X\r\n"
         "        JMP     (ABS)\r\n"
         "        JMP     (ABS,X)\r\n"
         "        JSR     FWD\r\n"
         "        JMP     FWD\r\n"
         "        BNE     START\r\n"
         "        BEQ     $+4\r\n"
         "        BEQ     *+4\r\n"
         "        BBR     3,ZP,START\r\n"
         "        BBS     7,<ZP,FWD\r\n"
         "        RMB     2,ZP\r\n"
         "        SMB     7,ZP\r\n"
         "        PHX\r\n"
         "A1      LDA     FWD\r\n"
         "        LDA     FWDZ\r\n"
         "        LDA     ZP+1+1\r\n"
         "        LDA     (ZP+1),Y\r\n"
         "        LDA     <ABS\r\n"
         "        LDA     >ZP\r\n"
         "FWD:    DB      1,2,HIGH FWD,LOW FWD,'AB',\"C\",'D'+1\r\n"
         "        DW      FWD,FWD+2,FWD-START,$\r\n"
         "LONE\r\n"
         "LONE2:\r\n"
         "        LONE3\r\n"
         "        NOP     ; comment\r\n"
         "\r\n"
         "FWDZ    EQU     $40\r\n"
         "        END     START\r\n"},
        {"errors",
         "        ORG     $1000\r\n"
         "        LDA     UNDEF\r\n"
         "        LDA     #UNDEF+1\r\n"
         "        BNE     FAR\r\n"
         "        BBR     1,ZP,FAR\r\n"
         "        LDA     (ABS),Y\r\n"
         "        LDA     ZP,Z\r\n"
         "        LDX     ZP,X\r\n"
         "        LDA     A\r\n"
         "        ASL     A,X\r\n"
         "        LDA     #1 2\r\n"
         "        LDA     (ZP,Y)\r\n"
         "        LDA     (ZP),X\r\n"
         "        DB      1,,2\r\n"
         "        DW\r\n"
         "        EQU     5\r\n"
         "        BBR     8,ZP,*\r\n"
         "        SMB     1,ABS\r\n"
         "        STX     ABS,Y\r\n"
         "        JMP     (ABS\r\n"
         "        LDA     $+\r\n"
         "        LDA     9Q\r\n"
         "        DW      HIGH,LOW\r\n"
         "START   NOP\r\n"
         "START   NOP\r\n"
         "        DS      300\r\n"
         "FAR     NOP\r\n"
         "ZP      EQU     $12\r\n"
         "ABS     EQU     $1234\r\n"},
        {"module",
         "        EXTRN   EXT,EXT2\r\n"
         "        PUBLIC  ENTRY\r\n"
         "        CSEG\r\n"
         "ENTRY:  LDA     EXT\r\n"
         "        LDA     #HIGH EXT\r\n"
         "        LDA     #LOW ENTRY\r\n"
         "        STA     EXT+1,Y\r\n"
         "        LDA     (EXT),Y\r\n"
         "        DW      EXT,EXT+2,ENTRY,EXT2-1\r\n"
         "        DB      LOW EXT,HIGH ENTRY,EXT\r\n"
         "        JSR     EXT2\r\n"
         "        LDA     DATA\r\n"
         "        BNE     ENTRY\r\n"
         "        BNE     EXT\r\n"
         "        LDA     EXT+EXT2\r\n"
         "        LDA     ENTRY-DATA\r\n"
         "        ORG     DATA\r\n"
         "HERE    EQU     EXT\r\n"
         "THERE   EQU     HIGH ENTRY\r\n"
         "        DSEG\r\n"
         "DATA:   DB      0\r\n"
         "        END     ENTRY\r\n"},
        {"between the passes",
         "; lines whose reading the second pass must not take from the first's\r\n"
         "FOO     LDA     #1\r\n"
         "        IF      LATER\r\n"
         "        RADIX   16\r\n"
         "        ENDIF\r\n"
         "        DB      10,11\r\n"
         "        RADIX   10\r\n"
         "        LDA     ZP\x01\r\n"
         "        LDA     #12AB\r\n"
         "        LDA     FWD\r\n"
         "        STA     FWD,X\r\n"
         "        BNE     *+4\r\n"
         "        DW      $,LATER\r\n"
         "FOO     MACRO\r\n"
         "        NOP\r\n"
         "        ENDM\r\n"
         "        FOO\r\n"
         "VAL     =       1\r\n"
         "        DB      VAL\r\n"
         "VAL     =       VAL+1\r\n"
         "        DB      VAL\r\n"
         "        ORG     $+2\r\n"
         "FWD     EQU     $20\r\n"
         "LATER   EQU     1\r\n"
         "ZP      EQU     $30\r\n"},
        {"macros",
         "M       MACRO   P\r\n"
         "        LDA     #P#+1\r\n"
         "L       STA     P,X\r\n"
         "        ENDM\r\n"
         "        M       $20\r\n"
         "        IF      0\r\n"
         "        LDA     1\r\n"
         "        ELSE\r\n"
         "        LDA     2\r\n"
         "        ENDIF\r\n"
         "        M       $30\r\n"},
    };
    for (const Source& source : sources) {
        // Taken by value, because the source name is put in front of the options below.
        for (std::vector<std::string> options :
             {std::vector<std::string>{"-p", "-x"}, std::vector<std::string>{"-r", "-p", "-w"},
              std::vector<std::string>{"-m", "6502", "-p"}}) {
            // A new folder for each set of options, so that no output of one run is left for the
            // next.
            AsmFolder folder;
            folder.Write(std::string(source.name) + ".asm", source.text);
            InFolder in_folder(folder.folder());
            options.insert(options.begin(), source.name);
            fuzz::WalkComparison c = fuzz::CompareWalks(folder.folder(), options, RunSettings{});
            // Only the difference counts, not the status, because some sources are full of errors
            // on purpose. After the insertion options[1] is the first real option, "-p", "-r" or
            // "-m", which tells the three runs apart.
            EXPECT_EQ(c.difference, "") << source.name << " " << options[1];
        }
    }
}

// The direct path under budgets where the run fits, where the stored source
// is given up and the second pass reads the files again, and where the run
// fails: the benchmark program both ways.
TEST(WalkEquivalence, DirectPathUnderSmallBudgets) {
    AsmFolder folder;
    std::string command = std::string(TVKIT_GEN_ASM) + " " + folder.folder().string() + " 2000 >/dev/null";
    // The generator leaves its program in the folder, where the runs below name it as "prog".
    // Without it there is nothing to compare, hence the ASSERT.
    ASSERT_EQ(std::system(command.c_str()), 0);
    InFolder in_folder(folder.folder());
    bool fits = false, store_given_up = false, fails = false;
    for (uint64_t kib : std::initializer_list<uint64_t>{48, 64, 96, 128, 192, 256, 384, 512, 1024}) {
        RunSettings settings;
        // From KiB to bytes: 48 << 10 is 49152.
        settings.heap_limit = kib << 10;
        fuzz::WalkComparison c = fuzz::CompareWalks(folder.folder(), {"prog", "-p", "-w"}, settings);
        EXPECT_EQ(c.difference, "") << kib << " KiB";
        // This message is the only sign that the stored source was given up, since the run can
        // still end with status 0. If its wording changes, such runs count as fitting and the
        // check after the loop fails.
        const bool given_up = c.shortcut.out.find("Unable to store") != std::string::npos;
        fits = fits || (c.shortcut.status == 0 && !given_up);
        store_given_up = store_given_up || (c.shortcut.status == 0 && given_up);
        // A status other than 0 counts as a failure whether or not the message was printed, so
        // each budget falls into exactly one of the three groups.
        fails = fails || c.shortcut.status != 0;
    }
    // When the generated program or the memory it takes changes, the list of budgets may have to
    // change too, until each outcome occurs at least once. The message prints the flags in the
    // order fits, given up, fails.
    EXPECT_TRUE(fits && store_given_up && fails) << fits << store_given_up << fails;  // the budgets span the three
}

TEST(WalkEquivalence, EndToEndCasesOfTheAssembler) {
    int commands = 0;
    for (const fs::path& group : Sorted(kSourceTree / "tests" / "cases")) {
        if (!fs::is_directory(group)) continue;
        for (const fs::path& case_dir : Sorted(group)) {
            // A folder without a "cmd" file is no case and is passed over.
            if (!fs::exists(case_dir / "cmd")) continue;
            AsmFolder folder;
            // The input folder is optional. Symbolic links are copied as links, not as the files
            // they point to.
            if (fs::exists(case_dir / "in"))
                fs::copy(case_dir / "in", folder.folder(),
                         fs::copy_options::recursive | fs::copy_options::copy_symlinks);
            InFolder in_folder(folder.folder());
            std::istringstream lines(ReadFile(case_dir / "cmd"));
            // All lines of a case run in the same folder, in order, so a command can find files
            // that were there before it.
            for (std::string line; std::getline(lines, line);) {
                std::istringstream words(line);
                std::vector<std::string> args;
                // Words are split at blanks only, with no quoting or redirection as a shell has:
                // "tvx6502 prog -p" gives the three words, and the arguments "prog" and "-p" once
                // the program name is erased.
                for (std::string w; words >> w;) args.push_back(w);
                // Empty lines and commands of other programs are skipped, not run.
                if (args.empty() || args[0] != "tvx6502") continue;
                args.erase(args.begin());
                fuzz::WalkComparison c = fuzz::CompareWalks(folder.folder(), args, RunSettings{});
                EXPECT_EQ(c.difference, "") << case_dir.filename() << ": " << line;
                ++commands;
            }
        }
    }
    EXPECT_GT(commands, 20);  // the cases were found
}

// The differences the bundle runs found, in order.
std::vector<std::string>& Differences() {
    // The callback below has a fixed signature that returns only a status, so the texts reach the
    // test through this shared list. It outlives each bundle and must be cleared before the next.
    static std::vector<std::string> differences;
    return differences;
}

// Both walks of one bundle, in its folder (the current one while it runs).
int RunBothWalks(host::Console&, const std::vector<std::string>& args) {
    // The folder is not among the parameters, so it is taken from the working folder, which must
    // be the bundle's at this moment.
    fuzz::WalkComparison c = fuzz::CompareWalks(fs::current_path(), args, fuzz::AssemblerFuzzSettings());
    // Only real differences are kept, so an empty list means that every run of the bundle agreed.
    if (!c.difference.empty()) Differences().push_back(c.difference);
    // The bundle's runner sees one status, that of the walk with the shortcut.
    return c.shortcut.status;
}

TEST(WalkEquivalence, FuzzSeedsAndReproducers) {
    // Both programs end in the same callback; they differ in how the bytes of a bundle are read.
    const fuzz::Program source = fuzz::SourceProgram(RunBothWalks);
    const fuzz::Program command_line = fuzz::CommandLineProgram(RunBothWalks);
    const fs::path fuzz_dir = kSourceTree / "fuzz";
    std::vector<fs::path> bundles;
    for (const char* dir : {"seeds/fuzz_tvx6502", "seeds/fuzz_tvx6502_args", "regressions/tvx6502"})
        for (const fs::path& p : Sorted(fuzz_dir / dir)) bundles.push_back(p);
    for (const fs::path& p : bundles) {
        // Seeds are told apart by their folder. The reproducers share one folder, so there the
        // file name decides: "fuzz_tvx6502_args-1" is read as a command line, "fuzz_tvx6502-1" as
        // a source.
        bool args_target = p.parent_path().filename() == "fuzz_tvx6502_args" ||
                           p.filename().string().starts_with("fuzz_tvx6502_args-");
        std::string bytes = ReadFile(p);
        // Without this, a difference found in one bundle would be reported again for each one
        // after it.
        Differences().clear();
        // The length is passed along, so zero bytes inside a bundle do not end it.
        fuzz::RunBundle(args_target ? command_line : source, reinterpret_cast<const uint8_t*>(bytes.data()),
                         bytes.size());
        // Compared with an empty list instead of asking empty(), so that a failure prints the
        // differences themselves.
        EXPECT_EQ(Differences(), std::vector<std::string>{}) << p;
    }
    EXPECT_GT(bundles.size(), 5u);
}

TEST(WalkEquivalence, BenchmarkGeneratorProgram) {
    AsmFolder folder;
    std::string command = std::string(TVKIT_GEN_ASM) + " " + folder.folder().string() + " 4000 >/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    InFolder in_folder(folder.folder());
    for (std::vector<std::string> args : {std::vector<std::string>{"prog", "-p", "-x"},
                                          std::vector<std::string>{"prog", "-r", "-nh", "-ns"}}) {
        fuzz::WalkComparison c = fuzz::CompareWalks(folder.folder(), args, RunSettings{});
        EXPECT_EQ(c.difference, "") << args[1];
        // Two runs that fail in the same way show no difference, so success is asked for
        // separately; the console text explains a failure.
        EXPECT_EQ(c.shortcut.status, 0) << c.shortcut.out;
    }
}

}  // namespace
}  // namespace tvx::testing
