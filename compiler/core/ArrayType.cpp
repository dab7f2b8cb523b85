// ArrayType: the unique array types, their pseudo-class symbols and subtype rule.
#include "ArrayType.h"

#include "ClassSymbol.h"
#include "Name.h"
#include "TypeEnvironment.h"

namespace kavo {

using namespace TypeTags;

namespace {
// Gives each element type one ArrayType, so array types can be compared by pointer. The of method
// searches this chained hash table and constructs a type only when no entry matches; calling the
// constructor directly bypasses the table. Each new type carries its own pseudo-class symbol, and
// subtype recurses through element types.
ArrayType* arrayTable[ArrayType::kBuckets];
constexpr uint32_t kSeed = 17699473u;
}  // namespace

ArrayType::ArrayType(Type* element, int32_t hash) : Type(kArray, nullptr, hash), element(element) {
    Name* elementName =
        element && element->typeSymbol ? element->typeSymbol->name : Symbol::emptyName;
    ClassSymbol* sym = new ClassSymbol(SymbolFlags::kPublic, SymbolKinds::kClass,
                                       elementName->join(Name::internByteArray("__Array")), this,
                                       TypeEnvironment::rootPackage);
    // Until the environment has set these two, the symbol keeps the shared empty scope and null
    // superclass that the ClassSymbol constructor gave it.
    if (TypeEnvironment::arrayMembers) sym->members = TypeEnvironment::arrayMembers;
    if (TypeEnvironment::arrayClassType)
        sym->superclass = TypeEnvironment::arrayClassType->typeSymbol->superclass;
    typeSymbol = sym;
}

ArrayType* ArrayType::of(Type* element) {
    uint32_t h = element ? kSeed * 41u + static_cast<uint32_t>(element->hash) : kSeed;
    // The mask acts as a modulus because kBuckets is a power of two. A null element hashes to
    // kSeed, and 17699473 & 511 gives bucket 145.
    int bucket = static_cast<int>(h & (kBuckets - 1));
    for (ArrayType* a = arrayTable[bucket]; a; a = a->next)
        if (a->matches(element)) return a;
    ArrayType* a = new ArrayType(element, static_cast<int32_t>(h));
    a->next = arrayTable[bucket];
    arrayTable[bucket] = a;
    return a;
}

bool ArrayType::subtype(Type* t) {
    if (t == this || t->tag == kAny || t->tag == kAnything) return true;
    if (t->tag == kClass && t->typeSymbol) {
        Name* n = t->typeSymbol->fullName();
        std::string s = n ? n->str() : "";
        return s == "java.lang.Object" || s == "java.lang.Cloneable";
    }
    if (t->tag != kArray) return false;
    Type* mine = element;
    Type* theirs = t->elementType();
    if (mine == theirs || mine->tag == kAny || theirs->tag == kAny || theirs->tag == kAnything)
        return true;
    // Class and array elements are covariant: String[][] passes for Object[] because String[] then
    // meets Object by name above. Other elements must be identical, apart from the tags just
    // tested.
    return (mine->tag == kClass || mine->tag == kArray) && mine->subtype(theirs);
}

std::string ArrayType::typeSig() const {
    std::string sig(1, '[');
    sig += element->typeSig();
    return sig;
}

std::u16string ArrayType::toString() const {
    return element->toString() + u"[]";
}

}  // namespace kavo
