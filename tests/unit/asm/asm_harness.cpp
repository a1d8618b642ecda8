/*
 * Assembles test sources in-process and turns what a run leaves behind into values that tests can
 * compare. assemble_bytes goes the whole way: it writes the source to a scratch folder, runs the
 * assembler and hands the object file to placed_bytes. errors_of works on the console text
 * instead. Errors in the assembled source fail no test here; checking for them is left to the
 * caller.
 */
#include "asm_harness.h"

#include <unistd.h>

#include <atomic>
#include <fstream>

#include <gtest/gtest.h>

#include "asm/text_format.h"
#include "fuzz/assembler_walk.h"
#include "objfmt/bit_reader.h"
#include "objfmt/item_reader.h"

namespace tvx::testing {

// Every run is made twice, walking every node of the syntax network and with the
// walk's shortcut, and both must leave the same bytes; the result is the shortcut's.
RunResult AsmFolder::run(const std::string& source, const std::vector<std::string>& options,
                         uint64_t heap_limit) const {
    std::vector<std::string> args{path(source)};
    args.insert(args.end(), options.begin(), options.end());
    RunSettings settings;
    settings.heap_limit = heap_limit;
    fuzz::WalkComparison c = fuzz::CompareWalks(folder(), args, settings);
    EXPECT_EQ(c.difference, "") << "walking every node and the shortcut disagree on " << source;
    return RunResult{c.shortcut.status, c.shortcut.out, c.shortcut.err};
}

std::vector<uint8_t> placed_bytes(const std::vector<uint8_t>& rel) {
    std::vector<uint8_t> bytes;
    objfmt::BitReader bits(rel);
    objfmt::LinkItem item;
    // Reading ends at EndFile or at the first read that is not Ok, and the bytes found so far are
    // kept. Other items add nothing, so a jump of the location counter leaves no gap in the
    // result.
    while (objfmt::ReadItem(bits, item) == objfmt::ReadStatus::Ok) {
        if (item.kind == objfmt::ItemKind::AbsoluteByte) bytes.push_back(item.byte);
        if (item.kind == objfmt::ItemKind::Special && item.code == objfmt::LinkItemCode::EndFile) break;
    }
    return bytes;
}

std::vector<uint8_t> assemble_bytes(const std::string& source, std::string* out) {
    AsmFolder folder;
    folder.Write("t.asm", source + "\n");
    RunResult r = folder.run("t.asm", {"-r"});
    if (out) *out = r.out;
    // A missing t.rel reads as empty, without a test failure.
    return placed_bytes(folder.Read("t.rel"));
}

std::string hex(const std::vector<uint8_t>& bytes) {
    std::string s;
    for (uint8_t b : bytes) {
        if (!s.empty()) s.push_back(' ');
        s += FormatNumber(b, 16, 2);
    }
    return s;
}

}  // namespace tvx::testing

namespace tvx::testing {

std::vector<std::string> errors_of(const std::string& out) {
    std::vector<std::string> found;
    const std::string key = ": Error ";
    for (size_t at = out.find(key); at != std::string::npos; at = out.find(key, at + 1)) {
        // In "Error 4:  Extraneous characters on line" the number is "4", and the text starts
        // three characters on from the colon, past two blanks. It holds no expectation, so "4"
        // alone is stored.
        size_t colon = out.find(':', at + key.size());
        size_t eol = out.find('\r', colon);
        std::string number = out.substr(at + key.size(), colon - at - key.size());
        std::string text = out.substr(colon + 3, eol - colon - 3);
        size_t dash = text.find(" - Expecting");
        if (dash == std::string::npos) dash = text.find(" - (Must");
        found.push_back(number + (dash == std::string::npos ? "" : text.substr(dash)));
    }
    return found;
}

}  // namespace tvx::testing
