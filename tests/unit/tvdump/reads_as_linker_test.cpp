// Modules that the linker links are read without a fault, and every name in the JSON
// output is encoded one way; worked out from the item lengths (dump_fixture.h).
#include <cstdio>

#include "tests/unit/tvdump/dump_fixture.h"

namespace tvdump_test {
namespace {

using objfmt::AddressType;
using objfmt::ItemWriter;
using objfmt::LinkItemCode;

class ReadsAsLinker : public DumpTest {};

// ProgramName M and DefineProgramSize CSEG 0004, then the case's items.
void Prefix(ItemWriter& w) {
    w.NameItem(LinkItemCode::ProgramName, "M");
    w.AddressItem(LinkItemCode::DefineProgramSize, AddressType::CodeRelative, 0x0004);
}

// COMMON block BLK of two bytes holds 00 00 at its offset 0, the end of a chain; the
// block stays selected, so a COMMON-relative link means BLK.
void CommonChainEnd(ItemWriter& w) {
    w.AddressNameItem(LinkItemCode::DefineCommonSize, AddressType::Absolute, 2, "BLK");
    w.AddressItem(LinkItemCode::SetLocationCounter, AddressType::CommonRelative, 0);
    w.AbsoluteByte(0);
    w.AbsoluteByte(0);
}

struct AcceptedCase {
    const char* what;
    void (*emit)(ItemWriter&);
    const char* line;      // the line of the default view that shows what was read
    bool prefix = true;    // the case starts with Prefix
};

const AcceptedCase kAccepted[] = {
    // A word in CSEG, DSEG or ASEG that links to COMMON 0: the walk goes on in BLK.
    {"chain from CSEG into COMMON",
     [](ItemWriter& w) {
         CommonChainEnd(w);
         w.AddressItem(LinkItemCode::SetLocationCounter, AddressType::CodeRelative, 0);
         w.RelocatableWord(AddressType::CommonRelative, 0);
         w.AddressNameItem(LinkItemCode::ChainExternal, AddressType::CodeRelative, 0, "X");
     },
     "    external    X        CSEG   0x0000  COMMON 0x0000\n"},
    {"chain from DSEG into COMMON",
     [](ItemWriter& w) {
         w.AddressItem(LinkItemCode::DefineDataSize, AddressType::Absolute, 2);
         CommonChainEnd(w);
         w.AddressItem(LinkItemCode::SetLocationCounter, AddressType::DataRelative, 0);
         w.RelocatableWord(AddressType::CommonRelative, 0);
         w.AddressNameItem(LinkItemCode::ChainExternal, AddressType::DataRelative, 0, "X");
     },
     "    external    X        DSEG   0x0000  COMMON 0x0000\n"},
    {"chain from ASEG into COMMON",
     [](ItemWriter& w) {
         CommonChainEnd(w);
         w.AddressItem(LinkItemCode::SetLocationCounter, AddressType::Absolute, 0x1000);
         w.RelocatableWord(AddressType::CommonRelative, 0);
         w.AddressNameItem(LinkItemCode::ChainExternal, AddressType::Absolute, 0x1000, "X");
     },
     "    external    X        ASEG   0x1000  COMMON 0x0000\n"},
    // Two blocks: the link means the one selected last (B), where the chain ends.
    {"a COMMON link means the block selected last",
     [](ItemWriter& w) {
         w.AddressNameItem(LinkItemCode::DefineCommonSize, AddressType::Absolute, 2, "A");
         CommonChainEnd(w);
         w.AddressItem(LinkItemCode::SetLocationCounter, AddressType::CodeRelative, 2);
         w.RelocatableWord(AddressType::CommonRelative, 0);
         w.AddressNameItem(LinkItemCode::ChainExternal, AddressType::CodeRelative, 2, "X");
     },
     "    external    X        CSEG   0x0002  COMMON 0x0000\n"},
    // The CSEG size comes after the chain; the linker knows it from its first pass.
    {"the code size given after the chain",
     [](ItemWriter& w) {
         w.NameItem(LinkItemCode::ProgramName, "M");
         w.AbsoluteByte(0);
         w.AbsoluteByte(0);
         w.AddressNameItem(LinkItemCode::ChainExternal, AddressType::CodeRelative, 0, "X");
         w.AddressItem(LinkItemCode::DefineProgramSize, AddressType::CodeRelative, 0x0002);
     },
     "    external    X        CSEG   0x0000\n", false},
    // An ASEG link inside the module's range, which runs from 0x1000 to 0x1003 in two runs.
    {"an ASEG link inside the module's range",
     [](ItemWriter& w) {
         w.AddressItem(LinkItemCode::SetLocationCounter, AddressType::Absolute, 0x1002);
         w.AbsoluteByte(0);
         w.AbsoluteByte(0);
         w.AddressItem(LinkItemCode::SetLocationCounter, AddressType::Absolute, 0x1000);
         w.AbsoluteByte(0x02);
         w.AbsoluteByte(0x10);
         w.AddressNameItem(LinkItemCode::ChainExternal, AddressType::Absolute, 0x1000, "X");
     },
     "    external    X        ASEG   0x1000  ASEG   0x1002\n"},
    // An RpnExternal of count 0 (read as 1: the type alone) names the public "".
    {"an external with an empty name",
     [](ItemWriter& w) {
         w.Special(LinkItemCode::ExtensionItem);
         w.bits().Put(3, 0);
         w.bits().Put(8, objfmt::kExtRpnExternal);
         w.RpnOperatorItem(objfmt::RpnOperator::StoreWord);
         w.AbsoluteByte(0);
         w.AbsoluteByte(0);
         w.AddressNameItem(LinkItemCode::DefineEntryPoint, AddressType::CodeRelative, 0, "");
     },
     "    public               CSEG   0x0000\n"},
};

TEST_F(ReadsAsLinker, ModulesTheLinkerLinksAreRead) {
    for (const AcceptedCase& c : kAccepted) {
        SCOPED_TRACE(c.what);
        WriteFile("m.rel", Rel([&](ItemWriter& w) {
                      if (c.prefix) Prefix(w);
                      c.emit(w);
                      w.EndModule(AddressType::Absolute, 0);
                      w.EndFile();
                  }));
        RunResult r = Run({"m"});
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.err, "");
        EXPECT_NE(r.out.find(c.line), std::string::npos) << r.out;
    }
}

// The block K\L with a Latin-1 byte, and the same name as an external in an
// expression: each comes out as every name does, K\L followed by U+00C1.
TEST_F(ReadsAsLinker, JsonEncodesEveryNameOneWay) {
    const std::string name("K\\L\xC1");
    WriteFile("m.rel", Rel([&](ItemWriter& w) {
                  Prefix(w);
                  w.AddressNameItem(LinkItemCode::DefineCommonSize, AddressType::Absolute, 2, name);
                  w.AddressNameItem(LinkItemCode::DefineEntryPoint, AddressType::CommonRelative, 1, name);
                  w.RpnExternalItem(name);
                  w.RpnOperatorItem(objfmt::RpnOperator::StoreWord);
                  w.AbsoluteByte(0);
                  w.AbsoluteByte(0);
                  w.EndModule(AddressType::Absolute, 0);
                  w.EndFile();
              }));
    RunResult r = Run({"--json", "--items", "m"});
    EXPECT_EQ(r.status, 0);
    const std::string json = "\"K\\\\L\xC3\x81\"";
    for (const std::string& part : std::vector<std::string>{
             "{\"name\": " + json + ", \"size\": 2}",
             "{\"name\": " + json + ", \"segment\": \"COMMON\", \"value\": 1, \"block\": " + json + "}",
             "\"item\": \"DefineCommonSize\", \"segment\": \"ASEG\", \"value\": 2, \"name\": " + json + "}",
             "\"ext\": \"RpnExternal\", \"name\": " + json + "}",
             "\"expression\": \"K\\\\L\xC3\x81 store-word\"}",
         })
        EXPECT_NE(r.out.find(part), std::string::npos) << part << "\n" << r.out;
    // The text output escapes the name as text: K\\L\xC1.
    r = Run({"--items", "m"});
    EXPECT_NE(r.out.find("expression   K\\\\L\\xC1 store-word\n"), std::string::npos) << r.out;
}

// A file that cannot be read has the fields of a fault, null where it has none.
TEST_F(ReadsAsLinker, JsonOfAFileThatCannotBeRead) {
    RunResult r = Run({"--json", "missing"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out,
              "{\n"
              "  \"files\": [\n"
              "    {\n"
              "      \"file\": \"missing.rel\",\n"
              "      \"modules\": [],\n"
              "      \"end_of_file\": null,\n"
              "      \"error\": {\"byte\": null, \"bit\": null, \"module\": null, \"kind\": \"cannot open\", "
              "\"detail\": \"cannot be read\"}\n"
              "    }\n"
              "  ]\n"
              "}\n");
}

struct FileNameCase {
    const char* what;
    std::string name;
    const char* json;  // the file's fields
};

// c3 a9 is é in UTF-8; e9 alone is é in Latin-1, not UTF-8; c0 a9 is an overlong form;
// e2 82 is a sequence cut short; ed a0 80 would be a surrogate.
const FileNameCase kFileNames[] = {
    {"UTF-8 stays as it is", "caf\xC3\xA9.rel", "\"file\": \"caf\xC3\xA9.rel\""},
    {"quote and control escaped", "a\"b\x01.rel", "\"file\": \"a\\\"b\\u0001.rel\""},
    {"a Latin-1 byte", "caf\xE9.rel", "\"file\": \"caf\\uFFFD.rel\", \"file_bytes\": \"636166E92E72656C\""},
    {"an overlong form", "\xC0\xA9.rel", "\"file\": \"\\uFFFD\\uFFFD.rel\", \"file_bytes\": \"C0A92E72656C\""},
    {"a sequence cut short", "x.rel\xE2\x82", "\"file\": \"x.rel\\uFFFD\\uFFFD\", \"file_bytes\": \"782E72656CE282\""},
    {"a surrogate", "\xED\xA0\x80.rel",
     "\"file\": \"\\uFFFD\\uFFFD\\uFFFD.rel\", \"file_bytes\": \"EDA0802E72656C\""},
};

TEST_F(ReadsAsLinker, JsonFileNames) {
    for (const FileNameCase& c : kFileNames) {
        SCOPED_TRACE(c.what);
        // Read (an empty library) and not read: both carry the name the same way.
        WriteFile(c.name, std::vector<uint8_t>{0x9E});
        RunResult r = Run({"--json", c.name});
        EXPECT_EQ(r.status, 0);
        EXPECT_NE(r.out.find("      " + std::string(c.json) + ",\n      \"modules\": [],\n      \"end_of_file\": 0,"),
                  std::string::npos)
            << r.out;
        std::remove(c.name.c_str());
        r = Run({"--json", c.name});
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.out.find("      " + std::string(c.json) + ",\n      \"modules\": [],\n      \"end_of_file\": null,"),
                  std::string::npos)
            << r.out;
    }
}

}  // namespace
}  // namespace tvdump_test
