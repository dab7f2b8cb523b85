// C spellings of types.
#include "CType.h"

namespace xtal {

// Spells a type by walking from its outermost layer inward, gathering stars and bounds in tail
// until a named type, a qualifier or a function supplies the front. A chain of 64 pointer and
// array layers gives "?".
std::string typeName(const CType* t) {
    if (!t) return "void";
    std::string tail;
    for (int guard = 0; guard < 64; ++guard) {
        switch (t->kind) {
            case CType::Pointer:
                // Stars go before what is gathered, bounds after it: an array of five pointers to
                // int collects " [5]", then " * [5]", and gives "int * [5]".
                tail = " *" + tail;
                if (!t->target) return "void" + tail;
                t = t->target;
                continue;
            case CType::Array:
                tail += " [" + (t->count ? std::to_string(t->count) : std::string()) + "]";
                if (!t->target) return "void" + tail;
                t = t->target;
                continue;
            case CType::Const: case CType::Volatile: {
                std::string q = t->kind == CType::Const ? "const " : "volatile ";
                return q + typeName(t->target) + tail;
            }
            case CType::Struct: return "struct " + t->name + tail;
            case CType::Union: return "union " + t->name + tail;
            case CType::Enum: return "enum " + t->name + tail;
            case CType::Function: return typeName(t->target) + " ()" + tail;
            case CType::Void: return "void" + tail;
            default: return t->name + tail;
        }
    }
    return "?";
}

}  // namespace xtal
