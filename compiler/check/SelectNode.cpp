// SelectNode: the qualified name a selection denotes, its resolution and code, class literals.
#include "SelectNode.h"

#include <string>

#include "ClassFileManager.h"
#include "ClassFormatFault.h"
#include "ClassQualifierOperand.h"
#include "CodeGenState.h"
#include "CompilerUtil.h"
#include "ConstOperand.h"
#include "Diagnostics.h"
#include "EvalLocalOperand.h"
#include "EvalValueOperand.h"
#include "ExprSupport.h"
#include "IdentifierNode.h"
#include "LiteralNode.h"
#include "LookupFailure.h"
#include "MessageCatalog.h"
#include "MethodCallNode.h"
#include "Name.h"
#include "NameResolver.h"
#include "PrimitiveType.h"
#include "Symbol.h"
#include "ThisSuperNode.h"
#include "VariableSymbol.h"

namespace kavo {

using namespace expr;

namespace {

// Turns a selection such as a.b.c into a symbol, a type and then code. Attribution resolves the
// qualifier first, with the kinds that may stand left of the dot, looks the name up in the class
// or package found there, and stores sym and type on the node. Generation reads both, so it must
// come after attribution. Class literals take their own path: attribution only gives them a type,
// and generation builds a small, already resolved tree that computes the class and generates that
// tree instead.
Name* intern(const char* text) {
    return Name::internByteArray(std::string_view(text));
}

// The symbol a qualifier tree stands for; none for other trees.
Symbol* treeSymbol(TreeNode* t) {
    if (t->tag == TreeTags::kIdent) return static_cast<IdentifierNode*>(t)->sym;
    if (t->tag == TreeTags::kSelect) return static_cast<SelectNode*>(t)->sym;
    return nullptr;
}

// The selection java.lang.
TreeNode* javaLang(int position) {
    // Both nodes stay without symbol and type. That suffices, because the class selection put on
    // top of them generates a class qualifier without visiting its own qualifier.
    return new SelectNode(position, new IdentifierNode(position, intern("java")), intern("lang"));
}

// A selection whose symbol and type are set already.
SelectNode* resolvedSelect(int position, TreeNode* qualifier, Name* n, Symbol* s) {
    auto* t = new SelectNode(position, qualifier, n);
    t->sym = s;
    t->type = s->type;
    return t;
}

}  // namespace

Name* SelectNode::denotedName() const {
    // Works from the left: for a.b.c the qualifier first yields a.b, then .c is joined to it. One
    // nameless part at any depth makes the whole result null.
    Name* qualifier = selected->denotedName();
    if (qualifier == nullptr) return nullptr;
    return qualifier->join(Name::internByteArray(std::string_view("."))->join(name));
}

Type* SelectNode::attr(CheckContext* env, int kinds, Type* expected) {
    // A node already marked erroneous gets the error symbol and type at once; its qualifier is not
    // attributed.
    if (tag == TreeTags::kError) {
        sym = CompilerEnvironment::errorSymbol;
        type = anyType();
        return type;
    }
    if (name == CompilerUtil::className) {
        Type* t = selected->attr(env, KindBits::kClass, anythingType());
        if (isErroneous(t)) {
            sym = CompilerEnvironment::errorSymbol;
        } else {
            // The symbol is made up on the spot and not looked up. Generation tests the name
            // before it touches sym, so no field access is ever generated for it.
            sym = new VariableSymbol(SymbolFlags::kPublic | SymbolFlags::kStatic, name,
                                     context().classType, t->typeSymbol);
        }
        type = NameResolver::checkType(position, sym->type, expected);
        return type;
    }

    // A class may be nested in a class or lie in a package, whereas a package can only lie in a
    // package. For java.lang.System.out wanted as a value, System is asked for as class, variable
    // or value; the class bit then lets java.lang be a package.
    int qualifierKinds = (kinds & KindBits::kClass)     ? KindBits::kClass | KindBits::kPackage
                         : (kinds & KindBits::kPackage) ? KindBits::kPackage
                                                        : 0;
    if (kinds & ~(KindBits::kClass | KindBits::kPackage))
        qualifierKinds |= KindBits::kClass | KindBits::kVariable | KindBits::kValue;
    Type* site = selected->attr(env, qualifierKinds, anythingType());
    // For a call the expected type carries the argument types, which the lookup receives along
    // with the name. The pointer may be null.
    const NameResolver::ArgTypes* argTypes = expected->argTypes();

    switch (site->tag) {
        case TypeTags::kClass:
        case TypeTags::kArray: {
            // A string constant's members are those of java.lang.String.
            ClassSymbol* c = site->isPrimitive() && context().stringClass ? context().stringClass
                                                                          : site->typeSymbol;
            NameResolver::checkInheritanceCycle(position, c);
            Symbol* qualifierSym = treeSymbol(selected);
            const bool viaSuper = selected->tag == TreeTags::kSuper;
            const bool exempt =
                viaSuper || (qualifierSym && qualifierSym->kind == SymbolKinds::kClass);
            // The flag covers the lookup, the access check and the static checks below, and is
            // cleared after them so that later lookups in env do not see it.
            if (exempt) env->siteExempt = true;
            Symbol* s = NameResolver::findInType(name, c, argTypes, kinds, env);
            // The qualifier may name both a class and a package. When the class has no such member
            // and a class is acceptable, the package of the same name is tried; only a success
            // replaces s, so otherwise the first failure is the one passed on.
            if (LookupFailure::isFailure(s) && (kinds & KindBits::kClass) &&
                selected->denotedName() != nullptr) {
                Symbol* p = NameResolver::findPackage(selected->denotedName());
                if (!LookupFailure::isFailure(p)) {
                    Symbol* inPackage = NameResolver::selectFromPackage(
                        position, static_cast<ClassSymbol*>(p), name, kinds, env);
                    if (!LookupFailure::isFailure(inPackage)) s = inPackage;
                }
            }
            s = NameResolver::access(s, position, c, argTypes, name);
            if (exempt) {
                // An instance member reached through super or a class name needs a further check;
                // static members skip it.
                if ((s->kind == SymbolKinds::kVariable || s->kind == SymbolKinds::kMethod) &&
                    !(s->flags & SymbolFlags::kStatic)) {
                    if (viaSuper) {
                        // A call through super runs exactly the method found, so an abstract one
                        // has no body to run.
                        s = NameResolver::checkNonAbstract(position, s);
                    } else if (s->kind == SymbolKinds::kMethod ||
                               NameResolver::isStaticContext(env, envClass(env))) {
                        s = NameResolver::checkStatic(position, s);
                    } else {
                        // Only a field named through its class outside a static context gets here.
                        // It has its own message, and the error symbol takes its place.
                        Diagnostics::error(position, MessageCatalog::m312, s);
                        s = CompilerEnvironment::errorSymbol;
                    }
                }
                env->siteExempt = false;
            }
            sym = s;
            if (sym->kind == SymbolKinds::kVariable) {
                // A blank final is assigned through its simple name or this.name only: the
                // field of another object (o.f) or of an outer instance is never assignable.
                const bool assignable = selected->tag == TreeTags::kThis &&
                                        static_cast<ThisSuperNode*>(selected)->qualifier == nullptr;
                IdentifierNode::checkVariableUse(position, env, sym, kinds, assignable);
            }
            break;
        }
        // The null type has no class to search, so any name after it is an error.
        case TypeTags::kNull:
            Diagnostics::error(position, MessageCatalog::m363);
            sym = CompilerEnvironment::errorSymbol;
            break;
        case TypeTags::kPackage: {
            Symbol* s =
                NameResolver::selectFromPackage(position, site->typeSymbol, name, kinds, env);
            NameResolver::reportClassFileCycles(position);
            // The failure is passed on with the whole dotted name, since the last part alone would
            // not tell which package was searched.
            if (LookupFailure::isFailure(s))
                s = NameResolver::accessInUnit(s, position, denotedName());
            sym = s;
            break;
        }
        default:
            NameResolver::checkObjectType(position, site);
            sym = CompilerEnvironment::errorSymbol;
            break;
    }
    if (sym->flags & SymbolFlags::kDeprecatedClassFile) NameResolver::warnDeprecated(position, sym);
    Type* symType = sym->type;
    // A constant reached through a value (r.next.K, a[0].K) is no constant expression: the
    // qualifier is evaluated, so it may still throw.
    if (sym->kind == SymbolKinds::kVariable && symType && symType->isPrimitive() &&
        (site->tag == TypeTags::kClass || site->tag == TypeTags::kArray)) {
        // C.K keeps its constant. this.K loses it as well, because a this node has no symbol here;
        // a constant int then becomes plain int and a constant string becomes String.
        Symbol* qualifierSym = treeSymbol(selected);
        if (!qualifierSym || (qualifierSym->kind != SymbolKinds::kClass &&
                              qualifierSym->kind != SymbolKinds::kPackage))
            symType = symType->tag == TypeTags::kClass ? context().stringType
                                                       : TypeEnvironment::typeByTag[symType->tag];
    }
    type = NameResolver::checkType(position, symType, expected);
    return type;
}

GenOperand* SelectNode::gen(CodeGenState* state) {
    if (name == CompilerUtil::className) {
        // If no literal tree could be built, null is pushed in its place, so the code that follows
        // still finds one value on the stack.
        TreeNode* literal = classLiteral(position, selected->type);
        if (literal->type && literal->type->tag == TypeTags::kClass) return literal->gen(state);
        CodeGenState::emitOp(1);  // aconst_null
        return GenOperand::stackOperand();
    }
    // isPrimitive tells that the type carries a constant value: the constant itself becomes the
    // operand and neither field nor qualifier is generated.
    if (type->isPrimitive()) return GenOperand::makeConstOperand(type);
    if (sym->kind == SymbolKinds::kClass) {
        CompilerUtil::check(sym->type->tag != TypeTags::kPackage);
        return GenOperand::classQualifier();
    }
    // The symbol is compared by identity, so an ordinary field that happens to be called length is
    // not taken for an array's length.
    if (sym == context().lengthSymbol) {
        GenOperand* array = selected->gen(state);
        // A debugged program's array is a handle on the debugged side: its length is read
        // through the handle, as a field of that name.
        if (dynamic_cast<EvalLocalOperand*>(array) || dynamic_cast<EvalValueOperand*>(array))
            return array->select(this, sym);
        array->load(selected->type);
        CodeGenState::emitOp(190);  // arraylength
        return GenOperand::stackOperand();
    }
    // Operands build on each other: for a.b.c the operand of a.b comes first and is then asked for
    // its member c.
    return selected->gen(state)->select(this, sym);
}

TreeNode* SelectNode::classLiteral(int position, Type* type) {
    CompilerContext& cx = context();
    // The bound on the tag keeps the table index in range. A tag whose table entry is null goes on
    // to the forName path below.
    Name* wrapperName = type->tag != TypeTags::kClass && type->tag < TypeTags::kCount
                            ? TypeEnvironment::boxClassName[type->tag]
                            : nullptr;
    if (wrapperName) {
        // int.class is java.lang.Integer.TYPE.
        try {
            ClassSymbol* wrapper = cx.classFileManager->getClass(wrapperName);
            SelectNode* wrapperTree = resolvedSelect(
                position, javaLang(position), CompilerUtil::afterLastDot(wrapperName), wrapper);
            // A result that is no variable leaves the try block and ends at the erroneous tree,
            // like an unreadable class file.
            Symbol* field = NameResolver::resolveField(wrapper, intern("TYPE"));
            if (field->kind == SymbolKinds::kVariable)
                return resolvedSelect(position, wrapperTree, intern("TYPE"), field);
        } catch (const ClassFormatFault& fault) {
            Diagnostics::error(position, MessageCatalog::m302, u"class", wrapperName,
                               std::string(fault.what()));
        }
        return TreeNode::errorTree();
    }
    if (cx.classClass == nullptr || cx.stringType == nullptr) return TreeNode::errorTree();
    // Any other type: Class.forName of the class-file name with dots for slashes.
    std::u16string text = ClassFileManager::xClassName(type)->toString();
    // The class-file name java/lang/String becomes java.lang.String, the form that Class.forName
    // takes.
    for (char16_t& ch : text)
        if (ch == u'/') ch = u'.';
    auto* literal = new LiteralNode(position, TreeTags::kStringLiteral,
                                    StringConstantType::of(TypeTags::kClass, text));
    // This tree is never attributed, so each type is set by hand; the literal's type is its own
    // constant.
    literal->type = literal->value;
    Symbol* forName =
        NameResolver::resolveInternalMethod(cx.classClass, intern("forName"), cx.stringType);
    if (forName->kind != SymbolKinds::kMethod) return TreeNode::errorTree();
    SelectNode* classTree =
        resolvedSelect(position, javaLang(position), intern("Class"), cx.classClass);
    SelectNode* method = resolvedSelect(position, classTree, intern("forName"), forName);
    // The result type given here is what lets the generator tell a usable literal from the
    // erroneous tree.
    return new MethodCallNode(position, method, {literal}, cx.classType);
}

}  // namespace kavo
