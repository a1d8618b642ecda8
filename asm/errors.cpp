// Error reporting: the error report's recording and printing, and the errors
// of the syntax-error descriptors.
#include <string>

#include "asm/context.h"
#include "asm/error_report.h"
#include "asm/outputs/line_errors.h"
#include "asm/outputs/object_emit.h"

namespace tvx {

void ErrorReport::Record(unsigned number, std::string_view argument, size_t column) {
    lines_.Record(number, argument, column);
}

void ErrorReport::PrintWarning(unsigned number, std::string_view argument) {
    console_.Err(lines_.WarningLine(number, argument));
}

void ErrorReport::Fatal(unsigned number) const { lines_.Fatal(number, lexer_.TokenColumn()); }

// Reports a descriptor's error and emits its filler bytes (or discards the statement's bytes).
void ReportDescriptorError(Assembler& run, Descriptor d) {
    const ErrorDescriptor& desc = DescriptorOf(d);
    run.report_.Error(desc.number, desc.expectation);
    if (desc.filler < 0) {
        run.engine_.code.clear();
        return;
    }
    for (int i = 0; i < desc.filler; ++i) EmitByte(run, 0, 0, nullptr);
}

}  // namespace tvx
