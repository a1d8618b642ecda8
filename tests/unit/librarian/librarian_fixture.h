// Shared helpers of the librarian tests: REL fixtures, a scratch folder, runs.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

#include "host/fault_hook.h"
#include "librarian/librarian.h"
#include "objfmt/bit_writer.h"
#include "objfmt/item_writer.h"

namespace tvr_test {

using Bytes = std::vector<uint8_t>;

// One module: its ProgramName (none when `named` is false), some data bytes, EndModule.
inline Bytes ModuleBytes(const std::string& name, std::initializer_list<uint8_t> data = {},
                         bool named = true) {
    objfmt::VectorSink sink;
    objfmt::BitWriter bits(sink);
    objfmt::ItemWriter w(bits);
    if (named) w.NameItem(objfmt::LinkItemCode::ProgramName, name);
    for (uint8_t b : data) w.AbsoluteByte(b);
    w.EndModule(objfmt::AddressType::Absolute, 0);
    return sink.bytes;
}

// Modules laid end to end, then the EndFile byte 0x9E.
inline Bytes RelFile(std::initializer_list<Bytes> modules) {
    Bytes out;
    for (const Bytes& m : modules) out.insert(out.end(), m.begin(), m.end());
    out.push_back(0x9E);
    return out;
}

// Small file helpers of the scratch folder.
inline void WriteFile(const std::string& name, const Bytes& bytes) {
    std::ofstream f(name, std::ios::binary);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}
inline void WriteText(const std::string& name, const std::string& text) {
    WriteFile(name, Bytes(text.begin(), text.end()));
}
inline Bytes ReadFile(const std::string& name) {
    std::ifstream f(name, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}
inline bool exists(const std::string& name) { return std::filesystem::exists(name); }

struct RunResult {
    int status = 0;
    std::string out;
    std::string err;
};

// The banner lines as TVR prints them, then the empty line after the names.
inline const std::string kBanner =
    "\r\nTalvane Library Manager\r\n"
    "Relocatable object module librarian for PC-DOS v2.0 (TVR v1.11L)\r\n";

// Each test runs in a fresh scratch folder of its own.
class LibrarianTest : public ::testing::Test {
protected:
    // Makes and enters the scratch folder.
    void SetUp() override {
        old_dir_ = std::filesystem::current_path();
        char pattern[] = "/tmp/tvr_test_XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir_ = pattern;
        // A folder below the scratch folder, so that "../" names stay inside it.
        std::filesystem::create_directory(dir_ / "work");
        std::filesystem::current_path(dir_ / "work");
    }
    // Leaves and removes the scratch folder.
    void TearDown() override {
        std::filesystem::current_path(old_dir_);
        std::filesystem::remove_all(dir_);
    }

    // Runs TVR with these arguments after the program name.
    RunResult tvr(const std::vector<std::string>& args,
                  uint64_t heap_limit = host::HeapBudget::kDefaultLimit) {
        tvr::RunSettings settings;
        settings.heap_limit = heap_limit;
        return tvr(args, settings);
    }
    // The same with the run options given in full, and the host's fault hook.
    RunResult tvr(const std::vector<std::string>& args, const tvr::RunSettings& settings,
                  host::FaultHook* fault_hook = nullptr) {
        host::Console console = host::Console::captured();
        console.set_fault_hook(fault_hook);
        RunResult r;
        r.status = tvr::run(console, args, settings);
        r.out = console.OutText();
        r.err = console.ErrText();
        return r;
    }

    std::filesystem::path old_dir_;
    std::filesystem::path dir_;
};

}  // namespace tvr_test
