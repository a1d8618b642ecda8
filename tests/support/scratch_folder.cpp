#include "scratch_folder.h"

#include <stdlib.h>

#include <fstream>
#include <iterator>
#include <memory>

namespace tvkit_test {
namespace {

// Writes bytes to a file, replacing it.
void WriteBytes(const std::filesystem::path& path, const char* data, size_t size) {
    std::ofstream f(path, std::ios::binary);
    f.write(data, static_cast<std::streamsize>(size));
}

// The bytes of a file as text; empty when it cannot be read.
std::string ReadAll(const std::filesystem::path& path) {
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

}  // namespace

// Makes a fresh folder with a unique name.
ScratchFolder::ScratchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tvkit_test_XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "cannot make a scratch folder";
    dir_ = pattern;
}

// Removes the folder and everything in it.
ScratchFolder::~ScratchFolder() {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
}

std::string ScratchFolder::path(const std::string& name) const { return (dir_ / name).string(); }

void ScratchFolder::Write(const std::string& name, std::string_view bytes) const {
    WriteBytes(dir_ / name, bytes.data(), bytes.size());
}

void ScratchFolder::Write(const std::string& name, const Bytes& bytes) const {
    WriteBytes(dir_ / name, reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

std::string ScratchFolder::ReadText(const std::string& name) const { return ReadAll(dir_ / name); }

Bytes ScratchFolder::ReadBytes(const std::string& name) const {
    std::string text = ReadAll(dir_ / name);
    return Bytes(text.begin(), text.end());
}

bool ScratchFolder::exists(const std::string& name) const { return std::filesystem::exists(dir_ / name); }

// Makes the scratch folder and its work/ folder, and enters work/.
void ScratchFolderTest::SetUp() {
    old_dir_ = std::filesystem::current_path().string();
    scratch_ = std::make_unique<ScratchFolder>();
    std::filesystem::create_directory(scratch_->folder() / "work");
    dir_ = (scratch_->folder() / "work").string();
    std::filesystem::current_path(dir_);
}

// Goes back to the folder the test started in; the scratch folder goes.
void ScratchFolderTest::TearDown() {
    std::filesystem::current_path(old_dir_);
    scratch_.reset();
}

void ScratchFolderTest::WriteFile(const std::string& name, const Bytes& bytes) const {
    WriteBytes(name, reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

void ScratchFolderTest::WriteText(const std::string& name, std::string_view text) const {
    WriteBytes(name, text.data(), text.size());
}

std::string ScratchFolderTest::ReadText(const std::string& name) const { return ReadAll(name); }

Bytes ScratchFolderTest::ReadBytes(const std::string& name) const {
    std::string text = ReadAll(name);
    return Bytes(text.begin(), text.end());
}

bool ScratchFolderTest::exists(const std::string& name) const { return std::filesystem::exists(name); }

// Reads a file of the end-to-end cases.
std::string CaseFile(const std::string& name) {
    std::filesystem::path path = std::filesystem::path(TVKIT_CASES_DIR) / name;
    if (!std::filesystem::exists(path)) ADD_FAILURE() << "no case file " << path;
    return ReadAll(path);
}

}  // namespace tvkit_test
