// The file-name rules of the three programs, side by side. Each row is one typed
// name; the columns are what the assembler, the linker and the librarian make of
// it. The context is fixed: the assembler reads a:\work\prog.asm, the linker's
// first input is a:\work\prog.rel, and every name gets the extension ".new".
#include <gtest/gtest.h>

#include <string>

#include "host/devices.h"
#include "host/file_names.h"

namespace {

using host::DeviceRule;
using host::ExtensionRule;

constexpr const char* kAssemblerSource = "a:\\work\\prog.asm";
constexpr const char* kLinkerFirstInput = "a:\\work\\prog.rel";

// The assembler: a bare drive takes the source name, a device ends with its colon.
std::string Assembler(const char* typed, ExtensionRule rule) {
    return host::KitFileName(typed, ".new", rule,
                             host::WithoutDrive(kAssemblerSource, DeviceRule::EndsWithColon),
                             DeviceRule::EndsWithColon);
}

// The linker: a bare drive takes the first input's name, a device has a colon
// anywhere but second.
std::string Linker(const char* typed, ExtensionRule rule) {
    return host::KitFileName(typed, ".new", rule,
                             host::WithoutDrive(kLinkerFirstInput, DeviceRule::ColonNotSecond),
                             DeviceRule::ColonNotSecond);
}

// The librarian: a bare drive names "library", a device as for the linker.
std::string Librarian(const char* typed, ExtensionRule rule) {
    return host::KitFileName(typed, ".new", rule, "library", DeviceRule::ColonNotSecond);
}

struct Row {
    const char* typed;
    ExtensionRule rule;
    const char* assembler;
    const char* linker;
    const char* librarian;
};

constexpr ExtensionRule kKeep = ExtensionRule::KeepTyped;
constexpr ExtensionRule kReplace = ExtensionRule::Replace;

const Row kRows[] = {
    // A default extension is added to a name without one, and only then.
    {"prog", kKeep, "prog.new", "prog.new", "prog.new"},
    {"prog.x", kKeep, "prog.x", "prog.x", "prog.x"},
    {"prog.", kKeep, "prog.", "prog.", "prog."},
    // A derived, forced or replaced extension cuts the name at its first ".".
    {"prog.x", kReplace, "prog.new", "prog.new", "prog.new"},
    {"x.y.z", kReplace, "x.new", "x.new", "x.new"},
    {"x.y.z", kKeep, "x.y.z", "x.y.z", "x.y.z"},
    // Double quotes are dropped wherever they stand.
    {"\"pr\"og\"", kKeep, "prog.new", "prog.new", "prog.new"},
    // The extension is looked for in the last component only.
    {"x.y/prog", kKeep, "x.y/prog.new", "x.y/prog.new", "x.y/prog.new"},
    {"..\\src\\prog", kKeep, "..\\src\\prog.new", "..\\src\\prog.new", "..\\src\\prog.new"},
    {"x.y/lib.rel", kReplace, "x.y/lib.new", "x.y/lib.new", "x.y/lib.new"},
    // A drive prefix is part of the name.
    {"b:prog", kKeep, "b:prog.new", "b:prog.new", "b:prog.new"},
    {"b:prog.x", kReplace, "b:prog.new", "b:prog.new", "b:prog.new"},
    // A bare drive: each program fills it from elsewhere, then the extension is replaced.
    {"b:", kKeep, "b:\\work\\prog.new", "b:\\work\\prog.new", "b:library.new"},
    {"b:", kReplace, "b:\\work\\prog.new", "b:\\work\\prog.new", "b:library.new"},
    // Device names: a colon that ends the name (not second) is a device everywhere.
    {"PRN:", kKeep, "PRN:", "PRN:", "PRN:"},
    {"CON:", kReplace, "CON:", "CON:", "CON:"},
    {"LPT1:", kReplace, "LPT1:", "LPT1:", "LPT1:"},
    // A colon inside the name: a device only for the linker and the librarian.
    {"ab:c", kKeep, "ab:c.new", "ab:c", "ab:c"},
    // A leading colon: the assembler looks for a colon from the second character on.
    {":x", kKeep, ":x.new", ":x", ":x"},
    {"::", kKeep, "::\\work\\prog.new", "::", "::"},
    // A second colon after a drive is no device.
    {"a:b:", kKeep, "a:b:.new", "a:b:.new", "a:b:.new"},
    // A device name without a colon is a name like any other; it is the open
    // that knows the device (see the device test below).
    {"CON", kKeep, "CON.new", "CON.new", "CON.new"},
    {"", kKeep, ".new", ".new", ".new"},
};

TEST(KitFileName, EveryRuleOfTheThreePrograms) {
    for (const Row& r : kRows) {
        EXPECT_EQ(Assembler(r.typed, r.rule), r.assembler) << "assembler: " << r.typed;
        EXPECT_EQ(Linker(r.typed, r.rule), r.linker) << "linker: " << r.typed;
        EXPECT_EQ(Librarian(r.typed, r.rule), r.librarian) << "librarian: " << r.typed;
    }
}

// Before there is a name to fill a bare drive from (the assembler's source name
// itself, an output option before the linker's first input), nothing is added.
TEST(KitFileName, BareDriveWithNothingToFillItFrom) {
    EXPECT_EQ(host::KitFileName("b:", ".asm", kKeep, "", DeviceRule::EndsWithColon), "b:.asm");
    EXPECT_EQ(host::KitFileName("b:", ".hex", kKeep, "", DeviceRule::ColonNotSecond), "b:.hex");
}

// The drive of a name, as each rule finds it.
TEST(KitFileName, WithoutDrive) {
    EXPECT_EQ(host::WithoutDrive("a:\\work\\prog.asm", DeviceRule::EndsWithColon), "\\work\\prog.asm");
    EXPECT_EQ(host::WithoutDrive("a:prog", DeviceRule::ColonNotSecond), "prog");
    EXPECT_EQ(host::WithoutDrive("prog", DeviceRule::ColonNotSecond), "prog");
    EXPECT_EQ(host::WithoutDrive(":x", DeviceRule::EndsWithColon), ":x");
    EXPECT_EQ(host::WithoutDrive(":x", DeviceRule::ColonNotSecond), "x");
    EXPECT_EQ(host::LastComponent("a/b\\c.d"), 4u);
    EXPECT_EQ(host::LastComponent("c.d"), 0u);
}

// Every name an extension can be added to keeps meaning its device: -e CON names
// CON.err, which is the console, and -m NUL names NUL.map, which discards.
TEST(KitFileName, ADeviceNameWithAnExtensionIsStillTheDevice) {
    using host::Device;
    const std::pair<std::string, Device> cases[] = {
        {Assembler("CON", kKeep), Device::Console},  {Linker("NUL", kKeep), Device::Null},
        {Librarian("prn", kKeep), Device::Printer},  {Assembler("LPT2", kReplace), Device::Printer},
        {Linker("con.x", kReplace), Device::Console}, {Assembler("CONX", kKeep), Device::None},
    };
    for (const auto& [name, device] : cases) EXPECT_EQ(host::DeviceOf(name), device) << name;
}

}  // namespace
