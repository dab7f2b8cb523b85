// MethodType: the unique method types, their subtype rule and texts.
#include "MethodType.h"

#include "CompilerUtil.h"
#include "TypeEnvironment.h"
#include "TypeList.h"

namespace kavo {

using namespace TypeTags;

namespace {
// Chains of the method types made so far, linked through next. of() searches them first, so
// matching signatures share one object and can be compared by pointer.
MethodType* methodTable[MethodType::kBuckets];
}

MethodType::MethodType(std::vector<Type*> args, Type* result, TypeList* thrown, int32_t bucket)
    : Type(kMethod,
           TypeEnvironment::functionType ? TypeEnvironment::functionType->typeSymbol : nullptr,
           bucket),
      args(std::move(args)),
      result(result),
      thrown(thrown) {}

bool MethodType::matches(const std::vector<Type*>& a, Type* r, TypeList* t) const {
    return args == a && result == r && TypeList::sameElements(thrown, t);
}

MethodType* MethodType::of(const std::vector<Type*>& args, Type* result, TypeList* thrown) {
    uint32_t h = 0;
    // Argument hashes 2 and 3 give 2, then 3 + 2 * 41 = 85; a result hash of 5 makes the full
    // value 5 * 41 + 85 = 290. The thrown list is left out, so types that differ only there share
    // a bucket and matches() separates them.
    for (Type* a : args) h = static_cast<uint32_t>(a->hash) + h * 41u;
    uint32_t full = static_cast<uint32_t>(result->hash) * 41u + h;
    // The mask reaches every bucket only if kBuckets is a power of two.
    int bucket = static_cast<int>(full & (kBuckets - 1));
    for (MethodType* m = methodTable[bucket]; m; m = m->next)
        if (m->matches(args, result, thrown)) return m;
    MethodType* m = new MethodType(args, result, thrown, bucket);
    m->next = methodTable[bucket];
    methodTable[bucket] = m;
    return m;
}

bool MethodType::subtype(Type* t) {
    if (t->tag == kAny || t->tag == kAnything) return true;
    auto* m = dynamic_cast<MethodType*>(t);
    if (!m || m->args.size() != args.size()) return false;
    // Arguments are checked in the opposite direction to the result: each argument of t must be a
    // subtype of the one here, so this method accepts whatever t accepts.
    for (size_t i = 0; i < args.size(); ++i)
        if (!m->args[i]->subtype(args[i])) return false;
    return result->subtype(m->result) && TypeList::allCovered(thrown, m->thrown);
}

std::string MethodType::typeSig() const {
    std::string s = "(";
    for (Type* a : args) s += a->typeSig();
    return s + ")" + result->typeSig();
}

std::u16string MethodType::argsText() const {
    std::vector<std::u16string> texts;
    for (Type* a : args) texts.push_back(a->toString());
    std::u16string text(1, u'(');
    text += CompilerUtil::join(texts);
    text += u')';
    return text;
}

std::u16string MethodType::toString() const {
    std::u16string s = argsText() + u" -> " + result->toString();
    // A null list means that nothing is thrown, and the clause is left out.
    if (thrown) {
        std::vector<std::u16string> texts;
        for (TypeList* l = thrown; l; l = l->tail) texts.push_back(l->head->toString());
        s += u" throws " + CompilerUtil::join(texts);
    }
    return s;
}

}  // namespace kavo
