// The line reader: the next line of the source comes from the innermost macro
// expansion, else from the current file or the store; the end of a file.
#include "asm/context.h"

namespace tvx {

// Reads the next line, from a macro expansion or the source: 0, or -1 at the end of the current file.
int Assembler::ReadLine() {
    if (lines_left_-- == 0) FatalError(kErrOutOfMemory);
    source_.KeepLine();
    if (NextExpansionLine()) {
        source_.StartExpansionLine();
        return 0;
    }
    if (source_.ReadFileLine() < 0) return -1;
    if (source_.line_cut) ReportWarning(kWarnLineCut);
    return 0;
}

// The current file has ended: true when it was the main file, otherwise the
// including file becomes current again.
bool Assembler::EndOfFile() {
    conditions_.SetAssembling(true);
    conditions_.SetAssemblingNext(true);
    conditions_.Clear();
    CloseOpenDefinition();
    return !source_.PopInclude(conditions_.Levels());
}

}  // namespace tvx
