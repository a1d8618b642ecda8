// The directives' routines: segments, origin and space, symbol values,
// data, declarations, start address, listing controls, radix, PRINTX and INCLUDE.
#include <string>

#include "asm/assembler.h"

namespace tvx {

// The segment the location counter is in.
Segment Assembler::CurrentSegment() const {
    if (location_->flags & SymCode) return Segment::CSEG;
    if (location_->flags & SymData) return Segment::DSEG;
    return Segment::ASEG;
}

// ASEG, CSEG, DSEG: saves the current segment's location and continues the chosen one.
Outcome Assembler::SelectSegment(int32_t segment) {
    static constexpr ReservedId kKeyword[] = {ReservedId::ASEG, ReservedId::CSEG, ReservedId::DSEG};
    static constexpr uint16_t kBits[] = {0, SymCode, SymData};
    Segment to = static_cast<Segment>(segment);
    if (!IsToken(current_token_, kKeyword[segment])) return Outcome::Decline;
    Segment from = CurrentSegment();
    if (from == to) return Outcome::Accept;
    layout_.LeaveSegment(from, location_->value);
    location_->value = layout_.Origin(to);
    location_->flags = SymFixed | kBits[segment];
    label_value_ = location_->value;
    label_flags_ = location_->flags;
    if (to == Segment::ASEG) {
        rel_.LocationMoved();
    } else {
        layout_.MakeRelocatable();
        if (pass_two_) EmitLocationCounter();
    }
    return Outcome::Accept;
}

// ORG: the location counter takes the value (within the current segment).
Outcome Assembler::SetOrigin(int32_t) {
    const StackEntry& e = stack_[token_index_];
    if (!IsValue(e)) return Outcome::Decline;
    uint16_t seg = e.flags & SymSegment;
    if ((e.flags & SymExternal) || (seg && seg != (location_->flags & SymSegment))) {
        ReportError(kErrRelocatable);
        return Outcome::Accept;
    }
    location_->value = e.value;
    label_value_ = e.value;
    if (pass_two_) EmitLocationCounter();
    return Outcome::Accept;
}

// DS: moves the location counter on without emitting bytes.
Outcome Assembler::ReserveSpace(int32_t) {
    const StackEntry& e = stack_[token_index_];
    if (!IsValue(e)) return Outcome::Decline;
    if (e.flags & SymRelocatable) {
        ReportError(kErrRelocatable);
        return Outcome::Accept;
    }
    if (e.value < 0) return Outcome::Decline;
    if (pass_two_ && !rel_.LocationWritten()) EmitLocationCounter();
    location_->value = static_cast<int32_t>(static_cast<uint32_t>(location_->value) + static_cast<uint32_t>(e.value));
    if (pass_two_) EmitLocationCounter();
    return Outcome::Accept;
}

// EQU (argument 1) and "=" (argument 0): the label receives the value.
Outcome Assembler::SetSymbolValue(int32_t is_equ) {
    const StackEntry& e = stack_[token_index_];
    if (!IsValue(e) || (e.flags & SymExternal)) return Outcome::Decline;
    label_value_ = e.value;
    label_flags_ = static_cast<uint16_t>((e.flags & (SymCode | SymData | SymUndefined)) | (is_equ ? SymFixed : 0));
    const StackEntry& first = Entry(0);
    if ((first.flags & (SymReserved | SymExternal)) || first.token == &number_token_) ReportError(kErrMissingLabel);
    return Outcome::Accept;
}

// DB: one byte of a string character or of an expression result.
Outcome Assembler::EmitDataByte(int32_t) {
    const StackEntry& e = stack_[token_index_];
    if (!IsValue(e)) return Outcome::Decline;
    EmitByte(static_cast<uint16_t>(static_cast<uint32_t>(e.value)), e.flags, e.token);
    return Outcome::Accept;
}

// DW: one word of an expression result.
Outcome Assembler::EmitDataWord(int32_t) {
    const StackEntry& e = stack_[token_index_];
    if (!IsValue(e)) return Outcome::Decline;
    EmitWord(static_cast<uint16_t>(static_cast<uint32_t>(e.value)), e.flags, e.token);
    return Outcome::Accept;
}

// PUBLIC: marks a name public.
Outcome Assembler::DeclarePublic(int32_t) {
    SymbolRecord* t = current_token_;
    if ((t->flags & (SymReserved | SymExternal)) || t == &number_token_) return Outcome::Decline;
    if (pass_two_ && (t->flags & SymUndefined)) ReportError(kErrUndefinedLabel);
    if (ClaimModuleName(*t)) t->flags |= SymPublic;
    return Outcome::Accept;
}

// EXTRN: declares a name external; the program becomes relocatable.
Outcome Assembler::DeclareExternal(int32_t) {
    SymbolRecord* t = current_token_;
    if ((t->flags & (SymReserved | SymPublic | SymSegment)) || t == &number_token_) return Outcome::Decline;
    layout_.MakeRelocatable();
    if (!ClaimModuleName(*t)) return Outcome::Accept;
    t->flags = static_cast<uint16_t>((t->flags | SymExternal) & ~SymUndefined);
    if (pass_two_) t->flags |= SymFixed | SymPass2;
    return Outcome::Accept;
}

// Takes the cut name of a PUBLIC or EXTRN name for its record, in both passes
// alike. A name longer than the cut is warned about once; a different name
// that the cut makes equal to an earlier one is an error, and its declaration
// is ignored, so that the cut name keeps the earlier meaning.
bool Assembler::ClaimModuleName(const SymbolRecord& record) {
    ModuleNames::Claim claim = module_names_.Take(record);
    switch (claim.kind) {
    case ModuleNames::ClaimKind::First:
        ChargeHeap(kSetEntryCost + kModuleNameLength, true);
        if (record.name.size() > kModuleNameLength) ReportWarning(kWarnModuleNameCut, record.name);
        return true;
    case ModuleNames::ClaimKind::Again:
        return true;
    case ModuleNames::ClaimKind::Clash:
        ReportError(kErrModuleNameClash, claim.holder->name);
        return false;
    }
    return false;
}

// END: the start address (an END without operand leaves it unchanged).
Outcome Assembler::SetStartAddress(int32_t) {
    const StackEntry& e = stack_[token_index_];
    if (!IsValue(e)) return Outcome::Decline;
    if (e.flags & SymExternal) {
        ReportError(kErrExternalStart);
        return Outcome::Accept;
    }
    layout_.SetStart(static_cast<uint16_t>(static_cast<uint32_t>(e.value)), e.flags);
    return Outcome::Accept;
}

// RADIX: the default radix, 2 to 16.
Outcome Assembler::SetRadix(int32_t) {
    const StackEntry& e = stack_[token_index_];
    if (!IsValue(e) || (e.flags & SymRelocatable) || e.value < 2 || e.value > 16) return Outcome::Decline;
    lexer_.default_radix = static_cast<unsigned>(e.value);
    return Outcome::Accept;
}

// PAGE without operands: the listing page ends after this line.
Outcome Assembler::PageBreak(int32_t) {
    page_eject_ = IsToken(current_token_, ReservedId::Newline);
    return page_eject_ ? Outcome::Accept : Outcome::Decline;
}

// A PAGE operand: at least 16 (lines or characters). The test is made on the
// value as well as on the 16 bits that are kept, so that 65536 cannot leave a
// page length of 0 or a width too narrow for the page header.
Outcome Assembler::SetPageSize(void (Listing::*set)(uint16_t)) {
    const StackEntry& e = stack_[token_index_];
    if (!IsValue(e) || (e.flags & SymRelocatable)) return Outcome::Decline;
    if (e.value < 16 || static_cast<uint16_t>(e.value) < 16) {
        ReportError(kErrOutOfRange);
        return Outcome::Accept;
    }
    (listing_.*set)(static_cast<uint16_t>(e.value));
    return Outcome::Accept;
}

// PAGE length.
Outcome Assembler::SetPageLength(int32_t) { return SetPageSize(&Listing::SetPageLength); }

// PAGE ,width.
Outcome Assembler::SetPageWidth(int32_t) { return SetPageSize(&Listing::SetPageWidth); }

// LIST, XLIST, LMAC, XMAC.
Outcome Assembler::ListingSwitch(int32_t) {
    switch (current_token_->id) {
    case ReservedId::LIST: listing_.SetNextOn(true); return Outcome::Accept;
    case ReservedId::XLIST:
        listing_.SetNextOn(false);
        listing_.SetOn(false);
        return Outcome::Accept;
    case ReservedId::LMAC: listing_.SetListsMacros(true); return Outcome::Accept;
    case ReservedId::XMAC: listing_.SetListsMacros(false); return Outcome::Accept;
    default: return Outcome::Decline;
    }
}

// PRINTX value: the low 16 bits in the default radix with segment and external marks.
Outcome Assembler::PrintValue(int32_t later_item) {
    const StackEntry& e = stack_[token_index_];
    if (!IsValue(e)) {
        if (later_item) console_.Err("\n");
        return Outcome::Decline;
    }
    std::string text = FormatNumber(static_cast<uint32_t>(e.value), lexer_.default_radix, 0);
    if (e.flags & SymData) {
        text.push_back('"');
    } else if (e.flags & SymCode) {
        text.push_back('\'');
    }
    if (e.flags & SymExternal) text.push_back('X');
    console_.Err(text);
    return Outcome::Accept;
}

// PRINTX character: a string character, or the newline that ends the line.
Outcome Assembler::PrintChar(int32_t token) {
    if (IsToken(current_token_, TokenOf(token))) {
        char c = static_cast<char>(Entry(token_index_).value);
        console_.Err(std::string_view(&c, 1));
        return Outcome::Accept;
    }
    if (token == static_cast<int32_t>(ReservedId::Newline)) console_.Err("\n");
    return Outcome::Decline;
}

// INCLUDE: starts reading the named file (default extension ".lib") after this line.
Outcome Assembler::OpenInclude(int32_t) {
    PushInclude(BuildFileName(include_name_, ".lib", false, source_.FileName()));
    return Outcome::Decline;
}

}  // namespace tvx
