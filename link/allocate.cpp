// Memory allocation: segment and space bases, module and block bases, label relocation, checks.
#include "link/context.h"

namespace tvk {
namespace {

// Fixed limits of the spaces and the byte where the bit area begins.
constexpr uint16_t kBitArea = 0x20;
constexpr uint16_t kBitLimit = 0x80;
constexpr uint16_t kDataLimit = 0x80;
constexpr uint16_t kIdataLimit = 0x100;


// Places CSEG, DSEG and COMMON unless their options fixed them.
void PlaceSegments(Context& ctx) {
    Options& o = ctx.options;
    if (!o.cseg_given) o.cseg_base = uint16_t(ctx.aseg_low + ctx.aseg_extent);
    if (!o.dseg_given) o.dseg_base = o.extended ? 0 : uint16_t(o.cseg_base + ctx.total_cseg);
    if (!o.common_given) o.common_base = uint16_t(o.dseg_base + ctx.total_dseg);
}

// Checks that CSEG, DSEG and COMMON, placed one after the other unless their
// options fixed them, end at 0x10000 at the latest: their sizes are summed here
// without the 16-bit wrap, which would place two modules on the same addresses.
// An empty segment may start at 0x10000. Error 17 otherwise.
void CheckSegmentsFit(Context& ctx) {
    const Options& o = ctx.options;
    uint32_t cseg_size = 0, dseg_size = 0, common_size = 0;
    for (const ModuleEntry& m : ctx.modules) {
        cseg_size += m.cseg_size;
        dseg_size += m.dseg_size;
    }
    for (const CommonBlock& b : ctx.common_blocks) common_size += b.size;
    uint32_t cseg = o.cseg_given ? o.cseg_base : uint32_t(ctx.aseg_low) + ctx.aseg_extent;
    uint32_t dseg = o.dseg_given ? o.dseg_base : o.extended ? 0 : cseg + cseg_size;
    uint32_t common = o.common_given ? o.common_base : dseg + dseg_size;
    const struct {
        uint32_t base, size;
        const char* name;
    } segments[] = {{cseg, cseg_size, "CSEG"}, {dseg, dseg_size, "DSEG"}, {common, common_size, "COMMON"}};
    for (const auto& s : segments)
        if (s.size != 0 && s.base + s.size > 0x10000) FatalError(ctx, kBeyondMemory, {s.name});
}

// Places the spaces BIT, DATA and IDATA in the 256-byte space area; warns when one overflows.
void PlaceSpaces(Context& ctx) {
    Options& o = ctx.options;
    uint16_t first_free = kBitArea;
    // A space that would run past 0x10000 wraps onto low addresses: error 17.
    auto fits = [&](uint16_t base, const CommonBlock& space) {
        if (uint32_t(base) + space.size > 0x10000) FatalError(ctx, kBeyondMemory, {space.name});
    };
    if (CommonBlock* bit = ctx.spaces[Space::Bit].get()) {
        o.bit_base = o.bit_given ? o.bit_base : 0;
        bit->base = o.bit_base;
        fits(o.bit_base, *bit);
        uint16_t end = uint16_t(o.bit_base + bit->size);
        first_free = uint16_t(kBitArea + uint16_t(end + 7) / 8);
        if (end > kBitLimit) ReportWarning(ctx, kSpaceOverflow, {"BIT"});
    }
    if (CommonBlock* data = ctx.spaces[Space::Data].get()) {
        o.data_base = o.data_given ? o.data_base : first_free;
        data->base = o.data_base;
        fits(o.data_base, *data);
        if (uint16_t(o.data_base + data->size) > kDataLimit) ReportWarning(ctx, kSpaceOverflow, {"DATA"});
    }
    if (CommonBlock* idata = ctx.spaces[Space::Idata].get()) {
        const CommonBlock* data = ctx.spaces[Space::Data].get();
        uint32_t idata_base = data ? uint32_t(data->base) + data->size : first_free;
        if (idata_base + idata->size > 0x10000) FatalError(ctx, kBeyondMemory, {idata->name});
        ctx.idata_base = uint16_t(idata_base);
        idata->base = ctx.idata_base;
        if (uint16_t(ctx.idata_base + idata->size) > kIdataLimit) ReportWarning(ctx, kSpaceOverflow, {"IDATA"});
    }
}

// Gives each module its CSEG and DSEG share and each COMMON block its base, in order.
void PlaceModulesAndBlocks(Context& ctx) {
    uint16_t cseg = ctx.options.cseg_base, dseg = ctx.options.dseg_base;
    for (ModuleEntry& m : ctx.modules) {
        m.cseg_base = cseg;
        m.dseg_base = dseg;
        cseg = uint16_t(cseg + m.cseg_size);
        dseg = uint16_t(dseg + m.dseg_size);
    }
    uint16_t common = ctx.options.common_base;
    ctx.common_total = 0;
    for (CommonBlock& b : ctx.common_blocks) {
        b.base = common;
        common = uint16_t(common + b.size);
        ctx.common_total = uint16_t(ctx.common_total + b.size);
    }
}

// Turns a defined label's segment offset into its final address.
void RelocateLabel(const Context& ctx, Label& label) {
    switch (label.type) {
    case AddressType::Absolute: break;
    case AddressType::CodeRelative:
        label.value = uint16_t(label.value + ctx.modules[static_cast<size_t>(label.module)].cseg_base);
        break;
    case AddressType::DataRelative:
        label.value = uint16_t(label.value + ctx.modules[static_cast<size_t>(label.module)].dseg_base);
        break;
    case AddressType::CommonRelative:
        label.value = uint16_t(label.value + label.block->base);
        break;
    }
}

// Relocates the labels in table order; reports the undefined ones. True when all are sound.
bool RelocateLabels(Context& ctx) {
    bool sound = true;
    for (Label* entry : ctx.labels.List()) {
        Label& label = *entry;
        if (label.flags & kLabelMultiply) sound = false;
        if (!label.defined()) {
            ReportUndefinedLabel(ctx, label);
            sound = false;
        } else {
            RelocateLabel(ctx, label);
        }
    }
    EndUndefinedReport(ctx);
    return sound;
}

// Warns about every pair of areas that overlap, in the fixed order.
void CheckOverlaps(Context& ctx) {
    const Options& o = ctx.options;
    struct Area {
        uint16_t base, size;
    };
    const Area aseg{ctx.aseg_low, ctx.aseg_extent}, cseg{o.cseg_base, ctx.total_cseg},
        dseg{o.dseg_base, ctx.total_dseg}, common{o.common_base, ctx.common_total};
    auto check = [&](Area a, Area b, const char* pair) {
        if (AreasOverlap(a.base, a.size, b.base, b.size)) ReportWarning(ctx, kAreasOverlap, {pair});
    };
    check(aseg, cseg, "ASEG and CSEG");
    if (!o.extended) {
        check(aseg, dseg, "ASEG and DSEG");
        check(aseg, common, "ASEG and COMMON");
        check(cseg, dseg, "CSEG and DSEG");
        check(cseg, common, "CSEG and COMMON");
        check(dseg, common, "DSEG and COMMON");
        return;
    }
    const CommonBlock* bit = ctx.spaces[Space::Bit].get();
    if (!bit) return;
    uint16_t first = uint16_t(bit->base / 8);
    Area bits{uint16_t(kBitArea + first), uint16_t(uint16_t(bit->base + bit->size + 7) / 8 - first)};
    if (const CommonBlock* data = ctx.spaces[Space::Data].get()) check(bits, {data->base, data->size}, "BIT and DATA");
    if (const CommonBlock* idata = ctx.spaces[Space::Idata].get())
        check(bits, {idata->base, idata->size}, "BIT and IDATA");
}

}  // namespace

// Whether two areas share an address; an area of size 0 overlaps nothing.
bool AreasOverlap(uint16_t base1, uint16_t size1, uint16_t base2, uint16_t size2) {
    if (size1 == 0 || size2 == 0) return false;
    return uint16_t(base1 - base2) < size2 || uint16_t(base2 - base1) < size1;
}

// Gives every segment, module, block, space and label its address, then checks the result.
void AllocateMemory(Context& ctx) {
    if (ctx.modules.empty()) FatalError(ctx, kNothingLinked);
    ctx.labels.SortByName();  // the scan made the last label; the reports list them by name
    CheckSegmentsFit(ctx);
    PlaceSegments(ctx);
    PlaceSpaces(ctx);
    PlaceModulesAndBlocks(ctx);
    bool sound = RelocateLabels(ctx);
    // The reports and the map come before the errors that end the run.
    WriteSegmentSummaryAndMap(ctx);
    if (!sound) FatalError(ctx, kUndefinedLabels);
    if (ctx.start) {
        RelocateLabel(ctx, *ctx.start);
        if (ctx.start->flags & kLabelMultiply) FatalError(ctx, kMultipleStart);
    }
    ctx.first_free_address_label = FindLabel(ctx, "$MEMRY");
    CheckOverlaps(ctx);
}

}  // namespace tvk
