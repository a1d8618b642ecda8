// Library search: linking on demand with -l and -i, requests under -y, and -u folding.
#include "link_test_support.h"

namespace tvk_test {
namespace {

// A main file with one open reference is linked against a library whose modules stand in an
// awkward order, and the tests look at which modules were taken. Successful links are judged by
// the module lines of the symbol file, failed ones by the progress lines and the list of undefined
// labels. WriteInputs has to run before a link that uses these files.
class LibraryTest : public LinkerTest {
protected:
    // main refers to AA; the library holds BB (defines BB), AA (defines AA, refers to BB), CC.
    void WriteInputs(const std::string& main_request = "") {
        RelBuilder main;
        main.Module("MAIN", 0);
        // The request has to stand inside the module, so it is written before End.
        if (!main_request.empty()) main.w.NameItem(LinkItemCode::RequestLibrarySearch, main_request);
        // A chain that starts at absolute 0 is empty: MAIN makes AA wanted without having a word
        // to patch.
        main.Chain("AA", AddressType::Absolute, 0).End();
        WriteFile("main.rel", main.File());
        RelBuilder lib;
        // BMOD stands before AMOD on purpose. On the first way through the library nobody wants BB
        // yet, and by the time AMOD asks for it BMOD has been passed.
        lib.Module("BMOD").Entry("BB", AddressType::Absolute, 0x1234).End();
        lib.Module("AMOD").Chain("BB", AddressType::Absolute, 0).Entry("AA", AddressType::Absolute, 0x10).End();
        // CMOD only refers to AA, and nobody wants its CC, so it must stay out of every link.
        lib.Module("CMOD").Chain("AA", AddressType::Absolute, 0).Entry("CC", AddressType::Absolute, 0x20).End();
        WriteFile("lib.rel", lib.File());
    }
    // Names of the modules in the symbol file, in link order.
    std::string LinkedModules() {
        std::string sym = ReadFile("main.sym"), names;
        for (size_t at = sym.find("FFFF "); at != std::string::npos; at = sym.find("FFFF ", at + 1)) {
            size_t end = sym.find('\r', at);
            std::string name = sym.substr(at + 5, end - at - 5);
            // The symbol file sets bit 7 in the first letter of a module name; clearing it gives
            // back the plain name.
            name[0] = char(name[0] & 0x7F);
            names += name + " ";
        }
        return names;
    }
};

TEST_F(LibraryTest, PlainLibraryLinksOnlyWhatIsAlreadyReferredTo) {
    WriteInputs();
    // One way through links AMOD for AA, which leaves its own reference to BB open.
    EXPECT_EQ(link("main -l lib -nh"), 1);
    EXPECT_NE(out.find(crlf("Reading main.rel\nScanning lib.rel\n\nUndefined Labels:\n\n\tBB\n")), std::string::npos)
        << out;
    EXPECT_EQ(err, crlf("\nError 9 -- Undefined or Multi-defined labels\n"));
    EXPECT_FALSE(exists("main.sym"));
}

TEST_F(LibraryTest, IterativeLibraryIsSearchedAgainWhileItLinksModules) {
    WriteInputs();
    ASSERT_EQ(link("main -i lib -nh"), 0) << err;
    // The link order shows the two rounds: AMOD in the first, BMOD in the second.
    EXPECT_EQ(LinkedModules(), "MAIN AMOD BMOD ");
}

TEST_F(LibraryTest, LibraryIsNotOpenedWhenNothingIsUndefined) {
    RelBuilder main;
    main.Module("MAIN").Entry("AA", AddressType::Absolute, 1).End();
    WriteFile("main.rel", main.File());
    // There is no missing.rel. The progress line still names it, but status 0 shows that it was
    // not needed.
    ASSERT_EQ(link("main -l missing -nh"), 0) << err;
    EXPECT_NE(out.find(crlf("Reading main.rel\nScanning missing.rel\n")), std::string::npos);
}

TEST_F(LibraryTest, MissingLibraryThatIsNeededIsError2) {
    WriteInputs();
    EXPECT_EQ(link("main -l missing -nh"), 1);
    EXPECT_EQ(err, crlf("\nError 2 -- Cannot open:  missing.rel\n"));
}

TEST_F(LibraryTest, RequestLibrarySearchAppendsTheLibraryUnlessTurnedOff) {
    WriteInputs("lib");
    WriteFile("lib2.rel", {0x9E});
    // The requested library is searched once, like one given with -l: an iterative search would
    // have found BB as well.
    ASSERT_EQ(link("main -nh -i lib2"), 1);  // lib.rel comes after lib2 and links AMOD only
    EXPECT_NE(out.find(crlf("Reading main.rel\nScanning lib2.rel\nScanning lib.rel\n")), std::string::npos) << out;
    EXPECT_NE(out.find(crlf("Undefined Labels:\n\n\tBB\n")), std::string::npos);
    EXPECT_EQ(link("main -nh -ny"), 1);
    EXPECT_EQ(out.find("Scanning"), std::string::npos);
    EXPECT_NE(out.find(crlf("Undefined Labels:\n\n\tAA\n")), std::string::npos);
}

TEST_F(LibraryTest, ModuleListingANameItNeverDefinesIsLinkedOnce) {
    // EntrySymbol without DefineEntryPoint: the label stays undefined after linking the module.
    RelBuilder main;
    main.Module("MAIN").Chain("XX", AddressType::Absolute, 0).End();
    WriteFile("main.rel", main.File());
    RelBuilder lib;
    lib.Module("LIAR");
    lib.w.NameItem(LinkItemCode::EntrySymbol, "XX");
    lib.End();
    WriteFile("lib.rel", lib.File());
    // XX stays undefined after LIAR is linked, so an iterative search that took the module again
    // would not come to an end.
    EXPECT_EQ(link("main -i lib -nh -m"), 1);
    EXPECT_NE(ReadFile("main.map").find(crlf("\tModule:\tMAIN\n\tModule:\tLIAR\n\n")), std::string::npos);
}

TEST_F(LibraryTest, FoldingMakesNamesOfEitherCaseOneLabel) {
    RelBuilder main;
    main.Module("main", 2).Bytes({0, 0}).Chain("putc", AddressType::CodeRelative, 0).End();
    WriteFile("main.rel", main.File());
    RelBuilder lib;
    lib.Module("io").Entry("PUTC", AddressType::Absolute, 0xFFD2).End();
    WriteFile("io.rel", lib.File());
    ASSERT_EQ(link("main -l io -u -nh"), 0) << err;
    // Module names are folded too: "main" is listed as MAIN and "io" as IO, each with bit 7 set in
    // its first letter. The literal is split after \xCD because the A would be read as another hex
    // digit.
    EXPECT_EQ(ReadFile("main.sym"), crlf("FFFF \xCD" "AIN\nFFFF \xC9O\nFFD2 PUTC\n"));
    // Without -u, putc and PUTC are two labels, and putc stays undefined.
    EXPECT_EQ(link("main -l io -nh"), 1);
}

}  // namespace
}  // namespace tvk_test
