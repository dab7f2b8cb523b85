// ImportNode: entering the imported classes into the unit's import scopes.
#include "ImportNode.h"

#include "CheckContext.h"
#include "ClassSymbol.h"
#include "CompilationUnitNode.h"
#include "CompilerUtil.h"
#include "Diagnostics.h"
#include "GenOperand.h"
#include "MessageCatalog.h"
#include "Name.h"
#include "Scope.h"
#include "SelectNode.h"
#include "Type.h"
#include "TypeEnvironment.h"

namespace kavo {

// Enters what one import declaration names into the unit's import scopes; attribution and code
// generation then have nothing left to do for the node. complete drops an erroneous tree, hands a
// selection of "*" to the package or member-class import, and treats the rest as a single class
// for namedScope.
void ImportNode::complete(CheckContext* env) {
    CompilerUtil::check(qualid->tag == TreeTags::kError || qualid->tag == TreeTags::kIdent ||
                        qualid->tag == TreeTags::kSelect);
    if (qualid->tag == TreeTags::kError) return;
    CompilationUnitNode* unit = env->unit;
    auto* select = qualid->tag == TreeTags::kSelect ? static_cast<SelectNode*>(qualid) : nullptr;
    if (select && select->name->str() == "*") {
        // Both kinds are allowed because the part before "*" may be a package or a class; a type
        // of another tag enters nothing.
        Type* t = select->selected->attr(env, SymbolKinds::kPackage | SymbolKinds::kClass,
                                              TypeEnvironment::anythingType);
        if (t->tag == TypeTags::kPackage) {
            CompilationUnitNode::importPackage(position, unit, t->typeSymbol);
        } else if (t->tag == TypeTags::kClass && t->typeSymbol) {
            CompilationUnitNode::importMemberClasses(unit, t->typeSymbol);
        }
        return;
    }
    if (select) {
        // Another class of the same simple name imported before: a double import.
        Name* qualified = select->denotedName();
        Scope* named = unit->namedScope;
        // The chain ends at an entry whose scope is null, and entries of other scopes are passed
        // over. Names are compared by pointer, so importing the same class twice is no error.
        for (Symbol* e = named->lookup(select->name); e->scope; e = e->nextSameName()) {
            if (e->scope == named && e->origin->fullName() != qualified) {
                Diagnostics::error(position, MessageCatalog::m467, select->name);
                return;
            }
        }
    }
    Type* t = qualid->attr(env, SymbolKinds::kClass, TypeEnvironment::anythingType);
    // Anything that did not resolve to a real class symbol is left out of the scope.
    if (t->tag == TypeTags::kClass && t->typeSymbol && t->typeSymbol->kind == SymbolKinds::kClass)
        CompilationUnitNode::importClass(unit->namedScope, t->typeSymbol);
}

Type* ImportNode::attr(CheckContext*, int, Type* expected) {
    return expected;
}

GenOperand* ImportNode::gen(CodeGenState*) {
    return GenOperand::noneOperand();
}

}  // namespace kavo
