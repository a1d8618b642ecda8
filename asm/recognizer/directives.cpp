// The directives' routines: segments, origin and space, symbol values,
// data, declarations, start address, listing controls, radix, PRINTX and INCLUDE.
#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "asm/context.h"
#include "asm/input/char_class.h"
#include "asm/outputs/object_emit.h"
#include "asm/recognizer/routines.h"
#include "asm/outputs/dependency_file.h"
#include "asm/outputs/listing.h"
#include "asm/text_format.h"
#include "host/files.h"

namespace tvx {

// The segment the location counter is in.
Segment CurrentSegment(const Assembler& run) {
    if (run.location_->flags & SymCode) return Segment::CSEG;
    if (run.location_->flags & SymData) return Segment::DSEG;
    return Segment::ASEG;
}

namespace directives {
namespace {

// Takes the cut name of a PUBLIC or EXTRN name for its record, in both passes
// alike. A name longer than the cut is warned about once; a different name
// that the cut makes equal to an earlier one is an error, and its declaration
// is ignored, so that the cut name keeps the earlier meaning.
bool ClaimModuleName(Statement& s, const SymbolRecord& record) {
    Assembler& run = s.run;
    ModuleNames::Claim claim = run.module_names_.Take(record);
    switch (claim.kind) {
    case ModuleNames::ClaimKind::First:
        run.budget_.ChargeHeap(kSetEntryCost + kModuleNameLength, true);
        if (record.name.size() > kModuleNameLength) run.report_.Warning(kWarnModuleNameCut, record.name);
        return true;
    case ModuleNames::ClaimKind::Again:
        return true;
    case ModuleNames::ClaimKind::Clash:
        run.report_.Error(kErrModuleNameClash, claim.holder->name);
        return false;
    }
    return false;
}

// A PAGE operand: at least 16 (lines or characters). The test is made on the
// value as well as on the 16 bits that are kept, so that 65536 cannot leave a
// page length of 0 or a width too narrow for the page header.
Outcome SetPageSize(Statement& s, void (Listing::*set)(uint16_t)) {
    const StackEntry& e = s.engine.stack[s.engine.token_index];
    if (!IsValue(e) || (e.flags & SymRelocatable)) return Outcome::Decline;
    if (e.value < 16 || static_cast<uint16_t>(e.value) < 16) {
        s.run.report_.Error(kErrOutOfRange);
        return Outcome::Accept;
    }
    ((*s.run.listing_).*set)(static_cast<uint16_t>(e.value));
    return Outcome::Accept;
}

// The value of an operand that must be a non-negative number known now; an
// error (and false) for a relocatable, external or negative value.
bool AbsoluteCount(Statement& s, const StackEntry& e, uint32_t& count) {
    if (e.flags & (SymRelocatable | SymExternal)) {
        s.run.report_.Error(kErrRelocatable);
        return false;
    }
    if (e.value < 0) {
        s.run.report_.Error(kErrOutOfRange);
        return false;
    }
    count = static_cast<uint32_t>(e.value);
    return true;
}

// The most bytes one .INCBIN places: the 64K of the address space.
constexpr uint32_t kMostIncludedBytes = 0x10000;

}  // namespace

// ASEG, CSEG, DSEG: saves the current segment's location and continues the chosen one.
Outcome SelectSegment(Statement& s, int32_t segment) {
    Recognizer& eng = s.engine;
    Assembler& run = s.run;
    static constexpr ReservedId kKeyword[] = {ReservedId::ASEG, ReservedId::CSEG, ReservedId::DSEG};
    static constexpr uint16_t kBits[] = {0, SymCode, SymData};
    Segment to = static_cast<Segment>(segment);
    if (!IsToken(eng.current_token, kKeyword[segment])) return Outcome::Decline;
    Segment from = CurrentSegment(run);
    if (from == to) return Outcome::Accept;
    run.layout_.LeaveSegment(from, run.location_->value);
    run.location_->value = run.layout_.Origin(to);
    run.location_->flags = SymFixed | kBits[segment];
    eng.label_value = run.location_->value;
    eng.label_flags = run.location_->flags;
    if (to == Segment::ASEG) {
        NoteLocationMoved(run);
    } else {
        run.layout_.MakeRelocatable();
        if (run.pass_two_) EmitLocationCounter(run);
    }
    return Outcome::Accept;
}

// ORG: the location counter takes the value (within the current segment).
Outcome SetOrigin(Statement& s, int32_t) {
    Recognizer& eng = s.engine;
    Assembler& run = s.run;
    const StackEntry& e = eng.stack[eng.token_index];
    if (!IsValue(e)) return Outcome::Decline;
    uint16_t seg = e.flags & SymSegment;
    if ((e.flags & SymExternal) || (seg && seg != (run.location_->flags & SymSegment))) {
        run.report_.Error(kErrRelocatable);
        return Outcome::Accept;
    }
    run.location_->value = e.value;
    eng.label_value = e.value;
    if (run.pass_two_) EmitLocationCounter(run);
    return Outcome::Accept;
}

// DS: moves the location counter on without emitting bytes.
Outcome ReserveSpace(Statement& s, int32_t) {
    Recognizer& eng = s.engine;
    Assembler& run = s.run;
    const StackEntry& e = eng.stack[eng.token_index];
    if (!IsValue(e)) return Outcome::Decline;
    if (e.flags & SymRelocatable) {
        run.report_.Error(kErrRelocatable);
        return Outcome::Accept;
    }
    if (e.value < 0) return Outcome::Decline;
    EmitLocationIfUnwritten(run);
    run.location_->value =
        static_cast<int32_t>(static_cast<uint32_t>(run.location_->value) + static_cast<uint32_t>(e.value));
    if (run.pass_two_) EmitLocationCounter(run);
    return Outcome::Accept;
}

// EQU (argument 1) and "=" (argument 0): the label receives the value.
Outcome SetSymbolValue(Statement& s, int32_t is_equ) {
    Recognizer& eng = s.engine;
    Assembler& run = s.run;
    const StackEntry& e = eng.stack[eng.token_index];
    if (!IsValue(e) || (e.flags & SymExternal)) return Outcome::Decline;
    eng.label_value = e.value;
    eng.label_flags = static_cast<uint16_t>((e.flags & (SymCode | SymData | SymUndefined)) | (is_equ ? SymFixed : 0));
    const StackEntry& first = eng.Entry(0);
    if ((first.flags & (SymReserved | SymExternal)) || first.token == &run.lexer_.NumberToken())
        run.report_.Error(kErrMissingLabel);
    return Outcome::Accept;
}

// DB: one byte of a string character or of an expression result.
Outcome EmitDataByte(Statement& s, int32_t) {
    Recognizer& eng = s.engine;
    Assembler& run = s.run;
    const StackEntry& e = eng.stack[eng.token_index];
    if (!IsValue(e)) return Outcome::Decline;
    EmitByte(run, static_cast<uint16_t>(static_cast<uint32_t>(e.value)), e.flags, e.token);
    return Outcome::Accept;
}

// DW: one word of an expression result.
Outcome EmitDataWord(Statement& s, int32_t) {
    Recognizer& eng = s.engine;
    Assembler& run = s.run;
    const StackEntry& e = eng.stack[eng.token_index];
    if (!IsValue(e)) return Outcome::Decline;
    EmitWord(run, static_cast<uint16_t>(static_cast<uint32_t>(e.value)), e.flags, e.token);
    return Outcome::Accept;
}

// PUBLIC: marks a name public. The location counter is no name (see EXTRN):
// made public, it would pass its public flag to every later label.
Outcome DeclarePublic(Statement& s, int32_t) {
    Recognizer& eng = s.engine;
    Assembler& run = s.run;
    SymbolRecord* t = eng.current_token;
    if ((t->flags & (SymReserved | SymExternal)) || t == &run.lexer_.NumberToken() || t == run.location_)
        return Outcome::Decline;
    if (run.pass_two_ && (t->flags & SymUndefined)) run.report_.Error(kErrUndefinedLabel);
    if (ClaimModuleName(s, *t)) t->flags |= SymPublic;
    return Outcome::Accept;
}

// EXTRN: declares a name external; the program becomes relocatable. The
// location counter ("$", or "*" after the keyword or a comma) is no name: made
// external, every later label would take its external flag and the module would
// declare public names it never defines, which no linker takes.
Outcome DeclareExternal(Statement& s, int32_t) {
    Recognizer& eng = s.engine;
    Assembler& run = s.run;
    SymbolRecord* t = eng.current_token;
    if ((t->flags & (SymReserved | SymPublic | SymSegment)) || t == &run.lexer_.NumberToken() || t == run.location_)
        return Outcome::Decline;
    run.layout_.MakeRelocatable();
    if (!ClaimModuleName(s, *t)) return Outcome::Accept;
    t->flags = static_cast<uint16_t>((t->flags | SymExternal) & ~SymUndefined);
    if (run.pass_two_) t->flags |= SymFixed | SymPass2;
    return Outcome::Accept;
}

// END: the start address (an END without operand leaves it unchanged).
Outcome SetStartAddress(Statement& s, int32_t) {
    Recognizer& eng = s.engine;
    Assembler& run = s.run;
    const StackEntry& e = eng.stack[eng.token_index];
    if (!IsValue(e)) return Outcome::Decline;
    if (e.flags & SymExternal) {
        run.report_.Error(kErrExternalStart);
        return Outcome::Accept;
    }
    run.layout_.SetStart(static_cast<uint16_t>(static_cast<uint32_t>(e.value)), e.flags);
    return Outcome::Accept;
}

// RADIX: the default radix, 2 to 16.
Outcome SetRadix(Statement& s, int32_t) {
    Recognizer& eng = s.engine;
    Assembler& run = s.run;
    const StackEntry& e = eng.stack[eng.token_index];
    if (!IsValue(e) || (e.flags & SymRelocatable) || e.value < 2 || e.value > 16) return Outcome::Decline;
    run.lexer_.SetRadix(static_cast<unsigned>(e.value));
    return Outcome::Accept;
}

// PAGE without operands: the listing page ends after this line.
Outcome PageBreak(Statement& s, int32_t) {
    Recognizer& eng = s.engine;
    eng.page_eject = IsToken(eng.current_token, ReservedId::Newline);
    return eng.page_eject ? Outcome::Accept : Outcome::Decline;
}

// PAGE length.
Outcome SetPageLength(Statement& s, int32_t) { return SetPageSize(s, &Listing::SetPageLength); }

// PAGE ,width.
Outcome SetPageWidth(Statement& s, int32_t) { return SetPageSize(s, &Listing::SetPageWidth); }

// LIST, XLIST, LMAC, XMAC.
Outcome ListingSwitch(Statement& s, int32_t) {
    Recognizer& eng = s.engine;
    Assembler& run = s.run;
    switch (eng.current_token->id) {
    case ReservedId::LIST: run.listing_->SetNextOn(true); return Outcome::Accept;
    case ReservedId::XLIST:
        run.listing_->SetNextOn(false);
        run.listing_->SetOn(false);
        return Outcome::Accept;
    case ReservedId::LMAC: run.listing_->SetListsMacros(true); return Outcome::Accept;
    case ReservedId::XMAC: run.listing_->SetListsMacros(false); return Outcome::Accept;
    default: return Outcome::Decline;
    }
}

// PRINTX value: the low 16 bits in the default radix with segment and external marks.
Outcome PrintValue(Statement& s, int32_t later_item) {
    Recognizer& eng = s.engine;
    Assembler& run = s.run;
    const StackEntry& e = eng.stack[eng.token_index];
    if (!IsValue(e)) {
        if (later_item) run.console_.Err("\n");
        return Outcome::Decline;
    }
    std::string text = FormatNumber(static_cast<uint32_t>(e.value), run.lexer_.Radix(), 0);
    if (e.flags & SymData) {
        text.push_back('"');
    } else if (e.flags & SymCode) {
        text.push_back('\'');
    }
    if (e.flags & SymExternal) text.push_back('X');
    run.console_.Err(text);
    return Outcome::Accept;
}

// PRINTX character: a string character, or the newline that ends the line.
Outcome PrintChar(Statement& s, int32_t token) {
    Recognizer& eng = s.engine;
    Assembler& run = s.run;
    if (IsToken(eng.current_token, TokenOf(token))) {
        char c = static_cast<char>(eng.Entry(eng.token_index).value);
        run.console_.Err(std::string_view(&c, 1));
        return Outcome::Accept;
    }
    if (token == static_cast<int32_t>(ReservedId::Newline)) run.console_.Err("\n");
    return Outcome::Decline;
}

// INCLUDE: starts reading the named file (default extension ".lib") after this line.
Outcome OpenInclude(Statement& s, int32_t) {
    Assembler& run = s.run;
    PushInclude(run, BuildFileName(run.include_name_, ".lib", false, run.source_.FileName()));
    return Outcome::Decline;
}

// .ALIGN: takes the boundary, a power of two from 1 to 65536. Alignment is
// only meaningful where the addresses are final, so in CSEG or DSEG, which the
// linker places, it is an error.
Outcome AlignBoundary(Statement& s, int32_t) {
    Assembler& run = s.run;
    const StackEntry& e = s.engine.stack[s.engine.token_index];
    if (!IsValue(e)) return Outcome::Decline;
    run.dot_.align = 0;
    uint32_t n = 0;
    if (!AbsoluteCount(s, e, n)) return Outcome::Accept;
    if (n == 0 || n > 0x10000 || (n & (n - 1)) != 0) {
        run.report_.Error(kErrOutOfRange);
        return Outcome::Accept;
    }
    if (CurrentSegment(run) != Segment::ASEG) {
        run.report_.Error(kErrAlignRelocatable);
        return Outcome::Accept;
    }
    run.dot_.align = n;
    return Outcome::Accept;
}

// .ALIGN: moves the location counter up to the boundary; without a fill byte
// (argument 0, at the line's end) the gap is reserved as DS reserves it, with
// one (argument 1) the gap is filled with it.
Outcome AlignGap(Statement& s, int32_t with_fill) {
    Recognizer& eng = s.engine;
    Assembler& run = s.run;
    const StackEntry& e = eng.stack[eng.token_index];
    if (with_fill ? !IsValue(e) : !IsToken(eng.current_token, ReservedId::Newline)) return Outcome::Decline;
    uint32_t n = run.dot_.align;
    if (n == 0) return Outcome::Accept;
    uint32_t gap = (n - (static_cast<uint32_t>(run.location_->value) & (n - 1))) & (n - 1);
    if (!with_fill) {
        EmitLocationIfUnwritten(run);
        run.location_->value = static_cast<int32_t>(static_cast<uint32_t>(run.location_->value) + gap);
        if (run.pass_two_) EmitLocationCounter(run);
        return Outcome::Accept;
    }
    if (e.flags & (SymRelocatable | SymExternal)) {
        run.report_.Error(kErrRelocatable);
        return Outcome::Accept;
    }
    if (e.value < -128 || e.value > 255) {
        run.report_.Error(kErrOutOfRange);
        return Outcome::Accept;
    }
    ReserveCode(run, gap);
    for (uint32_t i = 0; i < gap; ++i) EmitByte(run, static_cast<uint16_t>(e.value & 0xFF), SymFixed, nullptr);
    return Outcome::Accept;
}

// .ASSERT: judges the expression in the second pass. The REL module has no
// item that would let the linker check a value, so a relocatable or external
// expression is an error here.
Outcome AssertValue(Statement& s, int32_t) {
    Assembler& run = s.run;
    const StackEntry& e = s.engine.stack[s.engine.token_index];
    if (!IsValue(e)) return Outcome::Decline;
    using A = Assembler::DotOperands::Assertion;
    run.dot_.message.clear();
    if (e.flags & (SymRelocatable | SymExternal))
        run.dot_.assertion = A::LinkTime;
    else
        run.dot_.assertion = e.value == 0 && !(e.flags & SymUndefined) ? A::Fails : A::Holds;
    return Outcome::Accept;
}

// .ASSERT at the line's end: the error of a false or unknown assertion, with the message.
Outcome AssertCheck(Statement& s, int32_t) {
    Assembler& run = s.run;
    if (!IsToken(s.engine.current_token, ReservedId::Newline)) return Outcome::Decline;
    using A = Assembler::DotOperands::Assertion;
    if (run.dot_.assertion == A::LinkTime) run.report_.Error(kErrAssertLinkTime);
    if (run.dot_.assertion == A::Fails)
        run.report_.Error(kErrAssertFailed, run.dot_.message);
    return Outcome::Accept;
}

// .INCBIN: the offset into the file.
Outcome IncbinOffsetValue(Statement& s, int32_t) {
    Assembler& run = s.run;
    const StackEntry& e = s.engine.stack[s.engine.token_index];
    if (!IsValue(e)) return Outcome::Decline;
    run.dot_.bad = !AbsoluteCount(s, e, run.dot_.offset);
    return Outcome::Accept;
}

// .INCBIN: the number of bytes to take.
Outcome IncbinLengthValue(Statement& s, int32_t) {
    Assembler& run = s.run;
    const StackEntry& e = s.engine.stack[s.engine.token_index];
    if (!IsValue(e)) return Outcome::Decline;
    if (!AbsoluteCount(s, e, run.dot_.length)) run.dot_.bad = true;
    return Outcome::Accept;
}

// .INCBIN at the line's end (argument: how many of offset and length were
// given): the file's bytes from the offset, as data bytes of the current
// segment. The file is found as an INCLUDE file is found and read in both
// passes; it must be a regular file, and the bytes asked for must be in it.
Outcome IncludeBinary(Statement& s, int32_t operands) {
    Assembler& run = s.run;
    if (!IsToken(s.engine.current_token, ReservedId::Newline)) return Outcome::Decline;
    if (operands == 0) run.dot_.offset = 0;
    if (operands > 0 && run.dot_.bad) return Outcome::Accept;
    if (operands == 2 && run.dot_.length > kMostIncludedBytes) {
        run.report_.Error(kErrOutOfRange);
        return Outcome::Accept;
    }
    std::string name = BuildFileName(run.include_name_, "", false, run.source_.FileName());
    std::unique_ptr<host::File> file = run.includes_.Open(name, run.source_.FileName(), run.opts_.include_folders);
    if (!file || (run.dot_.offset > 0 && !file->Seek(int64_t{run.dot_.offset} - 1))) {
        run.dot_.file = name;  // the error's argument lives until the line is listed
        run.report_.Error(kErrIncbinOpen, run.dot_.file);
        return Outcome::Accept;
    }
    if (run.opts_.make_rule && !run.pass_two_) run.dependencies_->NoteInclude(name);
    std::array<uint8_t, 1> probe;
    if (run.dot_.offset > 0 && file->Read(probe.data(), 1) != 1) {  // the offset lies past the end
        run.report_.Error(kErrOutOfRange);
        return Outcome::Accept;
    }
    // Without a length, the rest of the file, which must fit: one byte more is
    // asked for to see that it does. The bytes are placed only when all are there.
    size_t wanted = operands == 2 ? run.dot_.length : kMostIncludedBytes + 1;
    run.budget_.ChargeHeap(wanted, true);
    std::vector<uint8_t> bytes(wanted);
    size_t got = 0;
    for (size_t n = 1; got < wanted && n > 0; got += n) n = file->Read(bytes.data() + got, wanted - got);
    run.budget_.GiveBack(wanted);
    if (file->failed()) {
        run.dot_.file = name;
        run.report_.Error(kErrIncbinOpen, run.dot_.file);
    } else if (operands == 2 ? got < wanted : got > kMostIncludedBytes) {
        run.report_.Error(kErrOutOfRange);  // the length runs past the end, or the rest is more than 64K
    } else {
        ReserveCode(run, got);
        for (size_t i = 0; i < got; ++i) EmitByte(run, bytes[i], SymFixed, nullptr);
    }
    file->Close();
    return Outcome::Accept;
}

// .CPU name: the CPU profile whose opcodes the lines after it may use (6502,
// 65C02, R65C02, W65C02S, in any case), until the next .CPU; each pass starts
// with the profile of -m. The name is read as it stands in the line, since
// 65C02 is no number the lexer reads; an unknown name is error 6.
Outcome SelectCpu(Statement& s, int32_t) {
    Assembler& run = s.run;
    if (!IsToken(s.engine.current_token, ReservedId::DotCPU)) return Outcome::Decline;
    run.source_.SkipBlanks();
    const size_t column = run.source_.ScanPos();
    std::optional<cpu::Profile> profile = cpu::ParseProfile(run.source_.WordAhead(0, false));
    run.source_.SkipClass(kNameStart | kDigit);
    if (!profile) {
        run.report_.ErrorAt(kErrBadOperand, column);
        return Outcome::Accept;
    }
    run.encoder_.profile = *profile;
    return Outcome::Accept;
}

}  // namespace directives

}  // namespace tvx
