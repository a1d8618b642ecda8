// Command line, command files and file names.
#include <optional>
#include <sstream>

#include "host/fatal.h"
#include "link/context.h"
#include "link_test_support.h"

namespace tvk_test {
namespace {

// The usage text, from the golden file of the usage case.
const std::string kUsageText = tvkit_test::CaseFile("tvk/usage/expected/stderr");

// parse stops after the command line, so names can be tested without REL files on disk; link
// serves where the exit status or the whole console text matters.
class OptionsTest : public LinkerTest {
protected:
    // Parses blank-separated arguments; nullopt when the parser ended the run.
    std::optional<tvk::Options> parse(const std::string& command) {
        std::vector<std::string> args;
        std::istringstream in(command);
        for (std::string word; in >> word;) args.push_back(word);
        host::Console console = host::Console::captured();
        tvk::Context ctx(console, host::HeapBudget::kDefaultLimit);
        ctx.args = args;
        std::optional<tvk::Options> result;
        try {
            tvk::ParseCommandLine(ctx);
            result = ctx.options;
            // Rebuilt only when parsing succeeds. After a fatal end it still holds the text of an
            // earlier call, so check the returned optional first.
            inputs.clear();
            for (const tvk::InputFile& f : ctx.inputs)
                inputs += (f.kind == tvk::InputKind::Ordinary ? "" : f.kind == tvk::InputKind::Library ? "l:" : "i:") +
                          f.name + " ";
        } catch (const host::FatalExit& e) {
            EXPECT_EQ(e.status(), 1);
        }
        err = console.ErrText();
        return result;
    }
    // The input files in the order parsed, each followed by a blank: l:lib.rel for -l, i:ilib.rel
    // for -i, and no prefix for an ordinary file.
    std::string inputs;
};

TEST_F(OptionsTest, NoArgumentsPrintsBannerAndUsage) {
    EXPECT_EQ(link(""), 1);
    // The banner goes to out and the usage text to err; the blank line that follows the banner in
    // a normal link is absent here.
    EXPECT_EQ(out, crlf("\nTalvane Linker\nUniversal cross linker for PC-DOS v2.0 (TVK v2.02L)\n"));
    EXPECT_EQ(err, kUsageText);
}

TEST_F(OptionsTest, UsageErrors) {
    // The text ends the run for an unknown letter, for an n with no letter behind it in the same
    // word, and for -l or -f without a name. In "prog -l -h" the next option is not taken as the
    // name.
    for (const char* command : {"-z", "prog -Z", "prog -n", "-n prog", "prog -l -h", "prog -l", "prog -f",
                                "prog -nn -n x"}) {
        SCOPED_TRACE(command);
        EXPECT_FALSE(parse(command).has_value());
        EXPECT_EQ(err, kUsageText);
    }
}

struct NameCase {
    const char* command;
    const char* inputs;
    const char* hex;
    const char* map;
    const char* sym;
};

TEST_F(OptionsTest, InputAndOutputNames) {
    // Output names come from the first input of any kind, so "-l lib prog" gives lib.hex, and are
    // filled in even for outputs that are off. The base name is cut at its first dot, but dots in
    // folders do not count: x.y.z gives x.hex, x.y/prog gives x.y/prog.hex. A drive alone borrows
    // the base name only from an input before it: "prog -h b:" gives b:prog.hex, "-h b: prog"
    // gives b:.hex. In "-h prog" the word is the HEX file's name, which leaves no input.
    const NameCase cases[] = {
        {"-h prog", "", "prog.hex", "", ""},
        {"prog -mh", "prog.rel ", "prog.hex", "h.map", "prog.sym"},
        {"prog -h b:", "prog.rel ", "b:prog.hex", "prog.map", "prog.sym"},
        {"-h b: prog", "prog.rel ", "b:.hex", "prog.map", "prog.sym"},
        {"a:prog -s b:", "a:prog.rel ", "a:prog.hex", "a:prog.map", "b:prog.sym"},
        {"\"pr\"og\"", "prog.rel ", "prog.hex", "prog.map", "prog.sym"},
        {"x.y.z", "x.y.z ", "x.hex", "x.map", "x.sym"},
        {"../src/prog", "../src/prog.rel ", "../src/prog.hex", "../src/prog.map", "../src/prog.sym"},
        {"x.y/prog", "x.y/prog.rel ", "x.y/prog.hex", "x.y/prog.map", "x.y/prog.sym"},
        {"prog -h lpt1: -m out.txt", "prog.rel ", "lpt1:", "out.txt", "prog.sym"},
        {"-mmain prog -m", "prog.rel ", "prog.hex", "main.map", "prog.sym"},
        {"-l lib prog -i ilib -lnext", "l:lib.rel prog.rel i:ilib.rel l:next.rel ", "lib.hex", "lib.map", "lib.sym"},
        {"-Lx -I y", "l:x.rel i:y.rel ", "x.hex", "x.map", "x.sym"},
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.command);
        std::optional<tvk::Options> o = parse(c.command);
        ASSERT_TRUE(o.has_value()) << err;
        EXPECT_EQ(inputs, c.inputs);
        EXPECT_EQ(o->output_names[tvk::OutputSlot::Hex], c.hex);
        EXPECT_EQ(o->output_names[tvk::OutputSlot::Map], c.map);
        EXPECT_EQ(o->output_names[tvk::OutputSlot::Symbol], c.sym);
    }
}

struct SwitchCase {
    const char* command;
    const char* inputs;
    // h m s x a c d o v y u, as 0/1
    const char* switches;
    int cseg, dseg, common, data, bit;  // -1: not given
};

TEST_F(OptionsTest, SwitchesAndAddresses) {
    // An n acts on the next letter only: in -nhmsxaydu h goes off, then m turns the map on and
    // takes the rest as its file name. Two n's cancel out, so -NNX turns x on. An address takes
    // the hex digits it finds and keeps the low 16 bits: "-c boot.rel" reads 0x000B and leaves
    // oot.rel as an input, -d12345 gives 0x2345. A trailing h counts only where the number ends,
    // so -c200h-m leaves h-m as a file. -nv40 still records its base.
    const SwitchCase cases[] = {
        {"prog", "prog.rel ", "10101111010", -1, -1, -1, -1, -1},
        {"-c boot.rel", "oot.rel ", "10101111010", 0x000B, -1, -1, -1, -1},
        {"-c 1000 prog", "prog.rel ", "10101111010", 0x1000, -1, -1, -1, -1},
        {"-c1000 prog", "prog.rel ", "10101111010", 0x1000, -1, -1, -1, -1},
        {"-nc 1000 prog", "prog.rel ", "10101011010", 0x1000, -1, -1, -1, -1},
        {"-nc prog", "prog.rel ", "10101011010", -1, -1, -1, -1, -1},
        {"-d12345 -oFfFf prog", "prog.rel ", "10101111010", -1, 0x2345, 0xFFFF, -1, -1},
        {"-v30:8 prog", "prog.rel ", "10101111110", -1, -1, -1, 0x30, 0x08},
        {"-v:8 prog", "prog.rel ", "10101111110", -1, -1, -1, -1, 0x08},
        {"-v prog", "prog.rel ", "10101111110", -1, -1, -1, -1, -1},
        {"-nv40 prog", "prog.rel ", "10101111010", -1, -1, -1, 0x40, -1},
        {"-v3:x prog", ":x prog.rel ", "10101111110", -1, -1, -1, 0x03, -1},
        {"-nhmsxaydu prog", "prog.rel ", "01101111010", -1, -1, -1, -1, -1},
        {"-nh-m prog", "", "01101111010", -1, -1, -1, -1, -1},
        {"-NH -NNX -U prog", "prog.rel ", "00111111011", -1, -1, -1, -1, -1},
        {"-nhnn prog", "prog.rel ", "00101111010", -1, -1, -1, -1, -1},
        {"-ny-na-nd prog", "prog.rel ", "10100101000", -1, -1, -1, -1, -1},
        {"-c -h prog", "", "10101111010", -1, -1, -1, -1, -1},
        // The forms of other toolchains: 0x, $ and a trailing h are hexadecimal too.
        {"-c 0x200 prog", "prog.rel ", "10101111010", 0x200, -1, -1, -1, -1},
        {"-c $200 -d 0X1F -o 200h prog", "prog.rel ", "10101111010", 0x200, 0x1F, 0x200, -1, -1},
        {"-c$E000 -dABh -o0xffff prog", "prog.rel ", "10101111010", 0xE000, 0xAB, 0xFFFF, -1, -1},
        {"-c 0x12345 -d $12345 -o 12345H prog", "prog.rel ", "10101111010", 0x2345, 0x2345, 0x2345, -1, -1},
        {"-v 0x30:$8 prog", "prog.rel ", "10101111110", -1, -1, -1, 0x30, 0x08},
        {"-v30h:8h prog", "prog.rel ", "10101111110", -1, -1, -1, 0x30, 0x08},
        {"-v:0x8 prog", "prog.rel ", "10101111110", -1, -1, -1, -1, 0x08},
        {"-c200h-m prog", "h-m.rel prog.rel ", "10101111010", 0x200, -1, -1, -1, -1},
        {"-c 10hx prog", "hx.rel prog.rel ", "10101111010", 0x10, -1, -1, -1, -1},
        {"-c 0x -d $ prog", "x.rel $.rel prog.rel ", "10101111010", 0x0, -1, -1, -1, -1},
        {"-c $x prog", "$x.rel prog.rel ", "10101111010", -1, -1, -1, -1, -1},
    };
    for (const SwitchCase& c : cases) {
        SCOPED_TRACE(c.command);
        std::optional<tvk::Options> o = parse(c.command);
        ASSERT_TRUE(o.has_value()) << err;
        EXPECT_EQ(inputs, c.inputs);
        std::string sw;
        // The order here fixes the digit positions in the switches strings, so both must change
        // together.
        for (bool b : {o->hex, o->map, o->symbol, o->xref, o->write_aseg, o->write_cseg, o->write_dseg,
                       o->write_common, o->extended, o->lib_requests, o->fold})
            sw += b ? '1' : '0';
        EXPECT_EQ(sw, c.switches);
        // Keeps a given address of 0 apart from none: in "-c 0x -d $ prog" the 0 is the CSEG base
        // and x a file name, while $ has no digits and leaves -d at -1.
        auto given = [](bool g, uint16_t v) { return g ? int(v) : -1; };
        EXPECT_EQ(given(o->cseg_given, o->cseg_base), c.cseg);
        EXPECT_EQ(given(o->dseg_given, o->dseg_base), c.dseg);
        EXPECT_EQ(given(o->common_given, o->common_base), c.common);
        EXPECT_EQ(given(o->data_given, o->data_base), c.data);
        EXPECT_EQ(given(o->bit_given, o->bit_base), c.bit);
    }
}

TEST_F(OptionsTest, CommandFilesNestInPlaceOfTheirOption) {
    // Tab, CR and LF separate words as a blank does, and -l finds its name on the next line.
    WriteText("a.tvk", "x\t-f b\r\n  -l\nlib ");
    WriteText("b.tvk", "y");
    // A word of more than 127 characters is split, not refused: 130 q's give one name of 127 and
    // another of 3.
    std::string long_name(130, 'q');
    WriteText("c.tvk", long_name + "\n");
    std::optional<tvk::Options> o = parse("first -fa last -f c");
    ASSERT_TRUE(o.has_value()) << err;
    EXPECT_EQ(inputs, "first.rel x.rel y.rel l:lib.rel last.rel " + std::string(127, 'q') + ".rel qqq.rel ");
}

TEST_F(OptionsTest, LibraryOptionAtTheEndOfACommandFileIsAUsageError) {
    // The end of the file ends the option: lib, which follows on the command line, does not become
    // the name that -l lacks.
    WriteText("cmd.tvk", "prog -l\n");
    EXPECT_FALSE(parse("-f cmd lib").has_value());
    EXPECT_EQ(err, kUsageText);
}

TEST_F(OptionsTest, MissingCommandFileIsError2) {
    EXPECT_EQ(link("prog -f nothere"), 1);
    EXPECT_EQ(err, crlf("\nError 2 -- Cannot open:  nothere.tvk\n"));
}

// A command file that is already being read would nest without end.
TEST_F(OptionsTest, CommandFileCycleCannotBeOpened) {
    WriteText("self.tvk", "-f self\n");
    EXPECT_EQ(link("-f self"), 1);
    EXPECT_EQ(err, crlf("\nError 2 -- Cannot open:  self.tvk\n"));
    // This cycle goes through two files; the error names the one that would be opened again.
    WriteText("a.tvk", "x -f b\n");
    WriteText("b.tvk", "y -f a\n");
    EXPECT_EQ(link("-f a"), 1);
    EXPECT_EQ(err, crlf("\nError 2 -- Cannot open:  a.tvk\n"));
    // Only a file still being read is refused; one that was read to its end may be named again.
    WriteText("twice.tvk", "x\n");
    std::optional<tvk::Options> o = parse("-f twice -f twice");
    ASSERT_TRUE(o.has_value()) << err;
    EXPECT_EQ(inputs, "x.rel x.rel ");
}

TEST_F(OptionsTest, NoInputFileIsError4) {
    // Parsing itself accepts a command without inputs, as "-h prog" shows, so this gets an error
    // of its own and not the usage text.
    EXPECT_EQ(link("-m"), 1);
    EXPECT_EQ(err, crlf("\nError 4 -- No file(s) to link\n"));
}

}  // namespace
}  // namespace tvk_test
