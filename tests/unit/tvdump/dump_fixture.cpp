/*
 * Builds REL files in memory from link items and runs tvdump inside the test process, so a test
 * can compare its status, output and error text with expected strings. A test body gets a fresh
 * scratch folder as its working directory, writes its input there under plain relative names, then
 * calls the tool with those names. The module builders write through whichever ItemWriter they are
 * handed, and Rel turns such a builder into bytes. The expected --items listing depends on the
 * exact item order and bit lengths in EmitAll and EmitTwo, so it has to change together with them.
 */
#include "tests/unit/tvdump/dump_fixture.h"

#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "host/console.h"
#include "objfmt/bit_writer.h"
#include "tvdump/dump.h"

namespace tvdump_test {

using objfmt::AddressType;
using objfmt::LinkItemCode;

std::vector<uint8_t> Rel(const std::function<void(objfmt::ItemWriter&)>& emit) {
    objfmt::VectorSink sink;
    objfmt::BitWriter bits(sink);
    objfmt::ItemWriter w(bits);
    emit(w);
    // Items are not whole bytes: one AbsoluteByte takes 9 bits and leaves a single bit in a second
    // byte. The flush has to come before the bytes are returned, or such a tail could be missing.
    bits.Flush();
    return sink.bytes;
}

// The old directory is saved before anything changes, because the working directory belongs to the
// whole process and TearDown must put it back. Derived fixtures call this first, since their
// WriteFile calls use relative names.
void DumpTest::SetUp() {
    char cwd[PATH_MAX];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    old_dir_ = cwd;
    // mkdtemp replaces the X characters in place, so this must be a writable array, and dir_ is
    // copied from it only afterwards.
    char tmpl[] = "/tmp/tvdump_test.XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    ASSERT_EQ(chdir(dir_.c_str()), 0);
}

void DumpTest::TearDown() {
    // Leaves the scratch folder before deleting it. EXPECT rather than ASSERT lets the removal run
    // even if the change of directory fails.
    EXPECT_EQ(chdir(old_dir_.c_str()), 0);
    std::filesystem::remove_all(dir_);
}

void DumpTest::WriteFile(const std::string& name, const std::vector<uint8_t>& bytes) {
    std::ofstream f(name, std::ios::binary);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void DumpTest::WriteFile(const std::string& name, const std::string& text) {
    std::ofstream f(name, std::ios::binary);
    f << text;
}

// Each call has its own console, so the result holds the text of that run alone and a test may
// compare two runs. The hook is installed before the tool starts, which covers its first write
// too.
RunResult DumpTest::Run(const std::vector<std::string>& args, uint64_t heap_limit, host::FaultHook* hook) {
    host::Console console = host::Console::captured();
    console.set_fault_hook(hook);
    tvdump::RunSettings settings;
    // Zero means no override: the default in RunSettings stays in force.
    if (heap_limit) settings.heap_limit = heap_limit;
    RunResult r;
    r.status = tvdump::Run(console, args, settings);
    r.out = console.OutText();
    r.err = console.ErrText();
    return r;
}

// Worked out by hand: see the bit table at the top of modules_test.cpp.
const char kAllItems[] =
    "  module ALL\n"
    "    0x00000000  ProgramName          ALL\n"
    "    0x00000022  EntrySymbol          PUB\n"
    "    0x00000044  RequestLibrarySearch LIB\n"
    "    0x00000066  DefineCommonSize     ASEG   0x0008  BLK\n"
    "    0x0000009A  SelectCommonBlock    BLK\n"
    "    0x000000BC  DefineDataSize       ASEG   0x0004\n"
    "    0x000000D5  DefineProgramSize    CSEG   0x0010\n"
    "    0x000000EE  SetLocationCounter   CSEG   0x0000\n"
    "    0x00000107  AbsoluteByte         0xA9\n"
    "    0x00000110  RelocatableWord      DSEG   0x0002\n"
    "    0x00000123  AbsoluteByte         0x20\n"
    "    0x0000012C  AbsoluteByte         0x00\n"
    "    0x00000135  AbsoluteByte         0x00\n"
    "    0x0000013E  AbsoluteByte         0x4C\n"
    "    0x00000147  RelocatableWord      CSEG   0x0004\n"
    "    0x0000015A  ExternalPlusOffset   ASEG   0x0005\n"
    "    0x00000173  RelocatableWord      COMMON 0x0002\n"
    "    0x00000186  ExternalMinusOffset  ASEG   0x0001\n"
    "    0x0000019F  RelocatableWord      CSEG   0x0000\n"
    "    0x000001B2  ExtensionItem        RpnExternal  EXT\n"
    "    0x000001DC  ExtensionItem        RpnValue     CSEG   0x0010\n"
    "    0x00000206  ExtensionItem        RpnOperator  Add\n"
    "    0x00000220  ExtensionItem        RpnOperator  HighByte\n"
    "    0x0000023A  ExtensionItem        RpnOperator  StoreByte\n"
    "                                     expression   EXT CSEG+0x0010 + high store-byte\n"
    "    0x00000254  AbsoluteByte         0x00\n"
    "    0x0000025D  SetLocationCounter   ASEG   0x1000\n"
    "    0x00000276  AbsoluteByte         0xEA\n"
    "    0x0000027F  SetLocationCounter   DSEG   0x0000\n"
    "    0x00000298  AbsoluteByte         0x01\n"
    "    0x000002A1  ChainAddress         ASEG   0x0000\n"
    "    0x000002BA  DefineEntryPoint     CSEG   0x0006  PUB\n"
    "    0x000002EE  ChainExternal        CSEG   0x0007  EXT\n"
    "    0x00000322  EndModule            CSEG   0x0000\n"
    "  module TWO\n"
    "    0x00000340  ProgramName          TWO\n"
    "    0x00000362  DefineCommonSize     ASEG   0x0004  BIT\n"
    "    0x00000386  DefineEntryPoint     COMMON 0x0001  BITV\n"
    "    0x000003C2  EndModule            ASEG   0x0000\n"
    "  0x000003E0  EndFile\n";

// Ends with EndModule but not EndFile, so a caller can append further modules before closing the
// file. Inserting or resizing an item moves the bit offset of the ones after it.
void EmitAll(objfmt::ItemWriter& w) {
    w.NameItem(LinkItemCode::ProgramName, "ALL");
    w.NameItem(LinkItemCode::EntrySymbol, "PUB");
    w.NameItem(LinkItemCode::RequestLibrarySearch, "LIB");
    w.AddressNameItem(LinkItemCode::DefineCommonSize, AddressType::Absolute, 0x0008, "BLK");
    w.NameItem(LinkItemCode::SelectCommonBlock, "BLK");
    w.AddressItem(LinkItemCode::DefineDataSize, AddressType::Absolute, 0x0004);
    w.AddressItem(LinkItemCode::DefineProgramSize, AddressType::CodeRelative, 0x0010);
    w.AddressItem(LinkItemCode::SetLocationCounter, AddressType::CodeRelative, 0x0000);
    w.AbsoluteByte(0xA9);                                   // CSEG 0
    w.RelocatableWord(AddressType::DataRelative, 0x0002);  // CSEG 1-2
    w.AbsoluteByte(0x20);                                   // CSEG 3
    // The references to EXT form a linked list through the code: ChainExternal below names the
    // last one, CSEG 7, whose word holds 4, and the word at CSEG 4 holds absolute 0, which ends
    // the list. The default view therefore lists 7, then 4.
    w.AbsoluteByte(0x00);                                   // CSEG 4-5: first reference to EXT,
    w.AbsoluteByte(0x00);                                   //   the end of its chain
    w.AbsoluteByte(0x4C);                                   // CSEG 6
    w.RelocatableWord(AddressType::CodeRelative, 0x0004);  // CSEG 7-8: second reference to EXT
    w.AddressItem(LinkItemCode::ExternalPlusOffset, AddressType::Absolute, 0x0005);
    w.RelocatableWord(AddressType::CommonRelative, 0x0002);  // CSEG 9-10
    w.AddressItem(LinkItemCode::ExternalMinusOffset, AddressType::Absolute, 0x0001);
    w.RelocatableWord(AddressType::CodeRelative, 0x0000);  // CSEG 11-12
    // The expression is postfix: EXT and CSEG+0x0010 are pushed, added, reduced to the high byte
    // and stored. StoreByte closes it, which is where the listing prints the whole expression.
    w.RpnExternalItem("EXT");
    w.RpnValueItem(AddressType::CodeRelative, 0x0010);
    w.RpnOperatorItem(objfmt::RpnOperator::Add);
    w.RpnOperatorItem(objfmt::RpnOperator::HighByte);
    w.RpnOperatorItem(objfmt::RpnOperator::StoreByte);
    w.AbsoluteByte(0x00);  // CSEG 13, the placeholder of the stored byte
    w.AddressItem(LinkItemCode::SetLocationCounter, AddressType::Absolute, 0x1000);
    w.AbsoluteByte(0xEA);  // ASEG 1000
    w.AddressItem(LinkItemCode::SetLocationCounter, AddressType::DataRelative, 0x0000);
    w.AbsoluteByte(0x01);  // DSEG 0
    w.AddressItem(LinkItemCode::ChainAddress, AddressType::Absolute, 0x0000);
    w.AddressNameItem(LinkItemCode::DefineEntryPoint, AddressType::CodeRelative, 0x0006, "PUB");
    w.AddressNameItem(LinkItemCode::ChainExternal, AddressType::CodeRelative, 0x0007, "EXT");
    w.EndModule(AddressType::CodeRelative, 0x0000);
}

// Takes the same 20 bytes alone or after ALL, because ALL is filled up to a byte boundary.
void EmitTwo(objfmt::ItemWriter& w) {
    w.NameItem(LinkItemCode::ProgramName, "TWO");
    w.AddressNameItem(LinkItemCode::DefineCommonSize, AddressType::Absolute, 0x0004, std::string(1, objfmt::kBitSpaceName));
    // TWO selects no common block, and the BLK selected in ALL does not carry over: the views
    // place offset 1 in BIT.
    w.AddressNameItem(LinkItemCode::DefineEntryPoint, AddressType::CommonRelative, 0x0001, "BITV");
    // An absolute 0 is shown as no start address, while the code-relative 0 that ends ALL is shown
    // as CSEG 0x0000. The address type makes the difference, not the value.
    w.EndModule(AddressType::Absolute, 0x0000);
}

// Comes to 125 bytes: 104 for ALL, 20 for TWO and the EndFile byte at 0x7C.
std::vector<uint8_t> AllFile() {
    return Rel([](objfmt::ItemWriter& w) {
        EmitAll(w);
        EmitTwo(w);
        w.EndFile();
    });
}

}  // namespace tvdump_test
