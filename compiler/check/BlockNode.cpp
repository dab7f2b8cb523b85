// BlockNode: construction, member queries, attribution and generation of blocks.
#include "BlockNode.h"

#include "CheckContext.h"
#include "ClassDeclNode.h"
#include "ClassSymbol.h"
#include "CodeGenState.h"
#include "CompilerUtil.h"
#include "GenOperand.h"
#include "MethodDeclNode.h"
#include "MethodSymbol.h"
#include "MethodType.h"
#include "NameResolver.h"
#include "Scope.h"
#include "Type.h"
#include "TypeEnvironment.h"
#include "TypeList.h"

namespace kavo {

// Builds, checks and generates blocks, both inside methods and as class initializers. attr derives
// a context with a nested scope; if the outer scope belongs to a class, a method symbol made for
// the block owns the new scope, and the constructors' thrown lists set what an instance block may
// throw. The statements are checked in order in that context, and then the scope is unlinked. gen
// comes afterwards, emits each statement without keeping a value, and ends the block's locals.
BlockNode* BlockNode::initWithEnd(int position, std::vector<TreeNode*> stats) {
    // The end is the position of the last statement, or the block's own position when it is empty.
    int end = stats.empty() ? position : stats.back()->position;
    return new BlockNode(position, end, std::move(stats));
}

bool BlockNode::hasConstructor() const {
    for (TreeNode* t : stats) {
        if (t->tag == TreeTags::kMethodDecl &&
            static_cast<MethodDeclNode*>(t)->name == CompilerUtil::initName)
            return true;
    }
    return false;
}

void BlockNode::prepend(TreeNode* statement) {
    stats.insert(stats.begin(), statement);
}

Type* BlockNode::attr(CheckContext* outerEnv, int kindMask, Type* expected) {
    if (!NameResolver::checkKinds(position, 20, kindMask)) {
        type = TypeEnvironment::anyType;
        return type;
    }
    flags = NameResolver::checkFlags(position, flags, SymbolFlags::kStatic, false);
    env = CheckContext::makeDerived(outerEnv, this);
    Scope* outerScope = outerEnv->scope;
    if (outerScope && outerScope->owner && outerScope->owner->kind == SymbolKinds::kClass) {
        // An initializer block: its locals live below the class's signature scope, owned by a
        // method symbol that stands for the block.
        auto* c = static_cast<ClassSymbol*>(outerScope->owner);
        Type* voidType = TypeEnvironment::typeByTag[TypeTags::kVoid];
        auto* body = new MethodSymbol(flags | 0x11 | SymbolFlags::kInitMethod, c->name,
                                      MethodType::of({}, voidType, nullptr), c);
        body->position = position;
        env->scope = outerEnv->classDecl->completing->nest();
        env->scope->owner = body;
        env->isStatic = (flags & SymbolFlags::kStatic) != 0;
        // What an instance block may throw: the constructors' thrown lists, combined. A static
        // block runs in the class initialiser, where no constructor declares anything.
        bool first = true;
        // Null can also be the list of a constructor that throws nothing, so a separate flag marks
        // the first one.
        TypeList* thrown = nullptr;
        for (Symbol* e = c->members->lookup(CompilerUtil::initName); e->scope && !env->isStatic;
             e = e->nextSameName()) {
            Symbol* ctor = e->origin;
            if (ctor->owner != c || !ctor->type) continue;
            thrown = first ? ctor->type->thrownTypes()
                           : TypeList::combine(thrown, ctor->type->thrownTypes());
            first = false;
        }
        env->thrown = thrown;
    } else {
        env->scope = outerScope->nest();
    }
    type = expected;
    for (TreeNode* s : stats) {
        Type* t = s->attr(env, 20, expected);
        if (t) type = NameResolver::commonType(s->position, type, t);
    }
    // Unlinking has to wait until the last statement is checked, since the statements look up
    // their locals through this scope.
    env->scope->unlink();
    return type;
}

GenOperand* BlockNode::gen(CodeGenState*) {
    // Taken before any statement declares a local, so that endScopes knows where the block's own
    // variables begin.
    const int32_t firstVar = CodeGenState::nextLocal();
    for (TreeNode* s : stats) {
        s->genDrop(nullptr);
        // Operands are given back after each statement, so none may be held from one statement to
        // the next.
        GenOperand::releaseAll();
    }
    CodeGenState::endScopes(firstVar);
    return GenOperand::noneOperand();
}

}  // namespace kavo
