/*
 * Turns a finished run into messages, a JSON object and an exit status, reading ctx.outcome and
 * the machine's final state. CheckExpectations only adds lines to ctx.failures; ReportOutcome
 * prints them and lets them decide the status, so the check has to come first. FinalStateJson
 * reads ctx.status, which is why ReportOutcome settles it before asking for the JSON.
 */
#include "tvsim/report.h"

#include "tvsim/errors.h"
#include "tvsim/trace.h"

namespace tvsim {
namespace {

// The stop's name in the JSON document.
std::string_view StopName(const Outcome& o) {
    // An exit through the hook also carries StopReason::Hook, so it has to be caught before the
    // switch, which would call it "hook failed".
    if (o.exited) return "exit";
    switch (o.reason) {
    case StopReason::Until: return "until";
    case StopReason::Trap: return "trap";
    case StopReason::Stp: return "stp";
    case StopReason::Brk: return "brk";
    case StopReason::Unknown: return "unknown opcode";
    case StopReason::Wai: return "wai";
    case StopReason::CycleLimit: return "cycle limit";
    case StopReason::Hook: return "hook failed";
    default: return "none";
    }
}

std::string JsonString(std::string_view text) {
    std::string out = "\"";
    for (char ch : text) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += ch;
        } else if (c < 0x20 || c >= 0x7F) {
            // Each byte is escaped by itself, so a two-byte UTF-8 character becomes two escapes.
            out += "\\u00" + HexDigits(c, 2);  // bytes above 0x7F read as Latin-1
        } else {
            out += ch;
        }
    }
    return out + "\"";
}

// Reports why the run stopped when it failed.
void ReportStop(Context& ctx) {
    const Outcome& o = ctx.outcome;
    const Machine& m = *ctx.machine;
    const std::string where = ctx.labels.Describe(o.address);
    switch (o.reason) {
    case StopReason::Trap: Report(ctx, kTrap, {where, cpu::BaseMnemonic(cpu::kOpcodes[m.mem[o.address]])}); break;
    case StopReason::Stp: Report(ctx, kStp, {where}); break;
    case StopReason::Brk: Report(ctx, kBrk, {where}); break;
    case StopReason::Unknown:
        Report(ctx, kUnknownOpcode, {where, HexDigits(m.mem[o.address], 2), cpu::ProfileName(m.profile)});
        break;
    // The PC already stands one past the one-byte WAI when it stops: with o.address $0301 the
    // message names $0300.
    case StopReason::Wai: Report(ctx, kWai, {ctx.labels.Describe(uint16_t(o.address - 1))}); break;
    case StopReason::CycleLimit: Report(ctx, kCycleLimit, {where, std::to_string(ctx.cycle_limit)}); break;
    case StopReason::Hook: Report(ctx, kHookFailed, {where, o.hook_error}); break;
    default: break;
    }
}

}  // namespace

void CheckExpectations(Context& ctx) {
    for (const Expectation& e : ctx.expectations)
        if (!Holds(e, *ctx.machine))
            ctx.failures.push_back(MessageLine(kExpectFailed, {ExpectedText(e, ctx.labels), FoundText(e, *ctx.machine)}));
}

void ReportOutcome(Context& ctx) {
    const Outcome& o = ctx.outcome;
    int status = kStatusFailed;
    // Reaching an --until address is success, and a program that exits chooses its own status;
    // every other stop keeps kStatusFailed and gets a message.
    if (o.reason == StopReason::Until) status = kStatusOk;
    else if (o.exited) status = o.exit_status;
    else ReportStop(ctx);
    for (const std::string& line : ctx.failures) ctx.console.Err("tvsim: " + line + "\n");
    // A failed expectation outweighs the program's own result: exit status 0 with one failure line
    // still ends as kStatusFailed.
    if (!ctx.failures.empty()) status = kStatusFailed;
    // A status set earlier in the run is kept; this one only replaces kStatusOk.
    if (ctx.status == kStatusOk) ctx.status = status;
    const Machine& m = *ctx.machine;
    if (ctx.options.cycles) Report(ctx, kCounts, {std::to_string(m.cycles), std::to_string(m.instructions)});
    if (ctx.options.json) ctx.console.Out(FinalStateJson(ctx) + "\n");
}

std::string FinalStateJson(const Context& ctx) {
    const Machine& m = *ctx.machine;
    const Outcome& o = ctx.outcome;
    const std::string label = ctx.labels.NameOf(m.pc);
    std::string j = "{\"stop\": " + JsonString(StopName(o));
    j += ", \"status\": " + std::to_string(ctx.status);
    j += ", \"pc\": " + std::to_string(m.pc);
    // An address without a label gives a bare null, not an empty string.
    j += ", \"label\": " + (label.empty() ? std::string("null") : JsonString(label));
    j += ", \"a\": " + std::to_string(m.a) + ", \"x\": " + std::to_string(m.x) + ", \"y\": " + std::to_string(m.y);
    j += ", \"s\": " + std::to_string(m.s) + ", \"p\": " + std::to_string(m.p);
    j += ", \"flags\": " + JsonString(FlagLetters(m.p));
    j += ", \"cycles\": " + std::to_string(m.cycles) + ", \"instructions\": " + std::to_string(m.instructions);
    j += ", \"cpu\": " + JsonString(cpu::ProfileName(m.profile));
    j += ", \"failures\": [";
    for (size_t i = 0; i < ctx.failures.size(); ++i) j += (i ? ", " : "") + JsonString(ctx.failures[i]);
    j += "]}";
    return j;
}

}  // namespace tvsim
