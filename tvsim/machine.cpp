/*
 * Interprets 6502 and 65C02 code on a Machine. Step and Run choose by profile one of several
 * compiled copies of Execute, which takes the registers into locals, loops over a switch on the
 * opcode and writes everything back at its single exit, label done. Watch bytes, one per address,
 * divert reads and writes to callbacks and stop the run before marked instructions. During the
 * loop machine.pc is the address of the current instruction, and machine.p is good only for D and
 * I. The returned StopReason says why the loop ended.
 */
#include "tvsim/machine.h"

// The interpreter's small operations are lambdas that must be inlined, so
// that the registers stay in machine registers.
#if defined(__GNUC__) || defined(__clang__)
#define TVSIM_INLINE __attribute__((always_inline))
#else
#define TVSIM_INLINE
#endif

namespace tvsim {
namespace {

using cpu::Profile;

// The watch bits that stop a run before the instruction at an address; the read and write bits are
// tested at each data access instead.
constexpr uint8_t kPcWatches = kWatchHook | kWatchUntil | kWatchTraceFrom;

// The base cycles of each opcode as the profile executes it (the NMOS part's
// unknown opcodes have none), from the opcode table.
template <Profile P>
constexpr std::array<uint8_t, 256> CycleTable() {
    // Built at compile time. Cycles for page crossings, taken branches and decimal mode on the
    // 65C02s are not in it; they are added while the instruction runs.
    std::array<uint8_t, 256> table{};
    for (int op = 0; op < 256; ++op) {
        const cpu::Opcode& row = cpu::Executed(static_cast<uint8_t>(op), P);
        table[static_cast<size_t>(op)] = P == Profile::Nmos6502 ? row.cycles_nmos : row.cycles_cmos;
    }
    return table;
}
template <Profile P>
inline constexpr std::array<uint8_t, 256> kCycles = CycleTable<P>();

// Whether the profile adds a cycle when this opcode's indexed address crosses a page.
template <Profile P>
constexpr bool PageExtra(uint8_t opcode) {
    return (cpu::kOpcodes[opcode].flags & (P == Profile::Nmos6502 ? cpu::kPageCrossNmos : cpu::kPageCrossCmos)) != 0;
}

// The status register of the pushed layout from the separate flags.
constexpr uint8_t PackStatus(uint8_t n, uint8_t v, uint8_t d, uint8_t i, uint8_t z, uint8_t c) {
    // Z is passed inverted, as the value whose being 0 sets the flag. Bits 4 and 5 are set in each
    // result. With n = $80, z = $80, c = 1 and the rest 0 this gives $80 + $30 + $01 = $B1.
    return static_cast<uint8_t>((n & 0x80) | (v ? 0x40 : 0) | 0x30 | (d ? 0x08 : 0) | (i ? 0x04 : 0) |
                                (z == 0 ? 0x02 : 0) | (c & 1));
}

// Decimal addition and subtraction, digit by digit: the low digit is
// adjusted past 9 (or below 0), its carry or borrow goes into the high digit,
// and the high digit is adjusted the same way. The NMOS part takes Z from the
// binary sum and N and V from the high digit before its adjustment; for SBC
// its N, V and Z are those of the binary difference. The 65C02s take N and Z
// from the result.
struct DecimalResult {
    uint8_t a, n, v, z, c;
};

constexpr DecimalResult DecimalAdd(uint8_t a, uint8_t b, uint8_t carry, bool cmos) {
    // $58 + $46 without carry: low is 8 + 6 = 14, adjusted to 20, which carries one; high is 5 + 4
    // + 1 = 10, adjusted to 16. The result is $04 with C set, the decimal 104.
    unsigned low = (a & 0x0Fu) + (b & 0x0Fu) + carry;
    if (low > 9) low += 6;
    unsigned high = (a >> 4) + (b >> 4) + (low > 0x0F ? 1u : 0u);
    // Taken before the high digit is adjusted, since the NMOS part's N and V come from it: in the
    // example $A0, so N is set.
    const uint8_t unadjusted = static_cast<uint8_t>(high << 4);
    const uint8_t v = ((~(a ^ b) & (a ^ unadjusted)) & 0x80) ? 1 : 0;
    if (high > 9) high += 6;
    const uint8_t c = high > 0x0F ? 1 : 0;
    const uint8_t result = static_cast<uint8_t>((high << 4) | (low & 0x0F));
    if (cmos) return {result, result, v, result, c};
    return {result, unadjusted, v, static_cast<uint8_t>(a + b + carry), c};
}

constexpr DecimalResult DecimalSubtract(uint8_t a, uint8_t b, uint8_t carry, bool cmos) {
    const unsigned borrow = carry ? 0 : 1;
    // A borrow wraps the unsigned value and sets its upper bits, which is what the test for C
    // looks at: $12 - $21 gives a low half of $FFF1, so C is 0.
    const unsigned binary = a - b - borrow;
    const uint8_t v = ((a ^ b) & (a ^ binary) & 0x80) ? 1 : 0;
    const uint8_t c = (binary & 0xFF00) ? 0 : 1;
    if (cmos) {
        // The 65C02s adjust the binary difference: down by 6 after a borrow
        // out of the low digit, down by $60 after a borrow out of the byte.
        const bool low_borrow = (a & 0x0Fu) < (b & 0x0Fu) + borrow;
        // $42 - $13 without borrow: the binary difference is $2F, and the low digit borrowed (2 is
        // less than 3), so 6 comes off and leaves $29.
        const uint8_t result = static_cast<uint8_t>(binary - (low_borrow ? 0x06u : 0u) - (c ? 0u : 0x60u));
        return {result, result, v, result, c};
    }
    int low = (a & 0x0F) - (b & 0x0F) - static_cast<int>(borrow);
    int high = (a >> 4) - (b >> 4);
    // $12 - $21 without borrow: low is 1; high is -1, adjusted to -7, whose low four bits are 9.
    // The result is $91 with C clear, the decimal -9 plus 100.
    if (low < 0) {
        low -= 6;
        high -= 1;
    }
    if (high < 0) high -= 6;
    const uint8_t result = static_cast<uint8_t>(((high & 0x0F) << 4) | (low & 0x0F));
    return {result, static_cast<uint8_t>(binary), v, static_cast<uint8_t>(binary), c};
}

}  // namespace

// The interpreter, one copy per profile; kOne runs a single instruction.
template <Profile P, bool kOne>
static StopReason Execute(Machine& machine, uint64_t limit) {
    // These are compile-time constants, so each copy drops the branches for instructions its
    // profile lacks and the loop does not test the profile.
    constexpr bool kCmos = P != Profile::Nmos6502;
    constexpr bool kBits = P == Profile::R65C02 || P == Profile::W65C02S;
    constexpr bool kWdc = P == Profile::W65C02S;
    const std::array<uint8_t, 256>& base_cycles = kCycles<P>;

    // Memory and watch bytes through the machine, one base register for both.
    auto& m = machine.mem;
    const auto& w = machine.watch;
    uint16_t pc = machine.pc;
    // While the run goes on, machine.pc holds the address of the instruction
    // being run and machine.p the flags D and I (the rest is made at the end):
    // fewer values to keep in host registers.

    uint8_t a = machine.a, x = machine.x, y = machine.y, s = machine.s;
    // The flags apart: N is bit 7 of fn, Z is set when fz is 0, the others are 0 or 1.
    uint8_t fn = machine.p & 0x80, fv = (machine.p >> 6) & 1, fz = (machine.p & 0x02) ? 0 : 1, fc = machine.p & 1;
    // Work happens on these local copies. An exit that did not pass through done would lose them.
    uint64_t cycles = machine.cycles, instructions = machine.instructions;
    // None is what a single step returns when nothing stopped it.
    StopReason reason = StopReason::None;
    uint8_t op = 0;

    // What a callback sees of the run.
    auto sync = [&]() TVSIM_INLINE {
        // Only the cycle count is brought up to date, and it already includes the base cycles of
        // the current instruction. A, X, Y, S and the instruction count in the machine are still
        // those from the start of the run while a callback is active.
        machine.cycles = cycles;
    };
    auto rd = [&](uint16_t address) TVSIM_INLINE -> uint8_t {
        // The callback takes the place of the memory access: its result is the byte read. With the
        // bit set but no callback, memory is read as usual.
        if (w[address] & kWatchRead) [[unlikely]] {
            if (machine.on_read) {
                sync();
                return machine.on_read(address);
            }
        }
        return m[address];
    };
    auto wr = [&](uint16_t address, uint8_t value) TVSIM_INLINE {
        // A byte handed to the callback is not stored here; if memory is to change, the callback
        // has to do it.
        if (w[address] & kWatchWrite) [[unlikely]] {
            if (machine.on_write) {
                sync();
                machine.on_write(address, value);
                return;
            }
        }
        m[address] = value;
    };
    // Instruction bytes are taken straight from memory and never reach the read callback. The
    // 16-bit pc wraps from $FFFF to $0000.
    auto fetch = [&]() TVSIM_INLINE -> uint8_t { return m[pc++]; };
    auto fetch16 = [&]() TVSIM_INLINE -> uint16_t {
        // Two statements fix the order of the two increments of pc; in one expression the order
        // would not be defined.
        const uint16_t low = m[pc++];
        return static_cast<uint16_t>(low | (m[pc++] << 8));
    };
    // S points to the next free byte: a push stores and then steps down, a pull steps up and then
    // reads. As an 8-bit value it wraps within $0100 to $01FF. Both go through wr and rd, so
    // watches on the stack work.
    auto push = [&](uint8_t value) TVSIM_INLINE { wr(static_cast<uint16_t>(0x100 | s--), value); };
    auto pull = [&]() TVSIM_INLINE -> uint8_t { return rd(static_cast<uint16_t>(0x100 | ++s)); };
    auto word_at_zero_page = [&](uint8_t z) TVSIM_INLINE -> uint16_t {
        // The pointer stays in the zero page: at $FF its high byte comes from $00.
        return static_cast<uint16_t>(rd(z) | (rd(static_cast<uint8_t>(z + 1)) << 8));
    };
    auto indexed = [&](uint16_t base, uint8_t index, bool extra) TVSIM_INLINE -> uint16_t {
        const uint16_t address = static_cast<uint16_t>(base + index);
        // $02F0 + $20 is $0310, another page, so the comparison adds 1; $0200 + $20 adds 0. The
        // address itself does not depend on extra.
        if (extra) cycles += ((base ^ address) & 0xFF00) != 0;
        return address;
    };
    // The cast keeps the sum in the zero page: $F0 + $20 gives $10.
    auto zpx = [&]() TVSIM_INLINE -> uint16_t { return static_cast<uint8_t>(fetch() + x); };
    auto zpy = [&]() TVSIM_INLINE -> uint16_t { return static_cast<uint8_t>(fetch() + y); };
    auto absx = [&](uint8_t opcode) TVSIM_INLINE { return indexed(fetch16(), x, PageExtra<P>(opcode)); };
    auto absy = [&](uint8_t opcode) TVSIM_INLINE { return indexed(fetch16(), y, PageExtra<P>(opcode)); };
    auto indx = [&]() TVSIM_INLINE { return word_at_zero_page(static_cast<uint8_t>(fetch() + x)); };
    auto indy = [&](uint8_t opcode) TVSIM_INLINE { return indexed(word_at_zero_page(fetch()), y, PageExtra<P>(opcode)); };
    auto zpi = [&]() TVSIM_INLINE { return word_at_zero_page(fetch()); };
    auto status = [&]() TVSIM_INLINE { return PackStatus(fn, fv, machine.p & 0x08, machine.p & 0x04, fz, fc); };
    auto set_status = [&](uint8_t value) TVSIM_INLINE {
        fn = value & 0x80;
        fv = (value >> 6) & 1;
        machine.p = value;
        fz = (value & 0x02) ? 0 : 1;
        fc = value & 1;
    };
    // A taken branch: one cycle, one more into another page; true when it
    // goes to its own instruction.
    auto branch_to = [&](uint8_t displacement) TVSIM_INLINE -> bool {
        // The displacement counts from the byte after the branch, so all operand bytes must have
        // been fetched before the call. In a two-byte branch $FE (-2) leads back to the branch
        // itself, which counts as a trap.
        const uint16_t target = static_cast<uint16_t>(pc + static_cast<int8_t>(displacement));
        cycles += 1 + (((target ^ pc) & 0xFF00) != 0);
        pc = target;
        return target == machine.pc;
    };

    // The operations.
    auto nz = [&](uint8_t value) TVSIM_INLINE { fn = fz = value; };
    auto ora = [&](uint8_t v) TVSIM_INLINE { nz(a |= v); };
    auto and_ = [&](uint8_t v) TVSIM_INLINE { nz(a &= v); };
    auto eor = [&](uint8_t v) TVSIM_INLINE { nz(a ^= v); };
    auto lda = [&](uint8_t v) TVSIM_INLINE { nz(a = v); };
    auto ldx = [&](uint8_t v) TVSIM_INLINE { nz(x = v); };
    auto ldy = [&](uint8_t v) TVSIM_INLINE { nz(y = v); };
    auto compare = [&](uint8_t reg, uint8_t v) TVSIM_INLINE {
        // C means that no borrow was needed. Comparing $10 with $20 clears C and leaves $F0, so N
        // is set; V is not touched.
        fc = reg >= v;
        nz(static_cast<uint8_t>(reg - v));
    };
    auto adc = [&](uint8_t v) TVSIM_INLINE {
        // D is tested in machine.p, where CLD, SED, PLP and RTI keep it current.
        if (machine.p & 0x08) [[unlikely]] {
            const DecimalResult r = DecimalAdd(a, v, fc, kCmos);
            a = r.a, fn = r.n, fv = r.v, fz = r.z, fc = r.c;
            // The 65C02s spend one more cycle on decimal arithmetic.
            if constexpr (kCmos) ++cycles;
            return;
        }
        const unsigned sum = static_cast<unsigned>(a + v + fc);
        // V is set when both operands have the same sign and the sum has the other: $50 + $50 =
        // $A0.
        fv = ((~(a ^ v) & (a ^ sum)) & 0x80) ? 1 : 0;
        fc = sum > 0xFF;
        nz(a = static_cast<uint8_t>(sum));
    };
    auto sbc = [&](uint8_t v) TVSIM_INLINE {
        if (machine.p & 0x08) [[unlikely]] {
            const DecimalResult r = DecimalSubtract(a, v, fc, kCmos);
            a = r.a, fn = r.n, fv = r.v, fz = r.z, fc = r.c;
            if constexpr (kCmos) ++cycles;
            return;
        }
        // Subtraction adds the complement: $50 - $30 with C set is $50 + $CF + 1 = $120, which
        // leaves $20 and C set for "no borrow". The inner cast matters because ~v is an int with
        // its upper bits set.
        const unsigned difference = static_cast<unsigned>(a + static_cast<uint8_t>(~v) + fc);
        fv = (((a ^ v) & (a ^ difference)) & 0x80) ? 1 : 0;
        fc = difference > 0xFF;
        nz(a = static_cast<uint8_t>(difference));
    };
    auto cmp = [&](uint8_t v) TVSIM_INLINE { compare(a, v); };
    auto tsb = [&](uint8_t v) TVSIM_INLINE -> uint8_t {
        // Z comes from A AND the old byte, not from the byte written back; N and V stay as they
        // were.
        fz = a & v;
        return static_cast<uint8_t>(v | a);
    };
    auto trb = [&](uint8_t v) TVSIM_INLINE -> uint8_t {
        fz = a & v;
        return static_cast<uint8_t>(v & ~a);
    };
    auto bit = [&](uint8_t v) TVSIM_INLINE {
        fz = a & v;
        // N and V are bits 7 and 6 of the memory byte itself; only Z depends on A.
        fn = v;
        fv = (v >> 6) & 1;
    };
    auto asl = [&](uint8_t v) TVSIM_INLINE -> uint8_t {
        fc = v >> 7;
        nz(v = static_cast<uint8_t>(v << 1));
        return v;
    };
    auto lsr = [&](uint8_t v) TVSIM_INLINE -> uint8_t {
        fc = v & 1;
        nz(v = static_cast<uint8_t>(v >> 1));
        return v;
    };
    auto rol = [&](uint8_t v) TVSIM_INLINE -> uint8_t {
        // The old carry goes into the result before bit 7 replaces it; the other order would
        // rotate the bit straight back in. The same holds for ror with bit 0.
        const uint8_t result = static_cast<uint8_t>((v << 1) | fc);
        fc = v >> 7;
        nz(result);
        return result;
    };
    auto ror = [&](uint8_t v) TVSIM_INLINE -> uint8_t {
        const uint8_t result = static_cast<uint8_t>((v >> 1) | (fc << 7));
        fc = v & 1;
        nz(result);
        return result;
    };
    auto inc = [&](uint8_t v) TVSIM_INLINE -> uint8_t {
        nz(++v);
        return v;
    };
    auto dec = [&](uint8_t v) TVSIM_INLINE -> uint8_t {
        nz(--v);
        return v;
    };

// An opcode the NMOS part does not have: the run stops before it.
#define TVSIM_UNKNOWN                    \
    {                                    \
        reason = StopReason::Unknown;    \
        goto not_run;                    \
    }
// The addressing modes of the ALU group: OP+1 (zp,X), +5 zp, +9 #, +D abs,
// +11 (zp),Y, +12 (zp), +15 zp,X, +19 abs,Y, +1D abs,X.
#define TVSIM_ALU(OP, DO)                                       \
    case OP + 0x01: DO(rd(indx())); break;                       \
    case OP + 0x05: DO(rd(fetch())); break;                      \
    case OP + 0x09: DO(fetch()); break;                          \
    case OP + 0x0D: DO(rd(fetch16())); break;                    \
    case OP + 0x11: DO(rd(indy(OP + 0x11))); break;              \
    case OP + 0x12:                                              \
        if constexpr (!kCmos) TVSIM_UNKNOWN                      \
        DO(rd(zpi()));                                           \
        break;                                                   \
    case OP + 0x15: DO(rd(zpx())); break;                        \
    case OP + 0x19: DO(rd(absy(OP + 0x19))); break;              \
    case OP + 0x1D: DO(rd(absx(OP + 0x1D))); break;
// A read-modify-write at an address.
#define TVSIM_MODIFY(ADDRESS, F)                 \
    {                                            \
        const uint16_t address_ = (ADDRESS);     \
        wr(address_, F(rd(address_)));           \
    }
// The shifts: OP+6 zp, +A A, +E abs, +16 zp,X, +1E abs,X.
#define TVSIM_SHIFT(OP, F)                                     \
    case OP + 0x06: TVSIM_MODIFY(fetch(), F) break;             \
    case OP + 0x0A: a = F(a); break;                            \
    case OP + 0x0E: TVSIM_MODIFY(fetch16(), F) break;           \
    case OP + 0x16: TVSIM_MODIFY(zpx(), F) break;               \
    case OP + 0x1E: TVSIM_MODIFY(absx(OP + 0x1E), F) break;
// A branch on a condition.
#define TVSIM_BRANCH(OP, CONDITION)                              \
    case OP: {                                                   \
        const uint8_t displacement_ = fetch();                   \
        if ((CONDITION) && branch_to(displacement_)) goto trap;  \
        break;                                                   \
    }
// The bit instructions of bit N: RMB, SMB, BBR, BBS; one-byte NOPs on the
// 65C02, unknown on the NMOS part.
#define TVSIM_NO_BITS                        \
    if constexpr (!kBits) {                  \
        if constexpr (!kCmos) TVSIM_UNKNOWN  \
        break;                               \
    }
// The high digit of the opcode carries the bit number: for N = 3 the cases are $37 (RMB), $B7
// (SMB), $3F (BBR) and $BF (BBS). The branches fetch their displacement whether they are taken or
// not, since pc has to pass it.
#define TVSIM_BITS(N)                                                                         \
    case 0x07 + 0x10 * N:                                                                     \
        TVSIM_NO_BITS                                                                         \
        TVSIM_MODIFY(fetch(), [](uint8_t v) { return static_cast<uint8_t>(v & ~(1u << N)); }) \
        break;                                                                                \
    case 0x87 + 0x10 * N:                                                                     \
        TVSIM_NO_BITS                                                                         \
        TVSIM_MODIFY(fetch(), [](uint8_t v) { return static_cast<uint8_t>(v | (1u << N)); })  \
        break;                                                                                \
    case 0x0F + 0x10 * N: {                                                                   \
        TVSIM_NO_BITS                                                                         \
        const uint8_t value_ = rd(fetch());                                                   \
        const uint8_t displacement_ = fetch();                                                \
        if (!(value_ & (1u << N)) && branch_to(displacement_)) goto trap;                     \
        break;                                                                                \
    }                                                                                         \
    case 0x8F + 0x10 * N: {                                                                   \
        TVSIM_NO_BITS                                                                         \
        const uint8_t value_ = rd(fetch());                                                   \
        const uint8_t displacement_ = fetch();                                                \
        if ((value_ & (1u << N)) && branch_to(displacement_)) goto trap;                      \
        break;                                                                                \
    }
// Has to come before any operand is fetched, because not_run takes back only the base cycles and
// the count.
#define TVSIM_CMOS_ONLY \
    if constexpr (!kCmos) TVSIM_UNKNOWN

    // The first instruction is checked against the limit but not against the watches: a run that
    // stopped at a marked address would otherwise stop there again at once and never get past it.
    if (cycles >= limit) {
        reason = StopReason::CycleLimit;
        goto done;
    }
    goto execute;
    for (;;) {
        // The limit is looked at between instructions, so the count can end beyond it by part of
        // the last one.
        if (cycles >= limit) [[unlikely]] {
            reason = StopReason::CycleLimit;
            break;
        }
        if (w[pc] & kPcWatches) [[unlikely]] {
            // With several marks on one address Until wins over Hook, and Hook over TraceFrom. The
            // instruction there has not run, and pc points to it.
            const uint8_t bits = w[pc];
            reason = (bits & kWatchUntil)  ? StopReason::Until
                     : (bits & kWatchHook) ? StopReason::Hook
                                           : StopReason::TraceFrom;
            break;
        }
    execute:
        // Has to be set before pc moves on: the trap tests compare with it, and not_run, trap and
        // STP go back to it.
        machine.pc = pc;
        op = m[pc++];
        // Counted before the instruction runs, so that callbacks see a count that includes it.
        cycles += base_cycles[op];
        ++instructions;
        switch (op) {
            // Opcodes are formed by adding the mode to the group: ADC is $60, so ADC (zp),Y is $60
            // + $11 = $71.
            TVSIM_ALU(0x00, ora)
            TVSIM_ALU(0x20, and_)
            TVSIM_ALU(0x40, eor)
            TVSIM_ALU(0x60, adc)
            TVSIM_ALU(0xA0, lda)
            TVSIM_ALU(0xC0, cmp)
            TVSIM_ALU(0xE0, sbc)
            // STA
        case 0x81: wr(indx(), a); break;
        case 0x85: wr(fetch(), a); break;
        // STA has no immediate form; its place in the pattern belongs to this instruction, which
        // leaves N and V alone.
        case 0x89:  // BIT #: Z only
            TVSIM_CMOS_ONLY
            fz = a & fetch();
            break;
        case 0x8D: wr(fetch16(), a); break;
        case 0x91: wr(indy(0x91), a); break;
        case 0x92:
            TVSIM_CMOS_ONLY
            wr(zpi(), a);
            break;
        case 0x95: wr(zpx(), a); break;
        case 0x99: wr(absy(0x99), a); break;
        case 0x9D: wr(absx(0x9D), a); break;

            TVSIM_SHIFT(0x00, asl)
            TVSIM_SHIFT(0x20, rol)
            TVSIM_SHIFT(0x40, lsr)
            TVSIM_SHIFT(0x60, ror)
        case 0xC6: TVSIM_MODIFY(fetch(), dec) break;
        // DEC and INC are written out since their groups have no accumulator form at +$0A: $CA is
        // DEX and $EA is NOP.
        case 0xCE: TVSIM_MODIFY(fetch16(), dec) break;
        case 0xD6: TVSIM_MODIFY(zpx(), dec) break;
        case 0xDE: TVSIM_MODIFY(absx(0xDE), dec) break;
        case 0xE6: TVSIM_MODIFY(fetch(), inc) break;
        case 0xEE: TVSIM_MODIFY(fetch16(), inc) break;
        case 0xF6: TVSIM_MODIFY(zpx(), inc) break;
        case 0xFE: TVSIM_MODIFY(absx(0xFE), inc) break;
        // INC A, like DEC A below, changes N and Z but not C.
        case 0x1A:
            TVSIM_CMOS_ONLY
            a = inc(a);
            break;
        case 0x3A:
            TVSIM_CMOS_ONLY
            a = dec(a);
            break;

            // loads and stores of the index registers, STZ
        case 0xA0: ldy(fetch()); break;
        case 0xA4: ldy(rd(fetch())); break;
        case 0xAC: ldy(rd(fetch16())); break;
        case 0xB4: ldy(rd(zpx())); break;
        case 0xBC: ldy(rd(absx(0xBC))); break;
        case 0xA2: ldx(fetch()); break;
        case 0xA6: ldx(rd(fetch())); break;
        case 0xAE: ldx(rd(fetch16())); break;
        // The zero-page forms of LDX and STX are indexed by Y, unlike those of LDY and STY.
        case 0xB6: ldx(rd(zpy())); break;
        case 0xBE: ldx(rd(absy(0xBE))); break;
        case 0x84: wr(fetch(), y); break;
        case 0x8C: wr(fetch16(), y); break;
        case 0x94: wr(zpx(), y); break;
        case 0x86: wr(fetch(), x); break;
        case 0x8E: wr(fetch16(), x); break;
        case 0x96: wr(zpy(), x); break;
        case 0x64:
            // STZ stores 0 and changes no flag.
            TVSIM_CMOS_ONLY
            wr(fetch(), 0);
            break;
        case 0x74:
            TVSIM_CMOS_ONLY
            wr(zpx(), 0);
            break;
        case 0x9C:
            TVSIM_CMOS_ONLY
            wr(fetch16(), 0);
            break;
        case 0x9E:
            TVSIM_CMOS_ONLY
            wr(absx(0x9E), 0);
            break;

            // compares of the index registers, BIT, TSB, TRB
        case 0xE0: compare(x, fetch()); break;
        case 0xE4: compare(x, rd(fetch())); break;
        case 0xEC: compare(x, rd(fetch16())); break;
        case 0xC0: compare(y, fetch()); break;
        case 0xC4: compare(y, rd(fetch())); break;
        case 0xCC: compare(y, rd(fetch16())); break;
        case 0x24: bit(rd(fetch())); break;
        case 0x2C: bit(rd(fetch16())); break;
        case 0x34:
            TVSIM_CMOS_ONLY
            bit(rd(zpx()));
            break;
        case 0x3C:
            TVSIM_CMOS_ONLY
            bit(rd(absx(0x3C)));
            break;
        case 0x04:
            TVSIM_CMOS_ONLY
            TVSIM_MODIFY(fetch(), tsb)
            break;
        case 0x0C:
            TVSIM_CMOS_ONLY
            TVSIM_MODIFY(fetch16(), tsb)
            break;
        case 0x14:
            TVSIM_CMOS_ONLY
            TVSIM_MODIFY(fetch(), trb)
            break;
        case 0x1C:
            TVSIM_CMOS_ONLY
            TVSIM_MODIFY(fetch16(), trb)
            break;

            // branches
            TVSIM_BRANCH(0x10, !(fn & 0x80))
            TVSIM_BRANCH(0x30, (fn & 0x80))
            TVSIM_BRANCH(0x50, !fv)
            TVSIM_BRANCH(0x70, fv)
            TVSIM_BRANCH(0x90, !fc)
            TVSIM_BRANCH(0xB0, fc)
            TVSIM_BRANCH(0xD0, fz)
            TVSIM_BRANCH(0xF0, !fz)
        case 0x80: {
            // BRA takes the path of a branch whose condition holds, so branch_to adds its cycles
            // to the base count here too.
            TVSIM_CMOS_ONLY
            if (branch_to(fetch())) goto trap;
            break;
        }
            TVSIM_BITS(0)
            TVSIM_BITS(1)
            TVSIM_BITS(2)
            TVSIM_BITS(3)
            TVSIM_BITS(4)
            TVSIM_BITS(5)
            TVSIM_BITS(6)
            TVSIM_BITS(7)

            // jumps, calls, returns, interrupts
        case 0x4C:
            pc = fetch16();
            // A jump to itself can never go on by itself, as this interpreter takes no interrupts,
            // so the run ends here instead of using up the limit.
            if (pc == machine.pc) goto trap;
            break;
        case 0x6C: {
            const uint16_t pointer = fetch16();
            // The NMOS part takes the high byte from the start of the page when the pointer ends one.
            const uint16_t high_at =
                kCmos ? static_cast<uint16_t>(pointer + 1)
                      : static_cast<uint16_t>((pointer & 0xFF00) | static_cast<uint8_t>(pointer + 1));
            // For a pointer of $02FF the low byte comes from $02FF and the high byte from $0200 on
            // the NMOS part, but from $0300 on the 65C02s.
            pc = static_cast<uint16_t>(rd(pointer) | (rd(high_at) << 8));
            if (pc == machine.pc) goto trap;
            break;
        }
        case 0x7C: {
            TVSIM_CMOS_ONLY
            const uint16_t pointer = static_cast<uint16_t>(fetch16() + x);
            pc = static_cast<uint16_t>(rd(pointer) | (rd(static_cast<uint16_t>(pointer + 1)) << 8));
            if (pc == machine.pc) goto trap;
            break;
        }
        case 0x20: {
            const uint16_t target = fetch16();
            // JSR pushes the address of its own last byte: at $0200 that is $0202, and RTS adds
            // the missing 1 to return to $0203. The high byte goes first, so that the low byte
            // lies below it.
            const uint16_t last = static_cast<uint16_t>(pc - 1);
            push(static_cast<uint8_t>(last >> 8));
            push(static_cast<uint8_t>(last));
            pc = target;
            break;
        }
        case 0x60: {
            // The low byte is pulled in a statement of its own, because the order of two pulls in
            // one expression would not be defined.
            const uint8_t low = pull();
            pc = static_cast<uint16_t>((low | (pull() << 8)) + 1);
            break;
        }
        case 0x40: {
            set_status(pull());
            const uint8_t low = pull();
            // RTI returns to the pulled address as it is, without the 1 that RTS adds.
            pc = static_cast<uint16_t>(low | (pull() << 8));
            break;
        }
        case 0x00: {
            // Tested before anything is pushed, so a stop leaves the stack as it was and pc on the
            // BRK.
            if (machine.stop_on_brk) {
                reason = StopReason::Brk;
                goto not_run;
            }
            // The byte after BRK is skipped: the return address is two past it.
            const uint16_t next = static_cast<uint16_t>(pc + 1);
            push(static_cast<uint8_t>(next >> 8));
            push(static_cast<uint8_t>(next));
            push(status());
            machine.p |= 0x04;
            // The 65C02s enter the handler in binary mode; the NMOS part keeps D.
            if constexpr (kCmos) machine.p &= static_cast<uint8_t>(~0x08);
            // The vector is read through rd, so a read watch on $FFFE or $FFFF applies.
            const uint8_t low = rd(0xFFFE);
            pc = static_cast<uint16_t>(low | (rd(0xFFFF) << 8));
            break;
        }

            // the stack, the flags, the transfers, the counters
        case 0x08: push(status()); break;
        case 0x28: set_status(pull()); break;
        case 0x48: push(a); break;
        case 0x68: nz(a = pull()); break;
        case 0xDA:
            TVSIM_CMOS_ONLY
            push(x);
            break;
        case 0xFA:
            TVSIM_CMOS_ONLY
            nz(x = pull());
            break;
        case 0x5A:
            TVSIM_CMOS_ONLY
            push(y);
            break;
        case 0x7A:
            TVSIM_CMOS_ONLY
            nz(y = pull());
            break;
        case 0x18: fc = 0; break;
        case 0x38: fc = 1; break;
        case 0x58: machine.p &= static_cast<uint8_t>(~0x04); break;
        case 0x78: machine.p |= 0x04; break;
        case 0xB8: fv = 0; break;
        case 0xD8: machine.p &= static_cast<uint8_t>(~0x08); break;
        case 0xF8: machine.p |= 0x08; break;
        case 0xAA: nz(x = a); break;
        case 0xA8: nz(y = a); break;
        case 0x8A: nz(a = x); break;
        case 0x98: nz(a = y); break;
        case 0xBA: nz(x = s); break;
        // TXS changes no flags, while TSX above sets N and Z.
        case 0x9A: s = x; break;
        case 0xE8: nz(++x); break;
        case 0xC8: nz(++y); break;
        case 0xCA: nz(--x); break;
        case 0x88: nz(--y); break;
        case 0xEA: break;

            // WAI and STP of the W65C02S
        case 0xCB:
            if constexpr (!kCmos) TVSIM_UNKNOWN
            if constexpr (kWdc) {
                // WAI has run and is counted, and pc is already past it, so the next run goes on
                // with the instruction after it.
                reason = StopReason::Wai;
                goto done;
            }
            break;
        case 0xDB:
            if constexpr (!kCmos) TVSIM_UNKNOWN
            if constexpr (kWdc) {
                // Puts pc back on the STP, so a further run meets it again. Its cycles and the
                // instruction stay counted.
                pc = machine.pc;
                reason = StopReason::Stp;
                goto done;
            }
            break;

            // the 65C02s' NOPs for opcodes no profile has: their operand bytes are skipped
        case 0x02: case 0x22: case 0x42: case 0x62: case 0x82: case 0xC2: case 0xE2:
        case 0x44: case 0x54: case 0xD4: case 0xF4:
            TVSIM_CMOS_ONLY
            ++pc;
            break;
        // Three bytes long: skipping both operand bytes keeps them from being run as opcodes.
        case 0x5C: case 0xDC: case 0xFC:
            TVSIM_CMOS_ONLY
            pc = static_cast<uint16_t>(pc + 2);
            break;
        default:  // columns 3 and B
            TVSIM_CMOS_ONLY
            break;
        }
        // Leaving after one pass keeps a single step from testing the limit or the watches of the
        // next instruction.
        if constexpr (kOne) break;
        // The two blocks below are reached only by goto; falling into them would take back an
        // instruction that ran.
        continue;

    not_run:
        // The instruction did not run: nothing of it is counted.
        pc = machine.pc;
        // The base cycles are all there is to take back: the jumps to this label happen before an
        // operand is fetched or an extra cycle added.
        cycles -= base_cycles[op];
        --instructions;
        goto done;
    // The branch or jump was carried out and stays counted, with pc on its own address.
    trap:
        pc = machine.pc;
        reason = StopReason::Trap;
        goto done;
    }
done:
    machine.pc = pc;
    machine.a = a;
    machine.x = x;
    machine.y = y;
    machine.s = s;
    machine.p = status();
    machine.cycles = cycles;
    machine.instructions = instructions;
    return reason;

#undef TVSIM_ALU
#undef TVSIM_MODIFY
#undef TVSIM_SHIFT
#undef TVSIM_BRANCH
#undef TVSIM_NO_BITS
#undef TVSIM_BITS
#undef TVSIM_CMOS_ONLY
}

namespace {

// The interpreter of the machine's profile.
template <bool kOne>
StopReason Dispatch(Machine& machine, uint64_t limit) {
    // The profile is looked at once for each call, outside the loop. The last one leaves the
    // switch for the return below, so that the function returns a value on every path.
    switch (machine.profile) {
    case Profile::Nmos6502: return Execute<Profile::Nmos6502, kOne>(machine, limit);
    case Profile::Cmos65C02: return Execute<Profile::Cmos65C02, kOne>(machine, limit);
    case Profile::R65C02: return Execute<Profile::R65C02, kOne>(machine, limit);
    case Profile::W65C02S: break;
    }
    return Execute<Profile::W65C02S, kOne>(machine, limit);
}

}  // namespace

// One instruction.
StopReason Machine::Step() { return Dispatch<true>(*this, UINT64_MAX); }

// Instructions until a stop.
StopReason Machine::Run(uint64_t cycle_limit) { return Dispatch<false>(*this, cycle_limit); }

}  // namespace tvsim
