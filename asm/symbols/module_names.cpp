#include "asm/symbols/module_names.h"

namespace tvx {

// Claims a record's cut name; the first holder stays.
ModuleNames::Claim ModuleNames::Take(const SymbolRecord& record) {
    auto [at, inserted] = holders_.try_emplace(record.name.substr(0, kModuleNameLength), &record);
    if (inserted) return {ClaimKind::First, &record};
    return {at->second == &record ? ClaimKind::Again : ClaimKind::Clash, at->second};
}

}  // namespace tvx
