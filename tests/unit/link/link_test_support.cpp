#include "link_test_support.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "link/linker.h"

namespace tvk_test {

RelBuilder& RelBuilder::module(const std::string& name, uint16_t cseg_size, uint16_t dseg_size) {
    w.NameItem(LinkItemCode::ProgramName, name);
    w.AddressItem(LinkItemCode::DefineDataSize, AddressType::Absolute, dseg_size);
    w.AddressItem(LinkItemCode::DefineProgramSize, AddressType::CodeRelative, cseg_size);
    return *this;
}

RelBuilder& RelBuilder::bytes(std::initializer_list<uint8_t> data) {
    for (uint8_t b : data) w.AbsoluteByte(b);
    return *this;
}

RelBuilder& RelBuilder::entry(const std::string& name, AddressType type, uint16_t value) {
    w.NameItem(LinkItemCode::EntrySymbol, name);
    w.AddressNameItem(LinkItemCode::DefineEntryPoint, type, value, name);
    return *this;
}

RelBuilder& RelBuilder::chain(const std::string& name, AddressType type, uint16_t head) {
    w.AddressNameItem(LinkItemCode::ChainExternal, type, head, name);
    return *this;
}

RelBuilder& RelBuilder::org(AddressType type, uint16_t value) {
    w.AddressItem(LinkItemCode::SetLocationCounter, type, value);
    return *this;
}

RelBuilder& RelBuilder::common(const std::string& name, uint16_t size) {
    w.AddressNameItem(LinkItemCode::DefineCommonSize, AddressType::Absolute, size, name);
    return *this;
}

RelBuilder& RelBuilder::end(AddressType type, uint16_t start) {
    w.EndModule(type, start);
    return *this;
}

std::vector<uint8_t> RelBuilder::file() {
    w.EndFile();
    return sink.bytes;
}

void LinkerTest::SetUp() {
    old_dir_ = std::filesystem::current_path().string();
    char tmpl[] = "/tmp/tvk_test_XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    std::filesystem::current_path(dir_);
}

void LinkerTest::TearDown() {
    std::filesystem::current_path(old_dir_);
    std::filesystem::remove_all(dir_);
}

void LinkerTest::WriteFile(const std::string& name, const std::vector<uint8_t>& bytes) {
    std::ofstream f(name, std::ios::binary);
    f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

void LinkerTest::WriteText(const std::string& name, const std::string& text) {
    std::ofstream f(name, std::ios::binary);
    f << text;
}

bool LinkerTest::exists(const std::string& name) const { return std::filesystem::exists(name); }

std::string LinkerTest::ReadFile(const std::string& name) const {
    std::ifstream f(name, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

int LinkerTest::link(const std::string& command, uint64_t heap_limit) {
    std::vector<std::string> args;
    std::istringstream in(command);
    for (std::string word; in >> word;) args.push_back(word);
    return LinkArgs(args, heap_limit);
}

int LinkerTest::LinkArgs(const std::vector<std::string>& args, uint64_t heap_limit) {
    host::Console console = host::Console::captured();
    console.set_fault_hook(hook);
    tvk::RunSettings settings;
    if (heap_limit) settings.heap_limit = heap_limit;
    int status = tvk::run(console, args, settings);
    out = console.OutText();
    err = console.ErrText();
    return status;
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
    std::snprintf(buf, sizeof buf, "%02X\r\n", (0x100 - (sum & 0xFF)) & 0xFF);
    return line + buf;
}

}  // namespace tvk_test
