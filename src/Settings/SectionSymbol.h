#pragma once

#include "Settings/Symbols.h"

#include <QString>

#include <optional>

// The symbol a section names by its symbol name; none for a name the symbol set lacks.
inline std::optional<Symbol> sectionSymbol(const QString &name)
{
    for (Symbol symbol : Symbols::all()) {
        if (Symbols::name(symbol) == name)
            return symbol;
    }
    return std::nullopt;
}
