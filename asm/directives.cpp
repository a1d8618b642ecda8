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
int Assembler::SelectSegment(int32_t segment) {
    static constexpr ReservedId kKeyword[] = {ReservedId::ASEG, ReservedId::CSEG, ReservedId::DSEG};
    static constexpr uint16_t kBits[] = {0, SymCode, SymData};
    Segment to = static_cast<Segment>(segment);
    if (!IsToken(current_token_, static_cast<int32_t>(kKeyword[segment]))) return 1;
    Segment from = CurrentSegment();
    if (from == to) return 0;
    int32_t lc = location_->value;
    segment_origins_[static_cast<size_t>(from)] = lc;
    if (from == Segment::CSEG && (lc & 0xFFFF) > code_size_) code_size_ = lc & 0xFFFF;
    if (from == Segment::DSEG && (lc & 0xFFFF) > data_size_) data_size_ = lc & 0xFFFF;
    location_->value = segment_origins_[static_cast<size_t>(to)];
    location_->flags = SymFixed | kBits[segment];
    label_value_ = location_->value;
    label_flags_ = location_->flags;
    if (to == Segment::ASEG) {
        location_written_ = false;
    } else {
        program_is_absolute_ = false;
        if (pass_two_) EmitLocationCounter();
    }
    return 0;
}

// ORG: the location counter takes the value (within the current segment).
int Assembler::SetOrigin(int32_t) {
    const StackEntry& e = stack_[token_index_];
    if (!IsValue(e)) return 1;
    uint16_t seg = e.flags & SymSegment;
    if ((e.flags & SymExternal) || (seg && seg != (location_->flags & SymSegment))) {
        ReportError(kErrRelocatable);
        return 0;
    }
    location_->value = e.value;
    label_value_ = e.value;
    if (pass_two_) EmitLocationCounter();
    return 0;
}

// DS: moves the location counter on without emitting bytes.
int Assembler::ReserveSpace(int32_t) {
    const StackEntry& e = stack_[token_index_];
    if (!IsValue(e)) return 1;
    if (e.flags & SymRelocatable) {
        ReportError(kErrRelocatable);
        return 0;
    }
    if (e.value < 0) return 1;
    if (pass_two_ && !location_written_) EmitLocationCounter();
    location_->value = static_cast<int32_t>(static_cast<uint32_t>(location_->value) + static_cast<uint32_t>(e.value));
    if (pass_two_) EmitLocationCounter();
    return 0;
}

// EQU (argument 1) and "=" (argument 0): the label receives the value.
int Assembler::SetSymbolValue(int32_t is_equ) {
    const StackEntry& e = stack_[token_index_];
    if (!IsValue(e) || (e.flags & SymExternal)) return 1;
    label_value_ = e.value;
    label_flags_ = static_cast<uint16_t>((e.flags & (SymCode | SymData | SymUndefined)) | (is_equ ? SymFixed : 0));
    const StackEntry& first = Entry(0);
    if ((first.flags & (SymReserved | SymExternal)) || first.token == &number_token_) ReportError(kErrMissingLabel);
    return 0;
}

// DB: one byte of a string character or of an expression result.
int Assembler::EmitDataByte(int32_t) {
    const StackEntry& e = stack_[token_index_];
    if (!IsValue(e)) return 1;
    EmitByte(static_cast<uint16_t>(static_cast<uint32_t>(e.value)), e.flags, e.token);
    return 0;
}

// DW: one word of an expression result.
int Assembler::EmitDataWord(int32_t) {
    const StackEntry& e = stack_[token_index_];
    if (!IsValue(e)) return 1;
    EmitWord(static_cast<uint16_t>(static_cast<uint32_t>(e.value)), e.flags, e.token);
    return 0;
}

// PUBLIC: marks a name public.
int Assembler::DeclarePublic(int32_t) {
    SymbolRecord* t = current_token_;
    if ((t->flags & (SymReserved | SymExternal)) || t == &number_token_) return 1;
    if (pass_two_ && (t->flags & SymUndefined)) ReportError(kErrUndefinedLabel);
    t->flags |= SymPublic;
    return 0;
}

// EXTRN: declares a name external; the program becomes relocatable.
int Assembler::DeclareExternal(int32_t) {
    SymbolRecord* t = current_token_;
    if ((t->flags & (SymReserved | SymPublic | SymSegment)) || t == &number_token_) return 1;
    t->flags = static_cast<uint16_t>((t->flags | SymExternal) & ~SymUndefined);
    if (pass_two_) t->flags |= SymFixed | SymPass2;
    program_is_absolute_ = false;
    return 0;
}

// END: the start address (an END without operand leaves it unchanged).
int Assembler::SetStartAddress(int32_t) {
    const StackEntry& e = stack_[token_index_];
    if (!IsValue(e)) return 1;
    if (e.flags & SymExternal) {
        ReportError(kErrExternalStart);
        return 0;
    }
    start_value_ = static_cast<uint16_t>(static_cast<uint32_t>(e.value));
    start_flags_ = e.flags;
    return 0;
}

// RADIX: the default radix, 2 to 16.
int Assembler::SetRadix(int32_t) {
    const StackEntry& e = stack_[token_index_];
    if (!IsValue(e) || (e.flags & SymRelocatable) || e.value < 2 || e.value > 16) return 1;
    default_radix_ = static_cast<unsigned>(e.value);
    return 0;
}

// PAGE without operands: the listing page ends after this line.
int Assembler::PageBreak(int32_t) {
    page_eject_ = IsToken(current_token_, static_cast<int32_t>(ReservedId::Newline));
    return page_eject_ ? 0 : 1;
}

// A PAGE operand: at least 16 (lines or characters). The test is made on the
// value as well as on the 16 bits that are kept, so that 65536 cannot leave a
// page length of 0 or a width too narrow for the page header.
int Assembler::SetPageSize(uint16_t& target) {
    const StackEntry& e = stack_[token_index_];
    if (!IsValue(e) || (e.flags & SymRelocatable)) return 1;
    if (e.value < 16 || static_cast<uint16_t>(e.value) < 16) {
        ReportError(kErrOutOfRange);
        return 0;
    }
    target = static_cast<uint16_t>(e.value);
    return 0;
}

// PAGE length.
int Assembler::SetPageLength(int32_t) { return SetPageSize(page_length_); }

// PAGE ,width.
int Assembler::SetPageWidth(int32_t) { return SetPageSize(page_width_); }

// LIST, XLIST, LMAC, XMAC.
int Assembler::ListingSwitch(int32_t) {
    switch (current_token_->id) {
    case ReservedId::LIST: listing_next_ = true; return 0;
    case ReservedId::XLIST:
        listing_next_ = false;
        listing_on_ = false;
        return 0;
    case ReservedId::LMAC: list_macros_ = true; return 0;
    case ReservedId::XMAC: list_macros_ = false; return 0;
    default: return 1;
    }
}

// PRINTX value: the low 16 bits in the default radix with segment and external marks.
int Assembler::PrintValue(int32_t later_item) {
    const StackEntry& e = stack_[token_index_];
    if (!IsValue(e)) {
        if (later_item) console_.Err("\n");
        return 1;
    }
    std::string text = FormatNumber(static_cast<uint32_t>(e.value), default_radix_, 0);
    if (e.flags & SymData) {
        text.push_back('"');
    } else if (e.flags & SymCode) {
        text.push_back('\'');
    }
    if (e.flags & SymExternal) text.push_back('X');
    console_.Err(text);
    return 0;
}

// PRINTX character: a string character, or the newline that ends the line.
int Assembler::PrintChar(int32_t token) {
    if (IsToken(current_token_, token)) {
        char c = static_cast<char>(Entry(token_index_).value);
        console_.Err(std::string_view(&c, 1));
        return 0;
    }
    if (token == static_cast<int32_t>(ReservedId::Newline)) console_.Err("\n");
    return 1;
}

// INCLUDE: starts reading the named file (default extension ".lib") after this line.
int Assembler::OpenInclude(int32_t) {
    PushInclude(BuildFileName(include_name_, ".lib", false, source_.FileName()));
    return 1;
}

}  // namespace tvx
