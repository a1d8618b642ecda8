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

#include "asm/recognizer/routines.h"
#include "asm/recognizer/statement.h"
#include "asm/recognizer/syntax_network.h"
#include "asm_harness.h"
#include "fuzz/assembler_run.h"
#include "fuzz/assembler_walk.h"

namespace tvx::testing {
namespace {

namespace fs = std::filesystem;

const fs::path kSourceTree = TVKIT_SOURCE_DIR;

// Works in a folder while it lives, as the programs of a case do.
class InFolder {
public:
    explicit InFolder(const fs::path& folder) : back_(fs::current_path()) { fs::current_path(folder); }
    ~InFolder() { fs::current_path(back_); }
    InFolder(const InFolder&) = delete;
    InFolder& operator=(const InFolder&) = delete;

private:
    fs::path back_;
};

std::string ReadFile(const fs::path& path) {
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// The entries of a folder in name order.
std::vector<fs::path> Sorted(const fs::path& folder) {
    std::vector<fs::path> paths;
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
    for (const SyntaxNode& node : SyntaxNetwork()) {
        if (node.routine != statement::CallNet) continue;
        if (node.successor == State::ExpressionNet) ++calls;
        if (node.successor == State::OperandExpressionNet) ++operand_calls;
    }
    EXPECT_GT(operand_calls, 0u);
    EXPECT_EQ(ways.operand_value_calls, operand_calls);
    EXPECT_EQ(ways.value_calls, calls + operand_calls);
}

TEST(WalkEquivalence, EndToEndCasesOfTheAssembler) {
    int commands = 0;
    for (const fs::path& group : Sorted(kSourceTree / "tests" / "cases")) {
        if (!fs::is_directory(group)) continue;
        for (const fs::path& case_dir : Sorted(group)) {
            if (!fs::exists(case_dir / "cmd")) continue;
            AsmFolder folder;
            if (fs::exists(case_dir / "in"))
                fs::copy(case_dir / "in", folder.folder(),
                         fs::copy_options::recursive | fs::copy_options::copy_symlinks);
            InFolder in_folder(folder.folder());
            std::istringstream lines(ReadFile(case_dir / "cmd"));
            for (std::string line; std::getline(lines, line);) {
                std::istringstream words(line);
                std::vector<std::string> args;
                for (std::string w; words >> w;) args.push_back(w);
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
    static std::vector<std::string> differences;
    return differences;
}

// Both walks of one bundle, in its folder (the current one while it runs).
int RunBothWalks(host::Console&, const std::vector<std::string>& args) {
    fuzz::WalkComparison c = fuzz::CompareWalks(fs::current_path(), args, fuzz::AssemblerFuzzSettings());
    if (!c.difference.empty()) Differences().push_back(c.difference);
    return c.shortcut.status;
}

TEST(WalkEquivalence, FuzzSeedsAndReproducers) {
    const fuzz::Program source = fuzz::SourceProgram(RunBothWalks);
    const fuzz::Program command_line = fuzz::CommandLineProgram(RunBothWalks);
    const fs::path fuzz_dir = kSourceTree / "fuzz";
    std::vector<fs::path> bundles;
    for (const char* dir : {"seeds/fuzz_tvx6502", "seeds/fuzz_tvx6502_args", "regressions/tvx6502"})
        for (const fs::path& p : Sorted(fuzz_dir / dir)) bundles.push_back(p);
    for (const fs::path& p : bundles) {
        bool args_target = p.parent_path().filename() == "fuzz_tvx6502_args" ||
                           p.filename().string().starts_with("fuzz_tvx6502_args-");
        std::string bytes = ReadFile(p);
        Differences().clear();
        fuzz::RunBundle(args_target ? command_line : source, reinterpret_cast<const uint8_t*>(bytes.data()),
                         bytes.size());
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
        EXPECT_EQ(c.shortcut.status, 0) << c.shortcut.out;
    }
}

}  // namespace
}  // namespace tvx::testing
