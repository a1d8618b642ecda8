// Compares the memory images of two outputs, so that the benchmark can show that a
// peer built the same bytes: an Intel HEX file against another one, or against a
// flat binary loaded at a hexadecimal address (written file.bin@1000).
//
//   bench_hex_compare <a.hex> <b.hex | b.bin@ADDR>
//
// Later records overwrite earlier ones. Prints the byte count, or the first difference.
#include <cstdint>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <string>

namespace {

using Image = std::map<uint32_t, uint8_t>;

// Value of hex digits in s[pos, pos+n); -1 when one is not a hex digit.
long HexValue(const std::string& s, size_t pos, size_t n) {
    if (pos + n > s.size()) return -1;
    long v = 0;
    for (size_t k = pos; k < pos + n; ++k) {
        char c = s[k];
        int d = c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
        if (d < 0) return -1;
        v = v * 16 + d;
    }
    return v;
}

// Loads the data records of an Intel HEX file; false when it is malformed.
bool LoadHex(const std::string& path, Image& image) {
    std::ifstream f(path);
    if (!f) return false;
    std::string line;
    while (std::getline(f, line)) {
        while (!line.empty() && (line.back() == '\r' || line.back() == '\n' || line.back() == ' ')) line.pop_back();
        if (line.empty()) continue;
        if (line[0] != ':') return false;
        long count = HexValue(line, 1, 2), addr = HexValue(line, 3, 4), type = HexValue(line, 7, 2);
        if (count < 0 || addr < 0 || type < 0) return false;
        if (type == 1) break;
        if (type != 0) continue;
        for (long k = 0; k < count; ++k) {
            long b = HexValue(line, 9 + 2 * static_cast<size_t>(k), 2);
            if (b < 0) return false;
            image[static_cast<uint32_t>((addr + k) & 0xFFFF)] = static_cast<uint8_t>(b);
        }
    }
    return true;
}

// Loads a flat binary at a base address.
bool LoadBin(const std::string& path, uint32_t base, Image& image) {
    std::ifstream f(path, std::ios::binary);
    if (!f) return false;
    std::string bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    for (size_t k = 0; k < bytes.size(); ++k) image[base + static_cast<uint32_t>(k)] = static_cast<uint8_t>(bytes[k]);
    return true;
}

}  // namespace

// Loads both images and reports whether they hold the same bytes at the same addresses.
int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: bench_hex_compare <a.hex> <b.hex | b.bin@ADDR>\n";
        return 2;
    }
    Image a, b;
    std::string second = argv[2];
    size_t at = second.rfind('@');
    bool ok_b = at == std::string::npos
                    ? LoadHex(second, b)
                    : LoadBin(second.substr(0, at), static_cast<uint32_t>(HexValue(second, at + 1, second.size() - at - 1)), b);
    if (!LoadHex(argv[1], a) || !ok_b) {
        std::cerr << "cannot read the images\n";
        return 2;
    }
    auto ia = a.begin();
    auto ib = b.begin();
    for (; ia != a.end() && ib != b.end(); ++ia, ++ib) {
        if (ia->first != ib->first || ia->second != ib->second) {
            std::cout << std::hex << std::uppercase << "differ: " << ia->first << "=" << int(ia->second)
                      << " against " << ib->first << "=" << int(ib->second) << "\n";
            return 1;
        }
    }
    if (ia != a.end() || ib != b.end()) {
        std::cout << "differ: " << a.size() << " bytes against " << b.size() << "\n";
        return 1;
    }
    std::cout << "same " << a.size() << " bytes\n";
    return 0;
}
