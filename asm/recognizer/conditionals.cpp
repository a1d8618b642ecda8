// Conditional assembly: the IF, IFDEF, IFNDEF, ELSE and ENDIF routines of the
// statement network. They work on the next line's state, so that their own
// line is treated with the state it began with. The state and the condition
// levels are conditions_ (conditions.h).
#include "asm/context.h"
#include "asm/recognizer/routines.h"

namespace tvx {
namespace conditionals {

// IF, IFDEF, IFNDEF keyword (argument: which keyword). In a skipped region the
// new level records that its enclosing region is skipped, and the line is skipped.
Outcome IfKeyword(Statement& s, int32_t keyword) {
    Recognizer& eng = s.engine;
    Assembler& run = s.run;
    if (!IsToken(eng.current_token, TokenOf(keyword))) return Outcome::Decline;
    if (run.conditions_.Assembling()) return Outcome::Accept;
    run.conditions_.Push(false);
    return Outcome::Decline;
}

// ELSE: inverts the state of the top level; when the IF part was skipped the
// line is recognised again in the assembled state, so a label on it is defined.
Outcome ElseKeyword(Statement& s, int32_t) {
    Recognizer& eng = s.engine;
    Assembler& run = s.run;
    if (!IsToken(eng.current_token, ReservedId::ELSE)) return Outcome::Decline;
    if (!run.conditions_.AnyOpen()) {
        run.report_.Error(kErrElseEndif);
        return Outcome::Accept;
    }
    if (!run.conditions_.EnclosingAssembled()) return Outcome::Decline;  // the whole construct lies in a skipped region
    if (run.conditions_.Assembling()) {
        run.conditions_.SetAssemblingNext(!run.conditions_.AssemblingNext());
        return Outcome::Accept;
    }
    run.conditions_.SetAssembling(true);
    eng.restart_line = true;
    return Outcome::Accept;
}

// ENDIF: the enclosing state comes back; when it is assembled and this line
// is not, the line is recognised again in the assembled state first.
Outcome EndifKeyword(Statement& s, int32_t) {
    Recognizer& eng = s.engine;
    Assembler& run = s.run;
    if (!IsToken(eng.current_token, ReservedId::ENDIF)) return Outcome::Decline;
    if (!run.conditions_.AnyOpen()) {
        run.report_.Error(kErrElseEndif);
        return run.conditions_.AssemblingNext() ? Outcome::Accept : Outcome::Decline;
    }
    run.conditions_.SetAssemblingNext(run.conditions_.EnclosingAssembled());
    if (run.conditions_.AssemblingNext() && !run.conditions_.Assembling()) {
        run.conditions_.SetAssembling(true);
        eng.restart_line = true;
        return Outcome::Accept;
    }
    run.conditions_.Pop();
    return run.conditions_.AssemblingNext() ? Outcome::Accept : Outcome::Decline;
}

// A line of a skipped region: the rest of the line is discarded.
Outcome SkipFalseLine(Statement& s, int32_t) {
    Assembler& run = s.run;
    // Recognize makes this test before calling: keep them alike.
    if (run.conditions_.Assembling()) return Outcome::Decline;
    run.source_.SkipLine();
    return Outcome::Accept;
}

// IF NUL: true when only blanks or a comment follow on the line; the rest of
// the line is discarded.
Outcome IfNul(Statement& s, int32_t) {
    Recognizer& eng = s.engine;
    Assembler& run = s.run;
    if (!IsToken(eng.current_token, ReservedId::NUL)) return Outcome::Decline;
    run.conditions_.Push(run.source_.RestIsBlankOrComment());
    run.source_.SkipLine();
    return Outcome::Accept;
}

// IF expression: true when the value is not zero. Without a value the block
// is assembled and the operand is reported missing (error 6).
Outcome IfCondition(Statement& s, int32_t) {
    Recognizer& eng = s.engine;
    Assembler& run = s.run;
    const StackEntry& e = eng.stack[eng.token_index];
    if (!IsValue(e)) {
        run.conditions_.Push(true);
        return Outcome::Decline;
    }
    run.conditions_.Push(e.value != 0);
    return Outcome::Accept;
}

// IFDEF name: true when the name is not undefined (reserved words, macro
// names and externals count as defined). Without a name the block is
// assembled and the operand is reported missing.
Outcome IfdefCondition(Statement& s, int32_t) {
    Recognizer& eng = s.engine;
    Assembler& run = s.run;
    if (IsToken(eng.current_token, ReservedId::Newline)) {
        run.conditions_.Push(true);
        return Outcome::Decline;
    }
    run.conditions_.Push(!(eng.Entry(eng.token_index).flags & SymUndefined));
    return Outcome::Accept;
}

// IFNDEF name: true when the name is undefined.
Outcome IfndefCondition(Statement& s, int32_t) {
    Recognizer& eng = s.engine;
    Assembler& run = s.run;
    if (IsToken(eng.current_token, ReservedId::Newline)) {
        run.conditions_.Push(true);
        return Outcome::Decline;
    }
    run.conditions_.Push((eng.Entry(eng.token_index).flags & SymUndefined) != 0);
    return Outcome::Accept;
}

}  // namespace conditionals

}  // namespace tvx
