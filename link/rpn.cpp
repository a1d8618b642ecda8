// Relocation expressions: the RPN stack of 32 entries and its operators.
#include "link/context.h"

namespace tvk {
namespace {

using objfmt::RpnOperator;

// Error 11 with an empty suffix.
[[noreturn]] void InvalidRpn(Context& ctx) { FatalError(ctx, kInvalidRpn, {""}); }

// Pushes a value; a push beyond 32 entries is error 11.
void PushValue(Context& ctx, uint16_t value) {
    ModuleLink& ml = ctx.link;
    if (ml.depth >= kRpnStackDepth) InvalidRpn(ctx);
    ml.stack[ml.depth++] = value;
}

// Pops the top entry; callers have checked that there is one.
uint16_t PopValue(ModuleLink& ml) { return ml.stack[--ml.depth]; }

// Makes the popped value replace the next `count` bytes the stream loads.
void StoreValue(Context& ctx, unsigned count) {
    ModuleLink& ml = ctx.link;
    uint16_t value = PopValue(ml);
    if (ml.depth != 0) InvalidRpn(ctx);
    ml.pending = {uint8_t(value & 0xFF), uint8_t(value >> 8)};
    ml.pending_left = count;
    ml.pending_next = 0;
}

// Applies an operator code to the stack.
void ApplyOperator(Context& ctx, uint8_t code) {
    ModuleLink& ml = ctx.link;
    if (ml.depth == 0 || (ml.depth == 1 && code > 6)) InvalidRpn(ctx);
    if (code < 1 || code > 11) FatalError(ctx, kUnimplementedItem, {ctx.rel.name});
    uint16_t& top = ml.stack[ml.depth - 1];
    switch (static_cast<RpnOperator>(code)) {
    case RpnOperator::StoreByte: StoreValue(ctx, 1); return;
    case RpnOperator::StoreWord: StoreValue(ctx, 2); return;
    case RpnOperator::HighByte: top = uint16_t((top >> 8) & 0xFF); return;
    case RpnOperator::LowByte: top = uint16_t(top & 0xFF); return;
    case RpnOperator::Not: top = uint16_t(~top); return;
    case RpnOperator::Negate: top = uint16_t(-top); return;
    default: break;
    }
    uint16_t b = PopValue(ml);
    uint16_t& a = ml.stack[ml.depth - 1];
    switch (static_cast<RpnOperator>(code)) {
    case RpnOperator::Subtract: a = uint16_t(a - b); return;
    case RpnOperator::Add: a = uint16_t(a + b); return;
    case RpnOperator::Multiply: a = uint16_t(uint32_t(a) * b); return;
    case RpnOperator::Divide:
    case RpnOperator::Modulo:
        if (b == 0) {
            ReportWarning(ctx, kInvalidRpn, {" -- Divide by zero at 0x" + Hex4(ctx.link.lc)});
            return;
        }
        a = code == uint8_t(RpnOperator::Divide) ? uint16_t(a / b) : uint16_t(a % b);
        return;
    default: return;
    }
}

}  // namespace

// Evaluates one extension item: an operator, an external's value or a relocated value.
void EvaluateExtensionItem(Context& ctx, const LinkItem& item) {
    ModuleLink& ml = ctx.link;
    switch (static_cast<uint8_t>(item.name[0])) {
    case objfmt::kExtRpnOperator:
        if (item.count != 2) FatalError(ctx, kUnimplementedItem, {ctx.rel.name});
        ApplyOperator(ctx, static_cast<uint8_t>(item.name[1]));
        return;
    case objfmt::kExtRpnExternal: {
        const Label* label = FindLabel(ctx, item.NameView().substr(1));
        if (!label) FatalError(ctx, kNotProperRel, {ctx.rel.name});
        PushValue(ctx, label->value);
        if (ctx.xref) XrefLabelLine(ctx, 'g', *label, ml.lc);
        return;
    }
    case objfmt::kExtRpnValue: {
        uint8_t type = static_cast<uint8_t>(item.name[1]);
        if (item.count != 4 || type > 3) FatalError(ctx, kNotProperRel, {ctx.rel.name});
        uint16_t value = uint16_t(uint8_t(item.name[2]) | (uint8_t(item.name[3]) << 8));
        PushValue(ctx, Relocate(ctx, value, static_cast<AddressType>(type)));
        return;
    }
    default:
        FatalError(ctx, kUnimplementedItem, {ctx.rel.name});
    }
}

}  // namespace tvk
