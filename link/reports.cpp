// The linker's text reports: label reports, segment summary, map, symbol and cross-reference files.
#include <vector>

#include "link/context.h"
#include "objfmt/intel_hex.h"
#include "objfmt/name_text.h"

namespace tvk {
namespace {

void ToMap(Context& ctx, std::string_view text);

// Writes text on standard output and, while it is open, into the map.
void ToReports(Context& ctx, std::string_view text) {
    ctx.console.Out(text);
    ToMap(ctx, text);
}

// Writes text into the map only, while it is open.
void ToMap(Context& ctx, std::string_view text) {
    if (ctx.reports.map) WriteOutput(ctx, *ctx.reports.map, OutputSlot::Map, text);
}

// Creates the map on first use when -m is on; a map already open may get one extra line end.
void OpenMapForReport(Context& ctx, bool extra_line_end) {
    ReportState& r = ctx.reports;
    if (r.map) {
        if (extra_line_end) ToMap(ctx, "\n");
        return;
    }
    if (!ctx.options.map || r.map_finished) return;
    const std::string& name = ctx.options.output_names[OutputSlot::Map];
    r.map = CreateOutput(ctx, name);
    Progress(ctx, "Writing " + name + "\n");
}

// One segment line: "\t%s base: 0x%s  size: 0x%s\n".
std::string SegmentLine(std::string_view name, uint16_t base, uint16_t size) {
    std::string line = "\t";
    line += name;
    line += " base: 0x" + Hex4(base) + "  size: 0x" + Hex4(size) + "\n";
    return line;
}

// The lines of the segment summary for the segments in use.
std::string SegmentSummary(const Context& ctx) {
    const Options& o = ctx.options;
    std::string text;
    if ((ctx.mask & kMaskAseg) || ctx.aseg_extent != 0) text += SegmentLine(" ASEG ", ctx.aseg_low, ctx.aseg_extent);
    if ((ctx.mask & kMaskCseg) || ctx.total_cseg != 0) text += SegmentLine(" CSEG ", o.cseg_base, ctx.total_cseg);
    if ((ctx.mask & kMaskDseg) || ctx.total_dseg != 0) text += SegmentLine(" DSEG ", o.dseg_base, ctx.total_dseg);
    if ((ctx.mask & kMaskCommon) || ctx.common_total != 0)
        text += SegmentLine("COMMON", o.common_base, ctx.common_total);
    if (ctx.spaces[Space::Bit] && (ctx.mask & kMaskBit)) text += SegmentLine(" BIT  ", o.bit_base, ctx.spaces[Space::Bit]->size);
    if (ctx.spaces[Space::Data] && (ctx.mask & kMaskData)) text += SegmentLine(" DATA ", o.data_base, ctx.spaces[Space::Data]->size);
    if (ctx.spaces[Space::Idata] && (ctx.mask & kMaskIdata)) text += SegmentLine(" IDATA", ctx.idata_base, ctx.spaces[Space::Idata]->size);
    return text;
}

// The map's module section.
std::string ModuleSection(const Context& ctx) {
    std::string text = "Modules:\n\n";
    for (const ModuleEntry& m : ctx.modules) {
        bool aseg = (m.mask & kMaskAseg) || m.aseg_extent != 0;
        bool cseg = (m.mask & kMaskCseg) || m.cseg_size != 0;
        bool dseg = (m.mask & kMaskDseg) || m.dseg_size != 0;
        text += "\tModule:\t" + m.name;
        if (aseg) {
            text += SegmentLine(" ASEG ", m.aseg_low, m.aseg_extent);
            if (cseg || dseg) text += "\t\t";
        }
        if (cseg) {
            text += SegmentLine(" CSEG ", m.cseg_base, m.cseg_size);
            if (dseg) text += "\t\t";
        }
        if (dseg) text += SegmentLine(" DSEG ", m.dseg_base, m.dseg_size);
        text += "\n";
    }
    text += "\n";
    return text;
}

// The map's COMMON block section (empty without blocks).
std::string BlockSection(const Context& ctx) {
    if (ctx.common_blocks.empty()) return {};
    std::string text = "Common blocks:\n\n";
    for (const CommonBlock& b : ctx.common_blocks)
        text += "\tBlock:\t" + b.name + SegmentLine("", b.base, b.size) + "\n";
    text += "\n";
    return text;
}

// The map's label section, three labels to a line (empty without labels).
std::string LabelSection(const Context& ctx) {
    if (ctx.labels.empty()) return {};
    std::string text = "Labels:\n\n";
    size_t n = 0;
    for (const Label* entry : ctx.labels.List()) {
        const Label& label = *entry;
        text += "\t" + label.name + "\t0x" + (label.defined() ? Hex4(label.value) : std::string("****"));
        text += (++n % 3 == 0) ? "\n" : "\t";
    }
    if (n % 3 != 0) text += "\n";
    text += "\n\n";
    return text;
}

}  // namespace

// Reports a label (or the start address) defined again, with its first definition once.
void ReportMultipleDefinition(Context& ctx, const Label& label, std::string_view defined_in,
                              std::string_view redefined_in, bool is_start) {
    ReportState& r = ctx.reports;
    if (r.multi_header_due) {
        OpenMapForReport(ctx, false);
        ToReports(ctx, "\nMulti-Defined Labels:\n\n");
        r.multi_header_due = false;
    }
    // Names come from REL files and may hold any byte: control bytes are shown escaped.
    using objfmt::ShownName;
    std::string name_part = is_start ? std::string("\tStart address") : "\tLabel:\t" + ShownName(label.name);
    if (!(label.flags & kLabelMultiply))
        ToReports(ctx, name_part + "\t\tDefined\t\tin Module:  " + ShownName(defined_in) + "\n");
    ToReports(ctx, name_part + "\t\tRe-defined\tin Module:  " + ShownName(redefined_in) + "\n");
}

// Adds an undefined label to its report, eight names to a line.
void ReportUndefinedLabel(Context& ctx, const Label& label) {
    ReportState& r = ctx.reports;
    if (r.undefined_header_due) {
        OpenMapForReport(ctx, true);
        ToReports(ctx, "\nUndefined Labels:\n\n");
        r.undefined_header_due = false;
    }
    ToReports(ctx, "\t" + objfmt::ShownName(label.name));
    if (++r.undefined_on_line == 8) {
        ToReports(ctx, "\n");
        r.undefined_on_line = 0;
    }
}

// Ends an unfinished line of the undefined-labels report.
void EndUndefinedReport(Context& ctx) {
    if (ctx.reports.undefined_on_line == 0) return;
    ToReports(ctx, "\n");
    ctx.reports.undefined_on_line = 0;
}

// Writes the segment summary, then the modules, blocks and labels into the map, and closes it.
void WriteSegmentSummaryAndMap(Context& ctx) {
    OpenMapForReport(ctx, true);
    // The summary is a progress report: -q leaves it to the map.
    if (ctx.options.quiet) {
        ToMap(ctx, "\nSegments used:\n\n");
        ToMap(ctx, SegmentSummary(ctx));
    } else {
        ToReports(ctx, "\nSegments used:\n\n");
        ToReports(ctx, SegmentSummary(ctx));
        ctx.console.Out("\n");
    }
    if (!ctx.reports.map) return;
    ToMap(ctx, "\n\n");
    ToMap(ctx, ModuleSection(ctx));
    ToMap(ctx, BlockSection(ctx));
    ToMap(ctx, LabelSection(ctx));
    CloseOutput(ctx, ctx.reports.map, ctx.options.output_names[OutputSlot::Map]);
    ctx.reports.map_finished = true;
}

// Writes the symbol file: per module its name line, its labels and the blocks it brought.
void WriteSymbolFile(Context& ctx) {
    const std::string& name = ctx.options.output_names[OutputSlot::Symbol];
    std::unique_ptr<host::File> file = CreateOutput(ctx, name);
    Progress(ctx, "Writing " + name + "\n");
    // One walk of each table sorts its entries under their modules, keeping table order.
    std::vector<std::vector<const Label*>> labels(ctx.modules.size());
    for (const Label* label : ctx.labels.List())
        if (label->module >= 0 && size_t(label->module) < labels.size()) labels[size_t(label->module)].push_back(label);
    std::vector<std::vector<const CommonBlock*>> blocks(ctx.modules.size());
    for (const CommonBlock& b : ctx.common_blocks)
        if (b.first_module >= 0 && size_t(b.first_module) < blocks.size()) blocks[size_t(b.first_module)].push_back(&b);
    for (size_t i = 0; i < ctx.modules.size(); ++i) {
        const std::string& module = ctx.modules[i].name;
        std::string text = "FFFF ";
        text += char((module.empty() ? 0 : uint8_t(module[0])) | 0x80);
        if (!module.empty()) text += module.substr(1);
        text += "\n";
        // "VVVV NAME" lines, put together in place (a module may bring thousands of labels).
        auto line = [&text](uint16_t value, const std::string& what) {
            objfmt::AppendHex(text, value, 4);
            text += ' ';
            text += what;
            text += '\n';
        };
        for (const Label* l : labels[i]) line(l->value, l->name);
        for (const CommonBlock* b : blocks[i]) line(b->base, b->name);
        WriteOutput(ctx, *file, OutputSlot::Symbol, text);
    }
    CloseOutput(ctx, file, name);
}

// The M line at the start of each module, with the space parts in extended-space mode.
void XrefModuleLine(Context& ctx, const ModuleEntry& m) {
    std::string line = "M " + m.name + "\t" + Hex4(m.cseg_base) + "\t" + Hex4(m.dseg_base);
    if (ctx.options.extended) {
        uint16_t data = ctx.spaces[Space::Data] ? ctx.spaces[Space::Data]->base : ctx.options.data_base;
        uint16_t idata = ctx.spaces[Space::Idata] ? ctx.spaces[Space::Idata]->base : 0;
        line += "\t" + Hex4(data) + "\t" + Hex4(idata);
        if (ctx.spaces[Space::Bit]) line += "\t" + Hex4(ctx.spaces[Space::Bit]->base);
    }
    line += "\n";
    WriteOutput(ctx, *ctx.xref, OutputSlot::CrossReference, line);
}

// A G line (a definition) or g line (a reference) for a label.
void XrefLabelLine(Context& ctx, char tag, const Label& label, uint16_t value) {
    std::string line(1, tag);
    line += " " + label.name + "\t" + Hex4(value) + "\n";
    WriteOutput(ctx, *ctx.xref, OutputSlot::CrossReference, line);
}

// The B line at the first DefineCommonSize of an ordinary block.
void XrefBlockLine(Context& ctx, const CommonBlock& block) {
    WriteOutput(ctx, *ctx.xref, OutputSlot::CrossReference, "B " + block.name + "\t" + Hex4(block.base) + "\n");
}

}  // namespace tvk
