// Loading Intel HEX, sim65 program files, PRG files and binaries.
#include <gtest/gtest.h>

#include <memory>

#include "tvsim/image_loader.h"

namespace {

using tvsim::ImageFormat;

// Loads small images given as strings into a fresh 64 KB memory and checks the bytes, the address
// range, the start address and the error text. Load wraps the call to LoadImage, and an empty
// error string means success. The last test covers DetectFormat, which picks a format without
// loading anything.
struct Loaded {
    tvsim::LoadedImage image;
    // make_unique zeroes the array, so a nonzero byte found afterwards was put there by the
    // loader. Holding it by pointer keeps 64 KB off the stack.
    std::unique_ptr<std::array<uint8_t, 65536>> memory = std::make_unique<std::array<uint8_t, 65536>>();
};

// A plain literal converts to a string_view only up to its first zero byte, so callers whose file
// contains zeros pass a std::string with an explicit length.
Loaded Load(std::string_view file, ImageFormat format, uint16_t load = 0) {
    Loaded l;
    l.image = tvsim::LoadImage({reinterpret_cast<const uint8_t*>(file.data()), file.size()}, format, load, *l.memory);
    return l;
}

TEST(LoadImage, IntelHexDataAndStart) {
    // Two records, checksums by hand: 08+02+00+00+A2+03+CA+D0+FD+4C+05+02 = 0x399, so 0x67;
    // the end record with start 0200: -(02+01) = FD.
    Loaded l = Load(":08020000A203CAD0FD4C050267\r\n:0101000001FD\r\n:00020001FD\r\n", ImageFormat::Hex);
    ASSERT_EQ(l.image.error, "");
    EXPECT_EQ(l.image.start, 0x0200);
    // The range spans both records whatever their order: low comes from the second one, at 0x100.
    // The high end is inclusive, 0x200 + 8 - 1 = 0x207.
    EXPECT_EQ(l.image.low, 0x100u);
    EXPECT_EQ(l.image.high, 0x207u);
    EXPECT_EQ((*l.memory)[0x100], 0x01);
    EXPECT_EQ((*l.memory)[0x200], 0xA2);
    EXPECT_EQ((*l.memory)[0x207], 0x02);
    // The linker's end record without a start address gives none.
    EXPECT_EQ(Load(":0100000001FE\n:00000001FF\n", ImageFormat::Hex).image.start, std::nullopt);
}

TEST(LoadImage, IntelHexErrors) {
    // The records with a bad type, a bad address or data in the end record have correct checksums,
    // so they get past that check: 02+04 = 06 gives FA. The count 02 with a single data byte has a
    // wrong checksum as well, and it is the length that is reported.
    const std::pair<const char*, const char*> cases[] = {
        {":0100000001FF\n:00000001FF\n", "line 1: checksum error"},
        {":01000000\n", "line 1: not an Intel HEX record"},
        {":02000000010\n", "line 1: not an Intel HEX record"},
        {":0100000G01FE\n", "line 1: not a hexadecimal digit"},
        {":0200000001FE\n:00000001FF\n", "line 1: the record's length does not match its count"},
        {"\n:0100000001FE\n", "no end record"},
        {":00000001FF\n", "no data records"},
        {":02FFFF000102FD\n:00000001FF\n", "line 1: data beyond $FFFF"},
        {":020000040000FA\n", "line 1: a record of type 4 (only 00, data, and 01, end, have 16-bit addresses)"},
        {":0100000101FD\n", "line 1: an end record with data"},
    };
    for (const auto& [text, error] : cases) EXPECT_EQ(Load(text, ImageFormat::Hex).image.error, error) << text;
}

TEST(LoadImage, Sim65ProgramFile) {
    // hex2sim65's header: sim65, version 2, CPU 1 (65C02), stack pointer $20, load $0300, reset $0302.
    std::string file = std::string("sim65\x02\x01\x20\x00\x03\x02\x03", 12) + "\xEA\xEA\x60";
    Loaded l = Load(file, ImageFormat::Sim65);
    ASSERT_EQ(l.image.error, "");
    EXPECT_EQ(l.image.start, 0x0302);
    EXPECT_EQ(l.image.sim65_stack_pointer, 0x20);
    EXPECT_EQ(l.image.profile, cpu::Profile::Cmos65C02);
    // The third program byte lands at $0300 + 2, which shows that the 12 header bytes are not
    // loaded.
    EXPECT_EQ((*l.memory)[0x302], 0x60);
    // Byte 6 of the header is the CPU and byte 5 the version.
    file[6] = 0;
    EXPECT_EQ(Load(file, ImageFormat::Sim65).image.profile, cpu::Profile::Nmos6502);
    file[6] = 2;
    EXPECT_EQ(Load(file, ImageFormat::Sim65).image.error, "sim65 CPU 2 (0, 6502, or 1, 65C02)");
    // Back to a valid CPU, so that the version is the only thing wrong in the next load.
    file[6] = 1;
    file[5] = 1;
    EXPECT_EQ(Load(file, ImageFormat::Sim65).image.error, "sim65 file version 1 (version 2 is read)");
    EXPECT_EQ(Load("sim65", ImageFormat::Sim65).image.error,
              "not a sim65 program file (no 12-byte header beginning with sim65)");
    // Two bytes loaded at $FFFF: the first fits and the second would need $10000.
    EXPECT_EQ(Load(std::string("sim65\x02\x01\x00\xFF\xFF\x00\x00", 12) + "ab", ImageFormat::Sim65).image.error,
              "the program runs beyond $FFFF");
}

TEST(LoadImage, PrgAndBinary) {
    // The first two bytes are the load address, low byte first, so 01 08 means $0801 and the data
    // begins with A9.
    Loaded prg = Load(std::string("\x01\x08\xA9\x42", 4), ImageFormat::Prg);
    ASSERT_EQ(prg.image.error, "");
    EXPECT_EQ(prg.image.start, std::nullopt);
    EXPECT_EQ((*prg.memory)[0x801], 0xA9);
    EXPECT_EQ((*prg.memory)[0x802], 0x42);
    EXPECT_EQ(Load("\x01", ImageFormat::Prg).image.error, "a PRG file shorter than its load address");
    // Four bytes from $FFFC end exactly at $FFFF, the largest image that fits there; the three
    // bytes from $FFFE below are one too many.
    Loaded rom = Load(std::string("\x00\xE0\x00\xE0", 4), ImageFormat::Binary, 0xFFFC);
    ASSERT_EQ(rom.image.error, "");
    EXPECT_EQ((*rom.memory)[0xFFFD], 0xE0);
    EXPECT_EQ(rom.image.high, 0xFFFFu);
    EXPECT_EQ(Load("abc", ImageFormat::Binary, 0xFFFE).image.error, "3 bytes from the load address run beyond $FFFF");
    EXPECT_EQ(Load("", ImageFormat::Binary, 0).image.error, "an empty image");
}

TEST(DetectFormat, ByContentNameAndOptions) {
    auto detect = [](std::string_view bytes, std::string_view name, ImageFormat given = ImageFormat::Auto,
                     bool load = false) {
        return tvsim::DetectFormat({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()}, name, given, load);
    };
    // Content outweighs the name here: the sim65 signature wins over .bin.
    EXPECT_EQ(detect("sim65\x02", "a.bin"), ImageFormat::Sim65);
    EXPECT_EQ(detect("\r\n  :00000001FF", "a"), ImageFormat::Hex);
    // These two bytes carry no signature, so the extension decides, in either case of letters.
    // With .bin the answer stays Auto, meaning undecided.
    EXPECT_EQ(detect("\x01\x08", "GAME.PRG"), ImageFormat::Prg);
    EXPECT_EQ(detect("\x01\x08", "game.bin"), ImageFormat::Auto);
    // A load address makes even Intel HEX text a plain binary, but a format given explicitly comes
    // before both.
    EXPECT_EQ(detect(":00000001FF", "a.hex", ImageFormat::Auto, true), ImageFormat::Binary);
    EXPECT_EQ(detect(":00000001FF", "a.hex", ImageFormat::Prg, true), ImageFormat::Prg);
}

}  // namespace
