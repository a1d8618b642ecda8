/*
 * Runs the linker inside the test process and builds the text its output is compared with. link
 * splits a command at blanks and hands the words to LinkArgs, which replaces out and err on each
 * run, so a test must check one run before it starts the next. crlf and HexRecord make expected
 * text without calling the linker.
 */
#include "link_test_support.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "link/linker.h"

namespace tvk_test {

int LinkerTest::link(const std::string& command, uint64_t heap_limit) {
    std::vector<std::string> args;
    std::istringstream in(command);
    for (std::string word; in >> word;) args.push_back(word);
    return LinkArgs(args, heap_limit);
}

int LinkerTest::LinkArgs(const std::vector<std::string>& args, uint64_t heap_limit) {
    tvk::RunSettings settings;
    // Zero leaves the limit that RunSettings starts with.
    if (heap_limit) settings.heap_limit = heap_limit;
    tvkit_test::RunResult r = tvkit_test::RunCaptured(tvk::Run, args, settings, hook);
    out = r.out;
    err = r.err;
    return r.status;
}

std::string crlf(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

std::string HexRecord(uint16_t address, const std::vector<uint8_t>& data) {
    unsigned sum = unsigned(data.size()) + (address >> 8) + (address & 0xFF);
    char buf[16];
    std::snprintf(buf, sizeof buf, ":%02X%04X00", unsigned(data.size()), address);
    std::string line = buf;
    for (uint8_t b : data) {
        std::snprintf(buf, sizeof buf, "%02X", b);
        line += buf;
        sum += b;
    }
    // For one byte 60 at 0006 the sum is 01+00+06+60 = 67, so the checksum is 99. The outer mask
    // turns 0x100 into 00 when the low byte of the sum is zero.
    std::snprintf(buf, sizeof buf, "%02X\r\n", (0x100 - (sum & 0xFF)) & 0xFF);
    return line + buf;
}

}  // namespace tvk_test
