/*
 * Recognizes the format of a program image and copies its bytes into the 64 KiB memory.
 * DetectFormat settles on a format, LoadImage passes the file to the loader for it, and the
 * loaders put their bytes in place through Place, which checks the range and widens the low and
 * high bounds. A failure is a LoadedImage with a non-empty error; bytes copied before the failure
 * was found stay in memory.
 */
#include "tvsim/image_loader.h"

#include <algorithm>

namespace tvsim {
namespace {

constexpr std::string_view kSim65Magic = "sim65";

// Auto has no row, so it cannot be chosen by name.
struct FormatName {
    std::string_view name;
    ImageFormat format;
};
constexpr FormatName kFormatNames[] = {
    {"hex", ImageFormat::Hex}, {"sim65", ImageFormat::Sim65}, {"prg", ImageFormat::Prg}, {"bin", ImageFormat::Binary},
};

bool EndsWithPrg(std::string_view name) {
    if (name.size() < 4) return false;
    std::string_view ext = name.substr(name.size() - 4);
    // Setting bit 5 turns an upper-case letter into its lower-case form, so ".PRG" and ".prg" both
    // match.
    return ext[0] == '.' && (ext[1] | 0x20) == 'p' && (ext[2] | 0x20) == 'r' && (ext[3] | 0x20) == 'g';
}

int HexDigit(uint8_t c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Copies bytes to memory from address on; false when they would run beyond $FFFF.
bool Place(std::span<const uint8_t> bytes, uint32_t address, std::array<uint8_t, 65536>& memory,
           LoadedImage& image) {
    // An empty block succeeds and leaves the bounds alone, so an image without bytes still reads
    // as "none loaded".
    if (bytes.empty()) return true;
    // The range is checked before anything is copied. 16 bytes at $FFF0 end exactly at $FFFF and
    // fit; 17 do not.
    if (address + bytes.size() > 0x10000) return false;
    std::copy(bytes.begin(), bytes.end(), memory.begin() + address);
    uint32_t last = address + static_cast<uint32_t>(bytes.size()) - 1;
    // High below low is the initial state, where the bounds hold no address yet and must be set
    // rather than widened.
    if (image.high < image.low) {
        image.low = address;
        image.high = last;
    } else {
        image.low = std::min(image.low, address);
        image.high = std::max(image.high, last);
    }
    return true;
}

// Starts from a fresh image, so that no start address or bounds of a half-read file reach the
// caller.
LoadedImage Failed(std::string text) {
    LoadedImage image;
    image.error = std::move(text);
    return image;
}

// Intel HEX: data records (00) and the end record (01), whose address is the start
// address (0000, the linker's "none", gives none); text after the end record is ignored.
LoadedImage LoadHex(std::span<const uint8_t> file, std::array<uint8_t, 65536>& memory) {
    LoadedImage image;
    size_t pos = 0, line = 0;
    // Room for the longest record: count, two address bytes, type, 255 data bytes and checksum.
    uint8_t record[255 + 5];
    while (pos < file.size()) {
        size_t end = pos;
        while (end < file.size() && file[end] != '\n') ++end;
        // Blank lines are counted too, so that the number in a message is the one an editor shows.
        ++line;
        size_t a = pos, b = end;
        pos = end + 1;
        while (a < b && (file[a] == ' ' || file[a] == '\t')) ++a;
        while (b > a && (file[b - 1] == '\r' || file[b - 1] == ' ' || file[b - 1] == '\t')) --b;
        if (a == b) continue;
        const std::string where = "line " + std::to_string(line) + ": ";
        // After the colon come whole pairs of digits. The shortest record has five bytes, hence 11
        // characters, and the longest has 260, hence 521; the upper limit also keeps the loop
        // below within record.
        if (file[a] != ':' || (b - a - 1) % 2 != 0 || b - a < 11 || b - a > 1 + 2 * sizeof record)
            return Failed(where + "not an Intel HEX record");
        size_t n = 0;
        for (size_t i = a + 1; i < b; i += 2) {
            int hi = HexDigit(file[i]), lo = HexDigit(file[i + 1]);
            if (hi < 0 || lo < 0) return Failed(where + "not a hexadecimal digit");
            record[n++] = static_cast<uint8_t>(hi * 16 + lo);
        }
        if (n != size_t(record[0]) + 5) return Failed(where + "the record's length does not match its count");
        uint8_t sum = 0;
        for (size_t i = 0; i < n; ++i) sum = static_cast<uint8_t>(sum + record[i]);
        // The checksum byte brings the sum of the whole record to 0 modulo 256: in ":00000001FF",
        // 1 + $FF is $100, which leaves 0.
        if (sum != 0) return Failed(where + "checksum error");
        // The address has its high byte first here, unlike in the sim65 and PRG headers.
        const uint32_t address = record[1] * 256u + record[2];
        if (record[3] == 0x01) {
            if (record[0] != 0) return Failed(where + "an end record with data");
            if (address != 0) image.start = static_cast<uint16_t>(address);
            // Data records with a count of 0 do not move the bounds, so a file holding only such
            // records fails here as well.
            if (image.high < image.low) return Failed("no data records");
            image.format = ImageFormat::Hex;
            return image;
        }
        if (record[3] != 0x00) return Failed(where + "a record of type " + std::to_string(record[3]) +
                                             " (only 00, data, and 01, end, have 16-bit addresses)");
        if (!Place(std::span<const uint8_t>(record + 4, record[0]), address, memory, image))
            return Failed(where + "data beyond $FFFF");
    }
    // A file cut off before its end record is refused even if the records read so far were good.
    return Failed("no end record");
}

LoadedImage LoadSim65(std::span<const uint8_t> file, std::array<uint8_t, 65536>& memory) {
    LoadedImage image;
    // The size is tested first, since the header bytes up to index 11 are read below without
    // further checks.
    if (file.size() < kSim65HeaderSize || !std::equal(kSim65Magic.begin(), kSim65Magic.end(), file.begin()))
        return Failed("not a sim65 program file (no 12-byte header beginning with sim65)");
    if (file[5] != 2) return Failed("sim65 file version " + std::to_string(file[5]) + " (version 2 is read)");
    if (file[6] > 1) return Failed("sim65 CPU " + std::to_string(file[6]) + " (0, 6502, or 1, 65C02)");
    image.profile = file[6] == 0 ? cpu::Profile::Nmos6502 : cpu::Profile::Cmos65C02;
    image.sim65_stack_pointer = file[7];
    const uint32_t load = static_cast<uint32_t>(file[8] | (file[9] << 8));
    // Unlike in a HEX file, a start address of 0 is kept as given here.
    image.start = static_cast<uint16_t>(file[10] | (file[11] << 8));
    if (!Place(file.subspan(kSim65HeaderSize), load, memory, image)) return Failed("the program runs beyond $FFFF");
    image.format = ImageFormat::Sim65;
    return image;
}

LoadedImage LoadPrg(std::span<const uint8_t> file, std::array<uint8_t, 65536>& memory) {
    LoadedImage image;
    // Two bytes are enough: such a file loads nothing and still succeeds, with the bounds left at
    // "none".
    if (file.size() < 2) return Failed("a PRG file shorter than its load address");
    const uint32_t load = static_cast<uint32_t>(file[0] | (file[1] << 8));
    if (!Place(file.subspan(2), load, memory, image)) return Failed("the program runs beyond $FFFF");
    image.format = ImageFormat::Prg;
    return image;
}

LoadedImage LoadBinary(std::span<const uint8_t> file, uint16_t load, std::array<uint8_t, 65536>& memory) {
    LoadedImage image;
    if (file.empty()) return Failed("an empty image");
    if (!Place(file, load, memory, image))
        return Failed(std::to_string(file.size()) + " bytes from the load address run beyond $FFFF");
    image.format = ImageFormat::Binary;
    return image;
}

}  // namespace

std::optional<ImageFormat> ParseImageFormat(std::string_view name) {
    for (const FormatName& f : kFormatNames)
        if (f.name == name) return f.format;
    return std::nullopt;
}

ImageFormat DetectFormat(std::span<const uint8_t> file, std::string_view name, ImageFormat given, bool load_given) {
    if (given != ImageFormat::Auto) return given;
    // A given load address wins over the content, so even a file beginning with "sim65" is then
    // taken as plain bytes.
    if (load_given) return ImageFormat::Binary;
    if (file.size() >= kSim65Magic.size() && std::equal(kSim65Magic.begin(), kSim65Magic.end(), file.begin()))
        return ImageFormat::Sim65;
    if (EndsWithPrg(name)) return ImageFormat::Prg;
    // The first character that is not blank decides: a colon means HEX, and another character
    // leaves the format unknown.
    for (uint8_t c : file) {
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') continue;
        return c == ':' ? ImageFormat::Hex : ImageFormat::Auto;
    }
    return ImageFormat::Auto;
}

LoadedImage LoadImage(std::span<const uint8_t> file, ImageFormat format, uint16_t load_address,
                      std::array<uint8_t, 65536>& memory) {
    switch (format) {
    case ImageFormat::Hex: return LoadHex(file, memory);
    case ImageFormat::Sim65: return LoadSim65(file, memory);
    case ImageFormat::Prg: return LoadPrg(file, memory);
    case ImageFormat::Binary: return LoadBinary(file, load_address, memory);
    // Auto has to be resolved by DetectFormat first; left as it is, it ends in the error below.
    case ImageFormat::Auto: break;
    }
    return Failed("the image's format is not known");
}

}  // namespace tvsim
