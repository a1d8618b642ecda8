// The state of one linker run: options, input list, tables, images and open files.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "host/console.h"
#include "host/file_names.h"
#include "host/files.h"
#include "host/heap_budget.h"
#include "host/run_files.h"
#include "link/label_table.h"
#include "objfmt/bit_reader.h"
#include "objfmt/item_reader.h"
#include "objfmt/link_item.h"
#include "objfmt/memory_image.h"

namespace tvk {

using objfmt::AddressType;
using objfmt::LinkItem;
using objfmt::LinkItemCode;
using objfmt::SegmentKind;

// Numbers of the linker's messages (the table lives in errors.cpp).
enum LinkerError : unsigned {
    kOutOfMemory = 1,
    kCannotOpen = 2,
    kCloseError = 3,
    kNoFiles = 4,
    kNotProperRel = 5,
    kUnimplementedItem = 6,
    kMultipleStart = 7,
    kAreasOverlap = 8,
    kUndefinedLabels = 9,
    kNothingLinked = 10,
    kInvalidRpn = 11,
    kUnwritableSegment = 13,
    kBrokenChain = 14,
    kDifferentOnPass2 = 15,
    kSpaceOverflow = 16,
    kBeyondMemory = 17,
    kImageOverlap = 18,
    kOutsideImage = 19,
};

enum class InputKind : uint8_t { Ordinary, Library, IterativeLibrary };

struct InputFile {
    std::string name;
    InputKind kind = InputKind::Ordinary;
    std::vector<uint8_t> kept;  // the bytes the scan read, kept for the linking pass (see kKeptInputLimit)
    bool is_kept = false;
};

// The scan keeps the bytes of the files it read for the linking pass, so that
// each is read once, while they total at most this; later files are read again.
inline constexpr uint64_t kKeptInputLimit = uint64_t{16} << 20;

// A table with one row per value of an enum class, indexed by that enum.
template <class Index, class T, size_t N>
struct IndexedBy {
    std::array<T, N> rows{};
    constexpr T& operator[](Index i) { return rows[static_cast<size_t>(i)]; }
    constexpr const T& operator[](Index i) const { return rows[static_cast<size_t>(i)]; }
    static constexpr size_t size() { return N; }
    constexpr auto begin() { return rows.begin(); }
    constexpr auto end() { return rows.end(); }
    constexpr auto begin() const { return rows.begin(); }
    constexpr auto end() const { return rows.end(); }
};

// One row per AddressType: Absolute (ASEG), CodeRelative (CSEG), DataRelative
// (DSEG), CommonRelative (COMMON).
template <class T>
using PerAddressType = IndexedBy<AddressType, T, 4>;

// The three extension spaces, which travel in REL files as COMMON blocks.
enum class Space : uint8_t { Bit, Data, Idata };
template <class T>
using PerSpace = IndexedBy<Space, T, 3>;

// The output files a run can write.
enum class OutputSlot : uint8_t { Hex, Map, Symbol, CrossReference, Binary };
template <class T>
using PerOutput = IndexedBy<OutputSlot, T, 5>;

// The default extension of each output.
inline constexpr PerOutput<std::string_view> kOutputExtensions{{".hex", ".map", ".sym", ".xrf", ".bin"}};

// Option switches and the settings attached to them.
struct Options {
    bool hex = true;
    bool map = false;
    bool symbol = true;
    bool xref = false;
    bool write_aseg = true;
    bool write_cseg = true;
    bool write_dseg = true;
    bool write_common = true;
    bool extended = false;      // -v, also set when a module uses a space
    bool lib_requests = true;   // -y
    bool fold = false;          // -u
    bool quiet = false;         // -q: no banner, no progress lines, no segment summary on the console
    bool binary = false;        // -b: the binary image (a PRG when its name ends in .prg)
    objfmt::MemoryImage::Range image_range;  // -r first:last, each inclusive
    uint8_t image_fill = 0xFF;               // -p: the byte of the image's gaps
    uint16_t cseg_base = 0, dseg_base = 0, common_base = 0, data_base = 0, bit_base = 0;
    bool cseg_given = false, dseg_given = false, common_given = false;
    bool data_given = false, bit_given = false;
    PerOutput<std::string> output_names;
};

// Bits of a module's kind mask, one per segment kind.
inline constexpr uint16_t kMaskAseg = 1, kMaskCseg = 2, kMaskDseg = 4, kMaskCommon = 8,
                          kMaskBit = 16, kMaskData = 32, kMaskIdata = 64;

struct ModuleEntry {
    std::string name;
    uint16_t mask = 0;
    uint16_t aseg_low = 0, aseg_extent = 0;
    uint16_t cseg_base = 0, cseg_size = 0;
    uint16_t dseg_base = 0, dseg_size = 0;
    uint32_t start = 0;   // byte position of the first item in its file
    size_t file = 0;      // index into Context::inputs
};

// A named COMMON block, or one of the spaces BIT, DATA and IDATA.
struct CommonBlock {
    std::string name;
    SegmentKind kind = SegmentKind::COMMON;  // COMMON, BIT, DATA or IDATA
    bool xref_written = false;
    int first_module = -1;
    uint16_t base = 0;
    uint16_t size = 0;
    uint16_t part_size = 0;  // a space's share of the module being linked
};

// One open command file: its name, its bytes and the read position.
struct CommandFile {
    std::string name;
    host::FileIdentity identity;  // to refuse a file that is already being read
    std::vector<uint8_t> bytes;
    size_t pos = 0;
};

// The bytes of a REL file held while it is read.
struct RelFile {
    std::string name;
    std::vector<uint8_t> bytes;
    bool open = false;
    std::span<const uint8_t> view;  // what is read: `bytes`, or the bytes the scan kept
};

// The image of one segment of the module being linked (COMMON: of all blocks).
struct SegmentImage {
    bool exists = false;
    uint16_t base = 0;
    std::vector<uint8_t> bytes;
    std::vector<uint8_t> load_map;  // AddressType of a loaded byte, 255 when not loaded
};

inline constexpr uint8_t kNotLoaded = 255;
inline constexpr uint8_t kLoadedLimit = 6;  // a load-map value up to this marks a loaded byte
inline constexpr size_t kRpnStackDepth = 32;

struct OffsetFixup {
    uint16_t amount = 0;
    uint16_t address = 0;
    AddressType type = AddressType::Absolute;
    CommonBlock* block = nullptr;  // the block current when it was recorded
};

// Where the next loaded byte goes: an image, a byte in it and the end of its area.
struct ImageCursor {
    std::optional<AddressType> image;  // none when empty
    size_t pos = 0;
    size_t end = 0;
};

// The linking pass's state for the module being linked.
struct ModuleLink {
    const ModuleEntry* module = nullptr;
    PerAddressType<uint16_t> base;
    PerAddressType<uint32_t> size;
    uint16_t lc = 0;
    AddressType lc_type = AddressType::CodeRelative;
    CommonBlock* block = nullptr;
    ImageCursor cursor;
    std::array<uint16_t, kRpnStackDepth> stack{};
    size_t depth = 0;
    std::array<uint8_t, 2> pending{};
    size_t pending_left = 0, pending_next = 0;
    std::vector<OffsetFixup> fixups;
};

// State of the label reports and the map file.
struct ReportState {
    std::unique_ptr<host::File> map;
    bool map_finished = false;
    bool multi_header_due = true;
    bool undefined_header_due = true;
    unsigned undefined_on_line = 0;
};

struct Context {
    Context(host::Console& c, uint64_t heap_limit) : console(c), heap(heap_limit) {}

    host::Console& console;
    host::HeapBudget heap;
    Options options;
    host::RunFiles run_files;  // every file read and written, so that no output replaces one

    // Command line and command files.
    std::vector<std::string> args;
    size_t next_arg = 0;
    std::vector<CommandFile> command_files;

    // Input file list; walked by index so that entries appended during the walk are seen.
    std::vector<InputFile> inputs;
    uint64_t kept_input_bytes = 0;  // the bytes kept in the entries of `inputs`
    size_t inputs_registered = 0;   // the entries of `inputs` already named to run_files

    // Tables of the scanning pass.
    std::vector<ModuleEntry> modules;
    LabelTable labels{heap};
    size_t undefined_labels = 0;  // labels with neither flag
    std::deque<CommonBlock> common_blocks;
    std::unordered_map<std::string, CommonBlock*> common_index;
    PerSpace<std::unique_ptr<CommonBlock>> spaces;
    std::unique_ptr<Label> start;
    // Start positions of the library modules linked so far, per library file name.
    std::unordered_map<std::string, std::unordered_set<uint32_t>> library_linked;
    uint16_t total_cseg = 0, total_dseg = 0;
    uint16_t aseg_low = 0, aseg_extent = 0;
    uint16_t mask = 0;

    // Results of the allocation.
    uint16_t common_total = 0;
    uint16_t idata_base = 0;
    Label* first_free_address_label = nullptr;  // $MEMRY, whose word gets the first free address

    // Linking pass.
    RelFile rel;
    ModuleLink link;
    PerAddressType<SegmentImage> images;
    std::unique_ptr<host::File> hex;
    std::unique_ptr<host::File> binary;
    std::unique_ptr<objfmt::MemoryImage> image;  // the binary image's bytes while -b is on
    std::unique_ptr<host::File> xref;

    ReportState reports;
    bool banner_shown = false;  // the banner waits until the command line has been read (-q)
};

// errors.cpp
void ReportLinkerError(Context& ctx, unsigned number, bool fatal,
                       std::initializer_list<std::string_view> args = {});
[[noreturn]] void FatalError(Context& ctx, unsigned number,
                             std::initializer_list<std::string_view> args = {});
void ReportWarning(Context& ctx, unsigned number, std::initializer_list<std::string_view> args = {});
[[noreturn]] void PrintUsageAndExit(Context& ctx);

// Makes room in a list for one more element. When the list is full, its larger
// block is charged before it is made and the old block given back after, so
// that the budget counts the list at its real size, growth included.
template <class T> void ReserveOneMore(Context& ctx, std::vector<T>& list) {
    if (list.size() < list.capacity()) return;
    size_t old_capacity = list.capacity();
    size_t capacity = old_capacity ? 2 * old_capacity : 16;
    ctx.heap.ChargeHeap(host::HeapBlockCost(capacity * sizeof(T)));
    list.reserve(capacity);
    if (old_capacity) ctx.heap.Give(host::HeapBlockCost(old_capacity * sizeof(T)));
}
void PrintBanner(Context& ctx);
void Progress(Context& ctx, std::string_view text);
std::string_view HelpText();

// file_names.cpp
std::string MakeFileName(const Context& ctx, std::string_view name, std::string_view ext,
                         host::ExtensionRule rule);
void AddInputFile(Context& ctx, std::string_view name, InputKind kind);

// command_files.cpp
bool NextArgumentToken(Context& ctx, bool required, std::string& token);
void PushCommandFile(Context& ctx, std::string_view name);

// options.cpp
void ParseCommandLine(Context& ctx);

// file_access.cpp
void ReadInputFile(Context& ctx, std::string_view name, std::vector<uint8_t>& bytes);
void LoadRelFile(Context& ctx, RelFile& file, std::string_view name);
void CloseRelFile(Context& ctx, RelFile& file);
void UseKeptInput(Context& ctx, RelFile& file, const InputFile& input);
void KeepOrCloseInput(Context& ctx, RelFile& file, InputFile& input);
void DropKeptInputs(Context& ctx);
std::unique_ptr<host::File> CreateOutput(Context& ctx, const std::string& name);
void CloseOutput(Context& ctx, std::unique_ptr<host::File>& file, const std::string& name);
void WriteOutput(Context& ctx, host::File& file, OutputSlot slot, std::string_view text);
objfmt::ReadStatus ReadFoldedItem(const Context& ctx, objfmt::BitReader& bits, LinkItem& item);

// tables.cpp
Label* FindLabel(Context& ctx, std::string_view name);
Label& FindOrCreateLabel(Context& ctx, std::string_view name);
std::optional<Space> SpaceOf(std::string_view name);
CommonBlock* FindCommonBlock(Context& ctx, std::string_view name, CommonBlock* current);
CommonBlock& FindOrCreateCommonBlock(Context& ctx, std::string_view name,
                                     CommonBlock* current);
const char* SegmentName(AddressType type, const CommonBlock* block);

// scan_pass.cpp
void ScanInputFile(Context& ctx, size_t index);
bool ReadScannedModule(Context& ctx, objfmt::BitReader& bits, size_t file);

// libraries.cpp
bool FindNeededModule(Context& ctx, objfmt::BitReader& bits, const std::string& file_name,
                      const std::unordered_set<uint32_t>& linked);

// allocate.cpp
void AllocateMemory(Context& ctx);
bool AreasOverlap(uint16_t base1, uint16_t size1, uint16_t base2, uint16_t size2);

// segment_image.cpp
enum class PlaceStatus : uint8_t { Found, Unwritable, NoImage };
PlaceStatus FindPlace(Context& ctx, uint16_t address, AddressType type, bool allocate);
void LoadByte(Context& ctx, uint8_t byte, AddressType mark);
void ResolveChain(Context& ctx, uint16_t address, AddressType type, uint16_t value,
                  AddressType value_type, const Label* external);
void ApplyFixups(Context& ctx);
void StoreWord(Context& ctx, uint16_t address, AddressType type, uint16_t value);
void DiscardModuleImages(Context& ctx);

// rpn.cpp
void EvaluateExtensionItem(Context& ctx, const LinkItem& item);

// link_pass.cpp
void LinkModules(Context& ctx);
uint16_t Relocate(Context& ctx, uint16_t value, AddressType type);
void SelectBlock(Context& ctx, CommonBlock* block);
void EmitSegment(Context& ctx, AddressType kind, uint16_t base, uint32_t size);

// hex_output.cpp
void WriteSegment(Context& ctx, AddressType kind, uint16_t base, uint32_t size);
void WriteEndRecord(Context& ctx);

// binary_output.cpp
void CreateBinaryImage(Context& ctx);
void PlaceSegment(Context& ctx, AddressType kind, uint16_t base, uint32_t size);
void WriteBinaryImage(Context& ctx);

// reports.cpp
void ReportMultipleDefinition(Context& ctx, const Label& label, std::string_view defined_in,
                              std::string_view redefined_in, bool is_start);
void ReportUndefinedLabel(Context& ctx, const Label& label);
void EndUndefinedReport(Context& ctx);
void WriteSegmentSummaryAndMap(Context& ctx);
void WriteSymbolFile(Context& ctx);
void XrefModuleLine(Context& ctx, const ModuleEntry& module);
void XrefLabelLine(Context& ctx, char tag, const Label& label, uint16_t value);
void XrefBlockLine(Context& ctx, const CommonBlock& block);

// Four upper-case hexadecimal digits.
std::string Hex4(uint16_t value);

}  // namespace tvk
