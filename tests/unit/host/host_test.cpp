/*
 * Exercises the host layer end to end: console capture, device names, files on disk, file
 * identities and the heap budget. The file tests share a fixture that gives each one a scratch
 * folder. They pass a captured console to CreateFile, write through the handle it returns, close
 * it, and read the bytes back with a second call into the host layer. Closing comes before reading
 * back, because the checks are on what reached the disk.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "host/console.h"
#include "host/devices.h"
#include "host/files.h"
#include "host/heap_budget.h"

namespace fs = std::filesystem;

namespace {

// A fresh folder for each test, removed afterwards.
class HostFiles : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps parallel runs of the binary apart, and the test's name keeps tests
        // within one run apart.
        dir_ = fs::temp_directory_path() / ("tvkit_host_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    std::string path(const char* name) const { return (dir_ / name).string(); }
    // Uses EXPECT rather than ASSERT because ASSERT needs a function returning void. A failed read
    // is therefore recorded, and the caller's comparison still runs.
    static std::string contents(const std::string& name) {
        std::vector<uint8_t> bytes;
        EXPECT_TRUE(host::ReadWholeFile(name, bytes));
        return std::string(bytes.begin(), bytes.end());
    }
    fs::path dir_;
};

}  // namespace

TEST(Console, NewlinesBecomeCrLf) {
    host::Console c = host::Console::captured();
    c.Out("Reading x\nWriting y\n");
    // A newline is expanded wherever it stands, even first, and text that ends without one gains
    // nothing. OutRaw adds no carriage return, yet its bytes join the same captured output as Out.
    c.Err("\nError 1 -- ");
    c.OutRaw("raw\n");
    EXPECT_EQ(c.OutText(), "Reading x\r\nWriting y\r\nraw\n");
    EXPECT_EQ(c.ErrText(), "\r\nError 1 -- ");
}

TEST(Devices, NamesMapToDevices) {
    using host::Device;
    // Case is ignored and one colon may follow the name. The printer ports covered end at LPT3, so
    // LPT4 is an ordinary file name. A drive or folder in front, or a longer word such as CONX,
    // also makes it a file.
    const std::pair<const char*, Device> cases[] = {
        {"CON", Device::Console},  {"con:", Device::Console}, {"NUL", Device::Null},
        {"nul:", Device::Null},    {"PRN", Device::Printer},  {"PRN:", Device::Printer},
        {"LPT1:", Device::Printer}, {"lpt3:", Device::Printer}, {"LPT4:", Device::None},
        {"CONX", Device::None},    {"prog.asm", Device::None}, {"a:CON", Device::None},
        // An extension after a device name still means the device; a folder does not.
        {"CON.err", Device::Console}, {"nul.map", Device::Null}, {"PRN.prn", Device::Printer},
        {"NUL:.x", Device::Null},     {"CON.", Device::Console}, {"lpt1", Device::Printer},
        {"LPT3.prn", Device::Printer}, {"lpt4.prn", Device::None}, {"dir/CON.err", Device::None},
        {"con.d/x", Device::None},    {"CONSOLE.err", Device::None}, {".CON", Device::None},
    };
    for (auto [name, dev] : cases) EXPECT_EQ(host::DeviceOf(name), dev) << name;
    EXPECT_EQ(host::HostPath("lib\\defs.lib"), "lib/defs.lib");
}

TEST_F(HostFiles, TextWritesCrLfAndRawBytesStayRaw) {
    host::Console console = host::Console::captured();
    auto f = host::CreateFile(console, path("t.txt"));
    ASSERT_TRUE(f);
    EXPECT_TRUE(f->WriteText("a\nb\n"));
    // PutByte bypasses the newline expansion that WriteText does, so the seven bytes end in a bare
    // line feed.
    EXPECT_TRUE(f->PutByte('\n'));
    EXPECT_TRUE(f->Close());
    EXPECT_EQ(contents(path("t.txt")), "a\r\nb\r\n\n");
}

TEST_F(HostFiles, BackslashSeparatesDirectories) {
    host::Console console = host::Console::captured();
    fs::create_directories(dir_ / "lib");
    std::string dos = (dir_ / "lib").string() + "\\defs.lib";
    auto f = host::CreateFile(console, dos);
    ASSERT_TRUE(f);
    f->Write("x", 1);
    ASSERT_TRUE(f->Close());
    // Looking through the native path proves that the file landed inside lib, not in a file whose
    // own name holds a backslash. Reading it back by the DOS spelling shows that the read side
    // converts names too.
    EXPECT_TRUE(fs::exists(dir_ / "lib" / "defs.lib"));
    EXPECT_EQ(contents(dos), "x");
}

TEST_F(HostFiles, ConsoleAndNullDevices) {
    host::Console console = host::Console::captured();
    auto con = host::CreateFile(console, "CON");
    ASSERT_TRUE(con);
    con->WriteText("listing\n");
    auto nul = host::CreateFile(console, "NUL:");
    ASSERT_TRUE(nul);
    EXPECT_TRUE(nul->WriteText("gone\n"));
    // Only the CON text arrives: the NUL: write reported success but left nothing here.
    EXPECT_EQ(console.OutText(), "listing\r\n");
    auto in = host::OpenRead("NUL");
    ASSERT_TRUE(in);
    char buf[4];
    // NUL reads as an empty file, with end of file at once, while CON cannot be opened for reading
    // at all.
    EXPECT_EQ(in->Read(buf, sizeof buf), 0u);
    EXPECT_FALSE(host::OpenRead("CON"));
}

TEST_F(HostFiles, ReadSeekTellAndMissingFiles) {
    host::Console console = host::Console::captured();
    auto f = host::CreateFile(console, path("b.bin"));
    ASSERT_TRUE(f);
    f->Write("0123456789", 10);
    ASSERT_TRUE(f->Close());
    auto r = host::OpenRead(path("b.bin"));
    ASSERT_TRUE(r);
    ASSERT_TRUE(r->Seek(4));
    char buf[3];
    // Seek(4) skips "0123", so the three bytes come from offsets 4 to 6 and the position ends at
    // 7.
    EXPECT_EQ(r->Read(buf, 3), 3u);
    EXPECT_EQ(std::string(buf, 3), "456");
    EXPECT_EQ(r->Tell(), 7);
    EXPECT_FALSE(host::OpenRead(path("missing")));
    EXPECT_FALSE(host::OpenRead(dir_.string()));  // a folder is not a readable file
}

TEST_F(HostFiles, OutputThatMeetsAnInputIsRefused) {
    host::Console console = host::Console::captured();
    auto f = host::CreateFile(console, path("in.rel"));
    ASSERT_TRUE(f);
    f->Write("\x9E", 1);
    ASSERT_TRUE(f->Close());
    // A hard link is a second name for the same file, so a comparison of path strings would miss
    // it; only the file's identity matches.
    fs::create_hard_link(path("in.rel"), path("alias.rel"));

    std::vector<host::FileIdentity> inputs{host::IdentityOf(path("in.rel"))};
    ASSERT_TRUE(inputs[0].valid);
    EXPECT_FALSE(host::CreateFile(console, path("in.rel"), &inputs));
    EXPECT_FALSE(host::CreateFile(console, path("alias.rel"), &inputs));
    // The refusal has to come before the file is truncated, so the input's one byte must still be
    // there.
    EXPECT_EQ(contents(path("in.rel")), "\x9E");
    EXPECT_TRUE(host::CreateFile(console, path("other.rel"), &inputs));
    EXPECT_FALSE(host::IdentityOf(path("never")).valid);
}

TEST_F(HostFiles, WriteFailureShowsAtClose) {
    host::Console console = host::Console::captured();
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    auto f = host::CreateFile(console, "/dev/full");
    ASSERT_TRUE(f);
    // The result is not checked here, since a buffered write may fail only later; Close is where
    // the loss must show.
    f->WriteText("some text\n");
    EXPECT_FALSE(f->Close());
}

TEST_F(HostFiles, RemoveAndRename) {
    host::Console console = host::Console::captured();
    auto f = host::CreateFile(console, path("a"));
    ASSERT_TRUE(f);
    f->Write("A", 1);
    ASSERT_TRUE(f->Close());
    EXPECT_TRUE(host::RenameFile(path("a"), path("b")));
    EXPECT_EQ(contents(path("b")), "A");
    EXPECT_TRUE(host::RemoveFile(path("b")));
    EXPECT_FALSE(host::RemoveFile(path("b")));
    EXPECT_FALSE(host::RenameFile(path("b"), path("c")));
}

TEST(HeapBudget, TakesUpToTheLimit) {
    host::HeapBudget heap(100);
    EXPECT_TRUE(heap.Take(60));
    // 60 + 41 is 101, one over the limit, and the refused call charges nothing, so used() stays at
    // 60. Then 60 + 40 reaches exactly 100, which is allowed.
    EXPECT_FALSE(heap.Take(41));
    EXPECT_EQ(heap.used(), 60u);
    EXPECT_TRUE(heap.Take(40));
    heap.Give(50);
    EXPECT_TRUE(heap.Take(50));
    EXPECT_EQ(host::HeapBudget().limit(), uint64_t{1} << 30);
}
