// NewInstanceNode: instance creation (plain, qualified, anonymous): constructor choice, outer
// instances and code.
#include "NewInstanceNode.h"

#include "ClassDeclNode.h"
#include "CodeGenState.h"
#include "CompilationUnitNode.h"
#include "CompilerUtil.h"
#include "Diagnostics.h"
#include "ExprSupport.h"
#include "ExpressionCompiler.h"
#include "LookupFailure.h"
#include "MessageCatalog.h"
#include "MethodCallNode.h"
#include "MethodDeclNode.h"
#include "MethodSymbol.h"
#include "NameResolver.h"
#include "Symbol.h"
#include "TreeFactory.h"
#include "TypeList.h"

namespace kavo {

using namespace expr;

namespace {

// The class that encloses c (its outer class).
ClassSymbol* enclosingClassOf(ClassSymbol* c) {
    Symbol* s = c->owner ? c->owner->enclosingClassOrPackage() : nullptr;
    return s && s->kind == SymbolKinds::kClass ? static_cast<ClassSymbol*>(s) : nullptr;
}

// The factory, placed at a position for the trees of one step.
class FactoryAt {
  public:
    explicit FactoryAt(int position)
        : factory_(TreeFactory::shared()), old_(factory_->setPos(position)) {}
    ~FactoryAt() { factory_->setPos(old_); }
    TreeFactory* operator->() { return factory_; }

  private:
    TreeFactory* factory_;
    int old_;
};

}  // namespace

bool NewInstanceNode::addOuterArgument(int position, CheckContext* env, ClassSymbol* c,
                                       TreeNode*& outerTree, Type* outerType,
                                       std::vector<Type*>& argTypes) {
    if (!c->isInnerInstanceClass()) {
        if (outerType) {
            Diagnostics::error(position, MessageCatalog::m479, c);
            return false;
        }
        return true;
    }
    if (!outerType) {
        // The nearest enclosing instance of a subclass of c's enclosing class.
        ClassSymbol* enclosing = enclosingClassOf(c);
        ClassSymbol* found = nullptr;
        for (ClassSymbol* s = envClass(env); s && enclosing; s = enclosingClassOf(s)) {
            if (s->inheritsFrom(enclosing) && !NameResolver::isStaticContext(env, s)) {
                found = s;
                break;
            }
            if (s->flags & SymbolFlags::kStatic) break;
        }
        if (!found) {
            Diagnostics::error(position, MessageCatalog::m478, enclosing, c);
            return false;
        }
        FactoryAt f(position);
        outerTree = f->makeThisOrSuper(TreeTags::kThis, f->makeClassRef(found));
        outerType = outerTree->attr(env, KindBits::kAnyValue, anythingType());
        if (isErroneous(outerType)) return false;
    }
    argTypes.insert(argTypes.begin(), outerType);
    return true;
}

void NewInstanceNode::attrConstructor(CheckContext* env, Type* outerType,
                                      std::vector<Type*> argTypes, ClassSymbol* c) {
    if (c->flags & (SymbolFlags::kAbstract | SymbolFlags::kInterface)) {
        Diagnostics::error(position, MessageCatalog::m353, c);
        return;
    }
    if (!addOuterArgument(position, env, c, outer, outerType, argTypes)) {
        type = anyType();
        return;
    }
    constructor = NameResolver::resolveConstructor(clazz->position, c, env, argTypes);
    NameResolver::checkHandled(position, constructor->type, env->thrown);
}

void NewInstanceNode::attrAnonymous(CheckContext* env, Type* outerType, std::vector<Type*> argTypes,
                                    ClassSymbol* c) {
    ClassDeclNode* decl = classBody;
    const bool isInterface = (c->flags & SymbolFlags::kInterface) != 0;
    if (isInterface) {
        decl->implementing = {clazz};
        if (!argTypes.empty()) {
            Diagnostics::error(position, MessageCatalog::m477);
            argTypes.clear();
        }
    } else {
        decl->extending = clazz;
    }
    if (env->unit) decl->name = env->unit->nextClassNumber();

    // The anonymous class's constructor hands its arguments to the superclass constructor
    // chosen for them: the superclass constructor is chosen first, so that a null argument gets
    // that constructor's parameter type and the forwarding constructor throws what it throws.
    // After an error (in an argument or in the choice) the class is left unchecked: a
    // constructor for erroneous arguments would only repeat the error.
    std::vector<Type*> params = argTypes;
    if (outerType) params.insert(params.begin(), outerType);
    TypeList* thrown = nullptr;
    bool ok = !Type::anyHasErrorPart(params);
    if (ok && !isInterface) {
        std::vector<Type*> superArgs = argTypes;
        TreeNode* implicitOuter = outer;
        ok = addOuterArgument(position, env, c, implicitOuter, outerType, superArgs);
        if (ok) {
            const bool saved = env->siteExempt;
            env->siteExempt = true;
            env->anonymousSuper = true;
            Symbol* chosen = NameResolver::findMethod(env, c, MethodSymbol::initName, superArgs);
            env->siteExempt = saved;
            env->anonymousSuper = false;
            chosen = NameResolver::access(chosen, clazz->position, c, &superArgs,
                                          MethodSymbol::initName);
            ok = chosen->kind == SymbolKinds::kMethod;
            if (ok) {
                const std::vector<Type*>& formal = *chosen->type->argTypes();
                const size_t offset = formal.size() - params.size();
                for (size_t i = 0; i < params.size(); ++i)
                    if (params[i]->tag == TypeTags::kNull) params[i] = formal[i + offset];
                thrown = chosen->type->thrownTypes();
                // A superclass constructor declared with an erroneous type (already reported)
                // gives nothing to forward.
                ok = !Type::anyHasErrorPart(params);
                for (TypeList* l = thrown; ok && l; l = l->tail) ok = !Type::hasErrorPart(l->head);
            }
        }
    }
    if (!ok) return;

    {
        FactoryAt f(position);
        auto* ctor = static_cast<MethodDeclNode*>(
            f->makeForwardingConstructor(0, outerType != nullptr, params));
        ctor->thrown = f->makeTypeTreesOfList(thrown);
        decl->body->stats.push_back(ctor);
    }
    decl->attr(env, KindBits::kAnyValue, anythingType());
    if (decl->sym == nullptr || decl->sym->kind != SymbolKinds::kClass) return;
    auto* anonymous = static_cast<ClassSymbol*>(decl->sym);
    // Made in an instance context, the anonymous class is itself an inner class: its
    // constructor's type starts with the enclosing class, whose instance flattening passes.
    if (anonymous->isInnerInstanceClass()) params.insert(params.begin(), envClass(env)->type);
    constructor = NameResolver::resolveConstructor(position, anonymous, env, params);
    NameResolver::checkHandled(position, constructor->type, env->thrown);
}

Type* NewInstanceNode::attr(CheckContext* env, int kinds, Type* expected) {
    if (!NameResolver::checkKinds(position, KindBits::kAnyValue, kinds)) {
        type = anyType();
        return type;
    }
    // A debugger expression becomes one method of one class: an anonymous class, with methods
    // and locals of its own, cannot be part of it.
    if (classBody && ExpressionCompiler::attributing) {
        Diagnostics::error(position, MessageCatalog::m801);
        type = anyType();
        return type;
    }
    Type* outerType = nullptr;
    if (outer) {
        outerType = outer->attr(env, KindBits::kAnyValue, anythingType());
        // The outer instance must be an object of a class: null and primitive values have no
        // member classes to create.
        if (!isErroneous(outerType) && outerType->tag != TypeTags::kClass &&
            outerType->tag != TypeTags::kArray) {
            Diagnostics::error(position, MessageCatalog::m359, outerType);
            outerType = anyType();
        }
        if (isErroneous(outerType)) {
            outerType = nullptr;
        } else {
            FactoryAt f(position);
            clazz = f->makeSelect(f->makeTypeTree(outerType), clazz->denotedName());
        }
    }
    Type* classType = clazz->attr(env, KindBits::kClass, anythingType());
    std::vector<Type*> argTypes;
    argTypes.reserve(args.size());
    for (TreeNode* arg : args)
        argTypes.push_back(arg->attr(env, KindBits::kAnyValue, anythingType()));
    if (outer && classBody) args.insert(args.begin(), outer);

    type = classType;
    if (classType->tag == TypeTags::kClass) {
        ClassSymbol* c = classType->typeSymbol;
        if (classBody) {
            attrAnonymous(env, outerType, argTypes, c);
        } else {
            attrConstructor(env, outerType, argTypes, c);
        }
        if ((outer || classBody) && env->unit) env->unit->needsFlattening = 1;
    } else if (!isErroneous(classType)) {
        Diagnostics::error(position, MessageCatalog::m361, u"class", classType);
        type = anyType();
    }
    if (!isErroneous(type)) type = NameResolver::checkType(position, classType, expected);
    return type;
}

GenOperand* NewInstanceNode::gen(CodeGenState* state) {
    CodeGenState::emitOp2(187, CodeGenState::poolIndex(clazz->type));  // new
    CodeGenState::emitOp(89);                                          // dup
    GenOperand* ctor = GenOperand::stackOperand()->select(this, constructor);
    MethodCallNode::genArguments(constructor->type, args, state, checkedOuter);
    ctor->invoke();
    return GenOperand::stackOperand();
}

}  // namespace kavo
