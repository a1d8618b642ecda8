// hex2sim65: turns the Intel HEX file that the linker writes into a program
// file for sim65, the 6502/65C02 simulator of the cc65 suite.
//
//   hex2sim65 [-s zp] [-r start] [-c 6502|65c02] input.hex output
//
// A sim65 program file is a 12-byte header followed by one run of bytes
// that the simulator loads at the load address:
//   "sim65", version 2, CPU (0 = 6502, 1 = 65C02), the zero-page address of
//   the parameter stack pointer used by the simulator's I/O hooks, the load
//   address and the reset address (both low byte first).
// The load address is the lowest address in the HEX file; the image runs to
// the highest loaded byte, and bytes that no record loads are 0.  The reset
// address is the start address of the HEX end record, or the load address
// when the end record gives none (0000); -r overrides it.

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int kExitFailure = 1;

// The settings taken from the command line.
struct Options {
  std::string input;
  std::string output;
  uint8_t cpu = 1;          // 65C02
  uint8_t stack_pointer = 0;
  std::optional<uint16_t> reset;
};

// The 64 KiB address space with a "loaded" mark per byte.
struct Image {
  std::vector<uint8_t> bytes = std::vector<uint8_t>(0x10000, 0);
  std::vector<bool> loaded = std::vector<bool>(0x10000, false);
  uint16_t start = 0;
  bool has_data = false;
};

// An error found in the input, with the line it was found on.
struct InputError {
  std::string message;
};

// Prints the usage text on standard error.
void print_usage() {
  std::cerr << "usage: hex2sim65 [-s zp] [-r start] [-c 6502|65c02] input.hex output\n"
               "  -s zp     zero-page address of the parameter stack pointer (hex, default 00)\n"
               "  -r start  reset address (hex, default: the start address of the HEX file)\n"
               "  -c cpu    6502 or 65c02 (default 65c02)\n";
}

// Reads a hexadecimal number of at most max_digits digits; nullopt when the text is not one.
std::optional<unsigned> parse_hex(const std::string& text, std::size_t max_digits) {
  if (text.empty() || text.size() > max_digits) return std::nullopt;
  unsigned value = 0;
  for (char c : text) {
    unsigned digit;
    if (c >= '0' && c <= '9') digit = static_cast<unsigned>(c - '0');
    else if (c >= 'A' && c <= 'F') digit = static_cast<unsigned>(c - 'A' + 10);
    else if (c >= 'a' && c <= 'f') digit = static_cast<unsigned>(c - 'a' + 10);
    else return std::nullopt;
    value = value * 16 + digit;
  }
  return value;
}

// Parses the command line into options; nullopt after a usage error.
std::optional<Options> parse_options(int argc, char** argv) {
  Options options;
  std::vector<std::string> files;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "-s" || arg == "-r" || arg == "-c") {
      if (i + 1 >= argc) return std::nullopt;
      std::string value = argv[++i];
      if (arg == "-c") {
        if (value == "6502") options.cpu = 0;
        else if (value == "65c02" || value == "65C02") options.cpu = 1;
        else return std::nullopt;
      } else if (arg == "-s") {
        auto number = parse_hex(value, 2);
        if (!number) return std::nullopt;
        options.stack_pointer = static_cast<uint8_t>(*number);
      } else {
        auto number = parse_hex(value, 4);
        if (!number) return std::nullopt;
        options.reset = static_cast<uint16_t>(*number);
      }
    } else if (arg.size() > 1 && arg[0] == '-') {
      return std::nullopt;
    } else {
      files.push_back(arg);
    }
  }
  if (files.size() != 2) return std::nullopt;
  options.input = files[0];
  options.output = files[1];
  return options;
}

// Decodes the hex digit pairs after the colon of one record into bytes.
std::vector<uint8_t> record_bytes(const std::string& line) {
  if (line.size() < 11 || line[0] != ':' || (line.size() - 1) % 2 != 0)
    throw InputError{"not an Intel HEX record"};
  std::vector<uint8_t> bytes;
  for (std::size_t i = 1; i < line.size(); i += 2) {
    auto value = parse_hex(line.substr(i, 2), 2);
    if (!value) throw InputError{"bad hexadecimal digit"};
    bytes.push_back(static_cast<uint8_t>(*value));
  }
  return bytes;
}

// Applies one record to the image; returns true when it was the end record.
bool apply_record(const std::string& line, Image& image) {
  std::vector<uint8_t> bytes = record_bytes(line);
  std::size_t count = bytes[0];
  if (bytes.size() != count + 5) throw InputError{"record length does not match its count"};
  uint8_t sum = 0;
  for (uint8_t b : bytes) sum = static_cast<uint8_t>(sum + b);
  if (sum != 0) throw InputError{"checksum error"};
  unsigned address = bytes[1] * 256u + bytes[2];
  switch (bytes[3]) {
    case 0x00:
      if (address + count > 0x10000) throw InputError{"data beyond address FFFF"};
      for (std::size_t i = 0; i < count; ++i) {
        std::size_t at = address + i;
        uint8_t value = bytes[4 + i];
        if (image.loaded[at] && image.bytes[at] != value) {
          char text[64];
          std::snprintf(text, sizeof text, "address %04zX loaded twice with different bytes", at);
          throw InputError{text};
        }
        image.bytes[at] = value;
        image.loaded[at] = true;
        image.has_data = true;
      }
      return false;
    case 0x01:
      if (count != 0) throw InputError{"end record with data"};
      image.start = static_cast<uint16_t>(address);
      return true;
    default:
      throw InputError{"record type other than 00 (data) and 01 (end)"};
  }
}

// Reads the whole HEX text into the image, reporting the first error with its line number.
bool read_hex(const std::string& name, const std::string& text, Image& image) {
  std::istringstream in(text);
  std::string line;
  unsigned number = 0;
  bool ended = false;
  try {
    while (!ended && std::getline(in, line)) {
      ++number;
      while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
        line.pop_back();
      if (line.empty()) continue;
      ended = apply_record(line, image);
    }
  } catch (const InputError& error) {
    std::cerr << "hex2sim65: " << name << ": line " << number << ": " << error.message << "\n";
    return false;
  }
  if (!ended) {
    std::cerr << "hex2sim65: " << name << ": no end record\n";
    return false;
  }
  if (!image.has_data) {
    std::cerr << "hex2sim65: " << name << ": no data\n";
    return false;
  }
  return true;
}

// Builds the sim65 file: the header, then the bytes from the lowest to the highest loaded address.
std::vector<uint8_t> sim65_file(const Options& options, const Image& image, uint16_t& load,
                                uint16_t& reset, std::size_t& size) {
  std::size_t low = 0;
  while (!image.loaded[low]) ++low;
  std::size_t high = 0xFFFF;
  while (!image.loaded[high]) --high;
  load = static_cast<uint16_t>(low);
  reset = options.reset ? *options.reset : (image.start != 0 ? image.start : load);
  size = high - low + 1;
  std::vector<uint8_t> out = {'s', 'i', 'm', '6', '5', 2, options.cpu, options.stack_pointer,
                              static_cast<uint8_t>(load & 0xFF), static_cast<uint8_t>(load >> 8),
                              static_cast<uint8_t>(reset & 0xFF), static_cast<uint8_t>(reset >> 8)};
  out.insert(out.end(), image.bytes.begin() + static_cast<std::ptrdiff_t>(low),
             image.bytes.begin() + static_cast<std::ptrdiff_t>(high + 1));
  return out;
}

// Writes the file whole; a file that could not be written completely is removed.
bool write_file(const std::string& name, const std::vector<uint8_t>& bytes) {
  {
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    if (out) {
      out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
      out.close();
      if (out) return true;
    }
  }
  std::remove(name.c_str());
  std::cerr << "hex2sim65: cannot write " << name << "\n";
  return false;
}

}  // namespace

// Reads the options, converts the HEX file and writes the sim65 program file.
int main(int argc, char** argv) {
  std::optional<Options> options = parse_options(argc, argv);
  if (!options) {
    print_usage();
    return kExitFailure;
  }
  std::ifstream in(options->input, std::ios::binary);
  if (!in) {
    std::cerr << "hex2sim65: cannot open " << options->input << "\n";
    return kExitFailure;
  }
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  Image image;
  if (!read_hex(options->input, text, image)) return kExitFailure;
  uint16_t load = 0;
  uint16_t reset = 0;
  std::size_t size = 0;
  std::vector<uint8_t> file = sim65_file(*options, image, load, reset, size);
  if (!write_file(options->output, file)) return kExitFailure;
  char summary[160];
  std::snprintf(summary, sizeof summary, "load $%04X, %zu bytes, start $%04X", static_cast<unsigned>(load), size,
                static_cast<unsigned>(reset));
  std::cout << "hex2sim65: " << options->input << " -> " << options->output << ": " << summary << "\n";
  return 0;
}
