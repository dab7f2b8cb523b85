// ConstantPoolBuilder: entry indexes through the slot, appending, and per-entry line references.
#include "ConstantPoolBuilder.h"

#include "ClassSymbol.h"
#include "Name.h"
#include "PrimitiveType.h"
#include "Scope.h"
#include "SlotArray.h"
#include "SlotObject.h"
#include "Type.h"
#include "TypeList.h"

namespace kavo {

// Builds a constant pool in two parallel tables, the entries and the source lines that use them,
// both indexed from 1. put hands out indexes and addReference collects lines under them.
// buildReferences comes after both: it spreads the lines of array and method types to the classes
// they mention, adding class entries where needed, and sorts the lists.
ConstantPoolBuilder::ConstantPoolBuilder() : entries(64, nullptr), references(64, nullptr) {}

ConstantPoolBuilder::ConstantPoolBuilder(std::vector<SlotObject*> resolved)
    : count(static_cast<int32_t>(resolved.size())),
      entries(std::move(resolved)),
      references(entries.size(), nullptr) {
    // Index 0 must exist even in an empty pool, and tables of size 0 could never grow by doubling.
    if (count == 0) {
        count = 1;
        entries.assign(1, nullptr);
        references.assign(1, nullptr);
    }
}

int32_t ConstantPoolBuilder::put(SlotObject* e) {
    int32_t index = e->slot();
    // The slot is only a hint, as it may have been set by another pool; the identity check proves
    // that it belongs to this one.
    if (index > 0 && index < count && entries[index] == e) return index;
    auto append = [this](SlotObject* x) {
        if (static_cast<size_t>(count) == entries.size()) {
            entries.resize(entries.size() * 2, nullptr);
            // Both tables must keep the same size, because references is indexed without a check
            // of its own.
            references.resize(entries.size(), nullptr);
        }
        entries[count++] = x;
    };
    e->setSlot(count);
    index = count;
    append(e);
    SlotKind kind = e->slotKind();
    // A long or double occupies two indexes in the class file format: one placed at 5 leaves null
    // at 6, and the next entry gets 7.
    if (kind == SlotKind::kLongConstant || kind == SlotKind::kDoubleConstant) append(nullptr);
    return index;
}

void ConstantPoolBuilder::addReference(int32_t index, int32_t line) {
    if (index <= 0 || index >= count) return;
    if (references[index] == nullptr) references[index] = new SlotArray(entries[index]);
    references[index]->add(line);
}

int32_t ConstantPoolBuilder::indexOf(SlotObject* e) const {
    int32_t index = e->slot();
    if (index > 0 && index < count && entries[index] == e) return index;
    for (int32_t i = 1; i < count; i++)
        if (entries[i] == e) return i;
    return 0;
}

int32_t ConstantPoolBuilder::classEntryFor(ClassSymbol* c) {
    Name* full = c->fullName();
    // Lookup goes by simple name, so classes of different packages can meet here and the full name
    // decides. The walk ends at a symbol without a scope.
    for (Symbol* e = classScope->lookup(c->name); e->scope; e = e->nextSameName())
        if (e->scope == classScope && e->origin->fullName() == full) return indexOf(e->origin);
    int32_t index = put(c);
    classScope->enter(c->copyFor(c->name));
    return index;
}

void ConstantPoolBuilder::creditType(SlotObject* entry, const SlotArray* lines) {
    Type* t = dynamic_cast<Type*>(entry);
    if (t == nullptr || lines == nullptr) return;
    auto credit = [&](Type* mentioned, auto& self) -> void {
        if (mentioned == nullptr) return;
        if (mentioned->tag == TypeTags::kArray) return self(mentioned->elementType(), self);
        if (mentioned->tag == TypeTags::kMethod) {
            self(mentioned->resultType(), self);
            for (Type* a : *mentioned->argTypes()) self(a, self);
            for (TypeList* l = mentioned->thrownTypes(); l; l = l->tail) self(l->head, self);
            return;
        }
        if (mentioned->tag != TypeTags::kClass || mentioned->isPrimitive()) return;
        int32_t index = classEntryFor(mentioned->typeSymbol);
        if (references[index] == nullptr) references[index] = new SlotArray(entries[index]);
        references[index]->addAll(*lines);
    };
    // Class entries are left out, since they already hold their own lines.
    if (t->tag == TypeTags::kArray || t->tag == TypeTags::kMethod) credit(t, credit);
}

void ConstantPoolBuilder::buildReferences() {
    if (classScope != nullptr) return;
    classScope = new Scope(nullptr, nullptr);
    for (int32_t i = 1; i < count; i++) {
        auto* c = dynamic_cast<ClassSymbol*>(entries[i]);
        if (c != nullptr && c->kind == SymbolKinds::kClass) classScope->enter(c->copyFor(c->name));
    }
    // Fixed before the loop, because crediting can append class entries, which have no parts to
    // credit.
    int32_t typedEntries = count;
    for (int32_t i = 1; i < typedEntries; i++) {
        if (references[i] == nullptr) continue;
        SlotArray lines(nullptr, references[i]->length);
        lines.addAll(*references[i]);
        creditType(entries[i], &lines);
    }
    // Runs last and up to the new count, so that appended classes are covered and duplicates
    // brought in by crediting are removed.
    for (int32_t i = 1; i < count; i++)
        if (references[i] != nullptr) references[i]->sortUnique();
}

}  // namespace kavo
