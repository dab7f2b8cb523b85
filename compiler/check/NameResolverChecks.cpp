// NameResolver: the type, kind and modifier checks of attribution with their messages, the
// inheritance-cycle check that links member scopes, deprecation, constants of final variables,
// the kind words of messages and the debugging dumps.
#include <algorithm>
#include <string>

#include "BinaryOpNode.h"
#include "ClassFileManager.h"
#include "CompilerContext.h"
#include "CompilerUtil.h"
#include "Console.h"
#include "Diagnostics.h"
#include "IfNode.h"
#include "MessageCatalog.h"
#include "NameResolver.h"
#include "NameResolverSupport.h"
#include "SelectNode.h"
#include "Type.h"
#include "TypeList.h"
#include "TypeTestNode.h"
#include "UnaryOpNode.h"
#include "VarDeclNode.h"
#include "VariableSymbol.h"

namespace kavo {

using namespace resolve;
using namespace TypeTags;

namespace {

// Stands in after a reported error. checkType accepts it as the required type, isCastable on
// either side and checkObjectType as well, so one mistake does not set off a row of messages.
Type* anyType() {
    return TypeEnvironment::anyType;
}

std::u16string joinTypes(TypeList* list) {
    std::vector<std::u16string> texts;
    for (Type* t : TypeList::toArray(list)) texts.push_back(t->toString());
    return CompilerUtil::join(texts);
}

// A core class of the environment by full name (loaded on first use when the environment did
// not load it).
ClassSymbol* coreClass(const char* fullName) {
    Name* name = Name::internByteArray(std::string_view(fullName));
    auto& classes = CompilerContext::instance().classes;
    auto it = classes.find(name);
    // The kind is tested because the table can also hold entries that are not classes. A class
    // file that cannot be read gives null, which callers must expect.
    if (it != classes.end() && it->second->kind == SymbolKinds::kClass) return it->second;
    try {
        return CompilerContext::instance().classFileManager->getClass(name);
    } catch (const IOFault&) {
        return nullptr;
    }
}

// The class type java.lang.String, for a string constant type.
Type* stringType(Type* constant) {
    ClassSymbol* string = coreClass("java.lang.String");
    // If String cannot be loaded, the type of the constant's own symbol serves instead.
    return string && string->type ? string->type : constant->typeSymbol->type;
}

// Any null answers false, so when RuntimeException could not be loaded its subclasses are treated
// as checked exceptions.
bool isSubclassOf(Type* t, ClassSymbol* c) {
    return c && t && t->typeSymbol && t->typeSymbol->inheritsFrom(c);
}

// One modifier is named even if several bits are set, and bits past 10 give an empty text.
std::u16string modifierWord(int flags) {
    int bit = Symbol::firstFlagBit(flags);
    return bit <= 10 ? std::u16string(Symbol::modName(bit)) : std::u16string();
}

bool isNumericOrChar(int tag) {
    return tag >= kByte && tag <= kDouble;
}

}  // namespace

// Success answers found rather than required, so a constant type keeps its value. On failure the
// branches pick the message that fits the mismatch best.
Type* NameResolver::checkType(int position, Type* found, Type* required) {
    if (required->tag == kAny) return required;
    if (found->assignableTo(required)) return found;
    if (found->tag <= kDouble && required->tag <= kDouble) {
        Diagnostics::error(position, MessageCatalog::m355, found, required);
    } else if (required->tag == kMethod && found->tag != kMethod) {
        Diagnostics::error(position, MessageCatalog::m354, found, u"method");
    } else if (required->tag == kMethod &&
               Type::allSubtypes(*required->argTypes(), *found->argTypes())) {
        if (found->resultType()->subtype(required->resultType()))
            Diagnostics::error(position, MessageCatalog::m357, joinTypes(found->thrownTypes()),
                               joinTypes(required->thrownTypes()));
        else
            Diagnostics::error(position, MessageCatalog::m356, found->resultType(),
                               required->resultType());
    } else {
        Diagnostics::error(position, MessageCatalog::m354, found, required);
    }
    return anyType();
}

// At most two rounds are needed. With t1 Object and t2 String, round 0 finds no subtype, checkType
// accepts String for Object, and the two are swapped; round 1 then sees String as a subtype of
// Object and answers Object.
Type* NameResolver::commonType(int position, Type* t1, Type* t2) {
    for (int round = 0;; ++round) {
        if (t1->tag == kAnything) return t2;
        if (t2->tag == kAnything) return t1;
        if (Type::isNumericTag(t1->tag) && Type::isNumericTag(t2->tag)) {
            // The search starts at the higher tag and climbs to the first type that takes both
            // operands. int with double starts at kDouble and gives double; a non-constant byte
            // and char fit neither of the two and climb on to int.
            for (int tag = std::max(t1->tag, t2->tag); tag <= kDouble; ++tag) {
                Type* p = TypeEnvironment::typeByTag[tag];
                if (p && t1->assignableTo(p) && t2->assignableTo(p)) return p;
            }
        }
        if (t1->subtype(t2)) return t2;
        // A string constant is widened to plain String, because the common type must not carry the
        // value of just one operand.
        if (t1->isPrimitive() && t1->tag == kClass) t1 = stringType(t1);
        if (t2->isPrimitive() && t2->tag == kClass) t2 = stringType(t2);
        // The second round compares the checked type with t1, which it is assignable to.
        if (round > 0) return t2;
        Type* checked = checkType(position, t2, t1);
        t2 = t1;
        t1 = checked;
    }
}

bool NameResolver::isCastable(Type* from, Type* to) {
    if (to->tag == kAny || from->tag == kAny) return true;
    // Numeric types convert among themselves, and boolean only to itself; neither ever casts to a
    // reference.
    if (Type::isNumericTag(from->tag)) return isNumericOrChar(to->tag);
    if (from->tag == kBoolean) return to->tag == kBoolean;
    auto isReference = [](int tag) { return tag == kClass || tag == kArray || tag == kNull; };
    if (!isReference(from->tag) || !isReference(to->tag)) return false;
    if (from->subtype(to) || to->subtype(from)) return true;
    if (from->tag == kArray && to->tag == kArray) {
        Type* fe = from->elementType();
        // Arrays cast as their elements do, but only for reference elements: int[] to long[] is
        // refused although int casts to long.
        return (fe->tag == kClass || fe->tag == kArray) && isCastable(fe, to->elementType());
    }
    if ((from->tag == kClass || from->tag == kNull) && to->tag == kClass && from->typeSymbol &&
        to->typeSymbol) {
        int ff = from->typeSymbol->flags, tf = to->typeSymbol->flags;
        // An unrelated interface is castable if the other side is not final, since some subclass
        // could implement it. Runnable to a final class that does not implement it is refused, and
        // so are two unrelated classes.
        return ((ff & SymbolFlags::kInterface) && !(tf & SymbolFlags::kFinal)) ||
               ((tf & SymbolFlags::kInterface) && !(ff & SymbolFlags::kFinal));
    }
    return false;
}

Type* NameResolver::checkNonVoid(int position, Type* t) {
    if (t->tag != kVoid) return t;
    Diagnostics::error(position, MessageCatalog::m358);
    return anyType();
}

Type* NameResolver::checkObjectType(int position, Type* t) {
    if (t->tag == kClass || t->tag == kArray || t->tag == kNull || t->tag == kAny) return t;
    Diagnostics::error(position, MessageCatalog::m359, t);
    return anyType();
}

Symbol* NameResolver::checkStatic(int position, Symbol* s) {
    // The rule concerns members of classes, so classes themselves and symbols owned by something
    // else, such as locals, pass unchanged.
    if (s->kind == SymbolKinds::kClass || !s->owner || s->owner->kind != SymbolKinds::kClass ||
        (s->owner->flags & SymbolFlags::kStatic) || (s->flags & SymbolFlags::kStatic))
        return s;
    Diagnostics::error(position, MessageCatalog::m308, s);
    return errorSymbol();
}

Symbol* NameResolver::checkNonAbstract(int position, Symbol* s) {
    if (!(s->flags & SymbolFlags::kAbstract)) return s;
    Diagnostics::error(position, MessageCatalog::m352, s);
    return errorSymbol();
}

bool NameResolver::checkKinds(int position, int foundKinds, int requiredKinds) {
    // Every found bit must be allowed, not just one. Found 4 with required 20 leaves 0 and passes;
    // found 20 with required 4 leaves 16 and fails, with the words "variable" and "value".
    if (!(foundKinds & ~requiredKinds)) return true;
    Diagnostics::error(position, MessageCatalog::m361, kindText(requiredKinds),
                       kindText(foundKinds));
    return false;
}

Symbol* NameResolver::checkSymbolKind(int position, Symbol* s, int requiredKinds) {
    // Unlike checkKinds, one shared bit is enough here.
    if (requiredKinds & s->kind) return s;
    Diagnostics::error(position, MessageCatalog::m361, kindText(requiredKinds),
                       absentKindName(s->kind));
    return errorSymbol();
}

Type* NameResolver::firstUnhandled(TypeList* thrown, TypeList* handled) {
    // Leaving early for an empty list avoids loading the two core classes for methods that throw
    // nothing.
    if (thrown == nullptr) return nullptr;
    ClassSymbol* runtimeException = coreClass("java.lang.RuntimeException");
    ClassSymbol* error = coreClass("java.lang.Error");
    for (TypeList* l = thrown; l; l = l->tail) {
        Type* t = l->head;
        // Subclasses of RuntimeException and Error are unchecked and need neither a handler nor a
        // throws clause.
        if (isSubclassOf(t, runtimeException) || isSubclassOf(t, error)) continue;
        if (!TypeList::covers(handled, t)) return t;
    }
    return nullptr;
}

bool NameResolver::checkHandled(int position, Type* methodType, TypeList* handled) {
    // A type that is no method type, such as the erroneous one, has nothing to check and passes
    // without a message.
    if (!methodType || methodType->tag != kMethod) return true;
    Type* unhandled = firstUnhandled(methodType->thrownTypes(), handled);
    if (!unhandled) return true;
    Diagnostics::error(position, MessageCatalog::m360, unhandled);
    return false;
}

bool NameResolver::checkDisjoint(int position, int flags, int set1, int set2) {
    // A conflict needs at least one bit from each set; several bits of the same set do not clash.
    if (!(flags & set1) || !(flags & set2)) return true;
    Diagnostics::error(position, MessageCatalog::m216, modifierWord(flags & set1),
                       modifierWord(flags & set2));
    return false;
}

// Only the low 16 bits are judged; higher internal bits pass through. With flags 0x12 and mask
// 0x10, outside is 0x2, one error is given and 0x10 comes back.
int NameResolver::checkFlags(int position, int flags, int mask, bool forClass) {
    int outside = flags & 0xFFFF & ~mask;
    if (outside) {
        Diagnostics::error(position, MessageCatalog::m217, modifierWord(outside));
    } else if (checkDisjoint(position, flags, 0x600, 0x130) &&
               (forClass || checkDisjoint(position, flags, 0x400, 0x8)) &&
               checkDisjoint(position, flags, 0x1, 0x6) &&
               checkDisjoint(position, flags, 0x10, 0x40) && (flags & SymbolFlags::kPrivate) &&
               (flags & SymbolFlags::kProtected)) {
        Diagnostics::warning(position, MessageCatalog::m219);
        // Dropping kPrivate leaves a single access bit, so isAccessible applies the protected rule
        // instead of falling into its default case.
        flags &= ~SymbolFlags::kPrivate;
    }
    return flags & ~outside;
}

int NameResolver::checkModifiers(int position, int flags, CheckContext* env, int interfaceMask,
                                 int classMask) {
    if (env->isInterfaceBody()) {
        // Called for its message alone; the returned flags are not used.
        checkFlags(position, flags, interfaceMask, false);
        // Interface members are implicitly public and abstract or static final; the internal
        // bits (deprecation from the doc comment) stay with them.
        return interfaceMask | (flags & ~0xFFFF);
    }
    return checkFlags(position, flags, classMask, false);
}

bool NameResolver::checkDuplicate(int position, Symbol* s, Scope* scope) {
    bool duplicate = false;
    // The bucket chain can also hold other names and entries of other scopes, so both are compared
    // on each step. An entry without a scope ends the chain.
    for (Symbol* e = scope->chainOf(s->name); e && e->scope && !duplicate;
         e = e->nextInBucket) {
        Symbol* other = e->origin;
        // Types with an error part are skipped, because a mistake already reported could otherwise
        // look like a second declaration.
        if (e->scope != scope || e->name != s->name || other == s || other->kind != s->kind ||
            Type::hasErrorPart(other->type))
            continue;
        if (s->kind != SymbolKinds::kMethod)
            duplicate = true;
        else if (s->type && other->type && s->type->argTypes() && other->type->argTypes())
            duplicate = *s->type->argTypes() == *other->type->argTypes();
    }
    if (!duplicate) return true;
    Diagnostics::error(position, MessageCatalog::m450, s, s->ownerSuffix());
    return false;
}

void NameResolver::checkSourceFileName(int position, ClassSymbol* c,
                                       const CompilerMessage* message) {
    // The test runs in the first round only, so later rounds do not repeat the warning, and it
    // needs a known source file name.
    if (!CompilerContext::instance().options.firstRound || !c->sourceFileName) return;
    if (c->name->matchesFileName(c->sourceFileName)) return;
    Diagnostics::warning(position, message, c->name, c->name->join(Name::dotJava()));
}

// The next link of the member scope doubles as the visit mark: null means not visited, pointing to
// itself means in progress, anything else means linked. Meeting a scope in progress is a cycle.
// For A extends B extends A, the second visit to A reports it and hangs A under Object; on the way
// back B is linked to A, and A, already repaired, is left alone.
void NameResolver::checkInheritanceCycle(int position, ClassSymbol* c) {
    Scope* m = c ? c->members : nullptr;
    // The empty scope is shared, so marking or linking it would affect other classes.
    if (!m || m == TypeEnvironment::emptyScope) return;
    if (m->next || !c->superclass) {
        if (m->next == m) {
            Diagnostics::error(position, MessageCatalog::m362, c);
            ClassSymbol* object = coreClass("java.lang.Object");
            m->next = nullptr;
            // Object cannot become its own superclass, so it is left with none, as is a class for
            // which Object could not be loaded.
            if (object && object != c && object->members) {
                m->include(object->members);
                c->superclass = object;
            } else {
                c->superclass = nullptr;
            }
            // Interfaces are dropped as well, since the cycle may have run through one of them.
            c->interfaces.clear();
        }
        return;
    }
    m->next = m;
    checkInheritanceCycle(position, c->superclass);
    // An index is used and the size read anew each time, because the recursion can come back to c
    // and clear this very list.
    for (size_t i = 0; i < c->interfaces.size(); ++i)
        checkInheritanceCycle(position, c->interfaces[i]);
    // Enclosing classes count as dependencies too: a class that extends its own member class comes
    // back to itself this way.
    if (c->owner && c->owner->kind != SymbolKinds::kPackage) {
        Symbol* enclosing = c->owner->enclosingClassOrPackage();
        if (enclosing && enclosing->kind == SymbolKinds::kClass)
            checkInheritanceCycle(position, static_cast<ClassSymbol*>(enclosing));
    }
    // A link still pointing to itself means no cycle was repaired at c. The mark must be removed
    // here, or walks along the scope chain would never end.
    if (m->next == m) {
        m->next = nullptr;
        if (c->superclass && c->superclass->members) m->include(c->superclass->members);
    }
}

void NameResolver::warnDeprecated(int position, Symbol* s) {
    // Recorded in the options as well, so that it is known beyond this one warning.
    CompilerContext::instance().options.deprecationSeen = true;
    Diagnostics::warning(position, MessageCatalog::m368, s, s->ownerSuffix());
}

namespace {

// Whether an initializer has the shape of a constant expression (literals, names, operators,
// conditionals and casts). Anything else (a creation, a call, an anonymous class) cannot give a
// constant, and is left to the field's own turn in checking instead of being checked early.
bool mayBeConstant(TreeNode* t) {
    using namespace TreeTags;
    // A missing part counts as constant, so it does not rule out the rest of the expression.
    if (!t) return true;
    const int tag = t->tag;
    if (tag >= kIntLiteral && tag <= kStringLiteral) return true;
    if (tag == kIdent) return true;
    // Only the qualifier decides: a.b.c may be constant, while a field selected from a call may
    // not.
    if (tag == kSelect) return mayBeConstant(static_cast<SelectNode*>(t)->selected);
    // This range test and those for literals and unary operators depend on the order of the tag
    // values. A tag added inside a range would be cast to the wrong node type.
    if (tag >= kOr && tag <= kMod) {
        auto* b = static_cast<BinaryOpNode*>(t);
        return mayBeConstant(b->lhs) && mayBeConstant(b->rhs);
    }
    if (tag >= kPos && tag <= kCompl) return mayBeConstant(static_cast<UnaryOpNode*>(t)->operand);
    if (tag == kConditional) {
        auto* c = static_cast<IfNode*>(t);
        return mayBeConstant(c->cond) && mayBeConstant(c->thenPart) && mayBeConstant(c->elsePart);
    }
    if (tag == kCast) return mayBeConstant(static_cast<TypeTestNode*>(t)->expr);
    return false;
}

}  // namespace

void NameResolver::evalFinalConstant(VariableSymbol* v) {
    if (!v->constantInit) return;
    auto* decl = static_cast<VarDeclNode*>(v->constantInit);
    // Cleared before evaluation so that constants defined through each other end: for a = b and b
    // = a, evaluating a asks for b, which asks for a again and finds nothing pending. It stays
    // cleared if the initialiser is rejected below.
    v->constantInit = nullptr;
    if (!decl->init || !decl->env || !mayBeConstant(decl->init)) return;
    // A derived environment takes the static setting, leaving the declaration's own environment
    // unchanged.
    CheckContext* env = CheckContext::makeDerived(decl->env, decl);
    env->isStatic = (v->flags & SymbolFlags::kStatic) != 0;
    bool wasSilent = Diagnostics::silent;
    // Messages are held back during this early evaluation, as the initialiser is attributed again
    // in the field's own turn. The old setting returns even on a throw, or later errors would be
    // lost.
    Diagnostics::silent = true;
    Type* t;
    try {
        t = decl->init->attr(env, KindBits::kAnyValue, v->type);
    } catch (...) {
        Diagnostics::silent = wasSilent;
        throw;
    }
    Diagnostics::silent = wasSilent;
    // The constant is converted to the declared type, so a final long initialised with 1 holds a
    // long constant. Without a constant result, v keeps its type.
    if (t && t->isPrimitive()) v->type = t->constantAs(v->type->tag);
}

// The whole value is matched, not single bits, so a mixture such as class or package (3) reads
// "identifier"; kindNames is the one that lists mixtures.
std::u16string NameResolver::kindText(int kind) {
    switch (kind) {
        case KindBits::kPackage:
            return u"package";
        case KindBits::kClass:
            return u"class";
        case KindBits::kVariable:
            return u"variable";
        case KindBits::kMethod:
            return u"method";
        case KindBits::kAnyValue:
            return u"value";
        case KindBits::kConstructorCall:
            return u"constructor";
        default:
            return u"identifier";
    }
}

std::u16string NameResolver::absentKindName(int kind) {
    return kind == KindBits::kAnyValue ? u"variable" : kindText(kind);
}

std::u16string NameResolver::kindNames(int kinds) {
    std::vector<std::u16string> words;
    if (kinds & KindBits::kVariable) words.push_back(u"variable");
    if (kinds & KindBits::kMethod) words.push_back(u"method");
    if (kinds & KindBits::kClass) words.push_back(u"class");
    if (kinds & KindBits::kPackage) words.push_back(u"package");
    if (words.empty()) return u"identifier";
    std::u16string out = words[0];
    // The last word is joined with "or", the ones before it with commas: kinds 14 (2 + 4 + 8)
    // gives "variable, method or class".
    for (size_t i = 1; i < words.size(); ++i)
        out += (i + 1 == words.size() ? u" or " : u", ") + words[i];
    return out;
}

namespace {

std::string bytesOf(const std::u16string& text) {
    std::string out;
    // Each code unit outside ASCII becomes one question mark, so a surrogate pair shows as two.
    for (char16_t c : text) out += c < 0x80 ? static_cast<char>(c) : '?';
    return out;
}

}  // namespace

void NameResolver::printScopes(Scope* scope) {
    // A scope whose next is itself carries the in-progress mark of checkInheritanceCycle; stopping
    // there keeps the dump finite when it is called during that check.
    for (Scope* s = scope; s; s = s->next == s ? nullptr : s->next) {
        std::string owner = s->owner ? bytesOf(s->owner->toString()) : "(no owner)";
        Console::println("scope of " + owner + ":");
        for (Symbol* e = s->elements(); e; e = e->nextInScope)
            Console::println("  " + bytesOf(e->origin->toString()));
    }
}

// Goes from the innermost environment outward, with a dashed line after the scope chain of each
// one.
void NameResolver::printEnv(CheckContext* env) {
    for (CheckContext* e = env; e; e = e->outer) {
        printScopes(e->scope);
        Console::println(std::string(30, '-'));
    }
}

}  // namespace kavo
