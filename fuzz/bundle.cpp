// Bundles, the scratch folder and sample REL files for the fuzz targets.
#include "fuzz/bundle.h"

#include <sys/resource.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <system_error>

#include "objfmt/bit_writer.h"
#include "objfmt/item_writer.h"

namespace fuzz {

namespace {

constexpr std::string_view kArgsMarker = ";;;ARGS:";
constexpr std::string_view kFileMarker = ";;;FILE:";
constexpr size_t kMaxArgs = 64;
constexpr size_t kMaxText = 200;

std::string g_folder;  // the scratch folder of this process

// Removes the scratch folder when the fuzzer exits normally.
void RemoveFolder() {
    std::error_code ec;
    if (!g_folder.empty()) std::filesystem::remove_all(g_folder, ec);
}

// Makes the scratch folder in memory-backed storage, and caps open files at 4096: enough
// that the small heap budget, not the descriptors, ends endless INCLUDE nesting (with no
// descriptor left, the sanitizers' own checks misreport), and few enough that it ends fast.
void MakeFolder() {
    struct rlimit files;
    if (::getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur > 4096) {
        files.rlim_cur = 4096;
        ::setrlimit(RLIMIT_NOFILE, &files);
    }
    std::string base = std::filesystem::exists("/dev/shm") ? "/dev/shm" : "/tmp";
    std::string pattern = base + "/tvkit-fuzz-XXXXXX";
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    if (!::mkdtemp(buf.data())) std::abort();
    g_folder = buf.data();
    std::atexit(RemoveFolder);
}

// Enters the scratch folder for one run and goes back to the fuzzer's folder after it,
// so that the fuzzer's own relative paths keep working.
class InFolder {
public:
    InFolder() : back_(std::filesystem::current_path()) { std::filesystem::current_path(g_folder); }
    ~InFolder() { std::filesystem::current_path(back_); }
    InFolder(const InFolder&) = delete;
    InFolder& operator=(const InFolder&) = delete;

private:
    std::filesystem::path back_;
};

// Deletes everything in the scratch folder.
void EmptyFolder() {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(g_folder, ec))
        std::filesystem::remove_all(entry.path(), ec);
}

// Writes one file of the run.
void WriteFile(const std::string& name, const std::string& bytes) {
    std::ofstream f(name, std::ios::binary);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Whether c separates words: blanks and tabs, and line ends when `lines` is set.
bool Separates(char c, bool lines) { return c == ' ' || c == '\t' || (lines && (c == '\n' || c == '\r')); }

// Splits text into words at blanks and tabs (and at line ends when `lines` is set).
std::vector<std::string> Words(std::string_view line, bool lines = false) {
    std::vector<std::string> out;
    size_t i = 0;
    while (i < line.size() && out.size() < kMaxArgs) {
        while (i < line.size() && Separates(line[i], lines)) ++i;
        size_t j = i;
        while (j < line.size() && !Separates(line[j], lines)) ++j;
        if (j > i) out.push_back(Confine(std::string(line.substr(i, j - i))));
        i = j;
    }
    return out;
}

}  // namespace

// Replaces directory separators and NULs, and keeps the text short.
std::string Confine(std::string text) {
    if (text.size() > kMaxText) text.resize(kMaxText);
    for (char& c : text)
        if (c == '/' || c == '\\' || c == '\0') c = '_';
    return text;
}

// Splits the fuzzer's bytes into arguments and files.
Bundle ParseBundle(const uint8_t* data, size_t size) {
    Bundle b;
    std::string_view in(reinterpret_cast<const char*>(data), size);
    if (in.starts_with(kArgsMarker)) {
        size_t eol = in.find('\n');
        std::string_view line = in.substr(kArgsMarker.size(), eol == std::string_view::npos
                                                                  ? std::string_view::npos
                                                                  : eol - kArgsMarker.size());
        b.has_args = true;
        b.args = Words(line);
        in = eol == std::string_view::npos ? std::string_view() : in.substr(eol + 1);
    }
    // With a line end in front, every marker is found as "\n;;;FILE:".
    const std::string text = "\n" + std::string(in);
    const std::string marker = "\n" + std::string(kFileMarker);
    size_t at = text.find(marker);
    if (at != 0) b.files.emplace_back("", text.substr(1, at == std::string::npos ? at : at - 1));
    while (at != std::string::npos) {
        size_t name_start = at + marker.size();
        size_t eol = text.find('\n', name_start);
        std::string name = Confine(text.substr(name_start, eol == std::string::npos ? eol : eol - name_start));
        if (name.empty() || name == "." || name == "..") name = "_";
        at = eol == std::string::npos ? eol : text.find(marker, eol);
        if (eol == std::string::npos || at == eol) {
            b.files.emplace_back(name, "");
        } else {
            b.files.emplace_back(name, text.substr(eol + 1, at == std::string::npos ? at : at - eol - 1));
        }
    }
    return b;
}

// Empties the scratch folder, writes the files and runs the program once.
int RunBundle(const Program& program, const uint8_t* data, size_t size) {
    if (g_folder.empty()) MakeFolder();
    InFolder in_folder;
    EmptyFolder();
    Bundle b = ParseBundle(data, size);
    for (const auto& [name, bytes] : program.fixed_files) WriteFile(name, bytes);
    for (const auto& [name, bytes] : b.files) WriteFile(name.empty() ? program.first_file : name, bytes);
    host::Console console = host::Console::captured();
    if (!b.has_args && program.args_from_first_file && !b.files.empty() && b.files[0].first.empty())
        return program.run(console, Words(b.files[0].second, true));
    std::vector<std::string> args = b.has_args ? b.args : program.default_args;
    if (program.no_command_files)
        std::erase_if(args, [](const std::string& w) {
            return w.starts_with("-") && w.find_first_of("fF") != std::string::npos;
        });
    return program.run(console, args);
}

// A small well-formed REL file of `modules` modules.
std::string SampleRel(const std::string& first, int modules) {
    using objfmt::AddressType;
    using objfmt::LinkItemCode;
    objfmt::VectorSink sink;
    objfmt::BitWriter bits(sink);
    objfmt::ItemWriter w(bits);
    for (int m = 0; m < modules; ++m) {
        std::string name = first + std::to_string(m);
        std::string next = first + std::to_string((m + 1) % modules);
        w.NameItem(LinkItemCode::ProgramName, name);
        w.NameItem(LinkItemCode::EntrySymbol, name, 6);
        w.AddressItem(LinkItemCode::DefineProgramSize, AddressType::CodeRelative, 6);
        w.AbsoluteByte(0x20);  // JSR to the next module's symbol
        w.AbsoluteByte(0);
        w.AbsoluteByte(0);
        w.AbsoluteByte(0xA9);
        w.AbsoluteByte(static_cast<uint8_t>(m));
        w.AbsoluteByte(0x60);
        w.AddressNameItem(LinkItemCode::ChainExternal, AddressType::CodeRelative, 1, next, 6);
        w.AddressNameItem(LinkItemCode::DefineEntryPoint, AddressType::CodeRelative, 0, name, 6);
        w.EndModule(AddressType::CodeRelative, 0);
    }
    w.EndFile();
    return std::string(sink.bytes.begin(), sink.bytes.end());
}

}  // namespace fuzz
