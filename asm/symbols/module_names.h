// The names a module gives the linker: PUBLIC and EXTRN names keep only their
// first 6 characters in the REL module, so two different names that agree in
// those characters would become one name there.
#pragma once

#include <cstddef>
#include <string>
#include <unordered_map>

#include "asm/symbols/symbol_table.h"

namespace tvx {

// Characters of a public or external name that the REL module keeps.
inline constexpr size_t kModuleNameLength = 6;

class ModuleNames {
public:
    enum class ClaimKind { First, Again, Clash };
    struct Claim {
        ClaimKind kind;
        const SymbolRecord* holder;  // the record that holds the cut name (this one unless Clash)
    };
    // Claims the cut name of a record that is declared PUBLIC or EXTRN: the first
    // record to claim a cut name keeps it; a different record claiming it clashes.
    Claim Take(const SymbolRecord& record);
    // The cut names held now.
    size_t size() const { return holders_.size(); }
    void Clear() { holders_.clear(); }

private:
    std::unordered_map<std::string, const SymbolRecord*> holders_;
};

}  // namespace tvx
