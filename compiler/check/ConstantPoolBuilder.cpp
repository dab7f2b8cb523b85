// ConstantPoolBuilder: entry indexes through the slot, appending, and per-entry line references.
#include "ConstantPoolBuilder.h"

#include <algorithm>

#include "ClassSymbol.h"
#include "PrimitiveType.h"
#include "Scope.h"
#include "SlotObject.h"
#include "Type.h"
#include "TypeList.h"

namespace kavo {

ConstantPoolBuilder::ConstantPoolBuilder() : entries(64, nullptr), references(64, nullptr) {}

ConstantPoolBuilder::ConstantPoolBuilder(std::vector<SlotObject*> resolved)
    : count(static_cast<int32_t>(resolved.size())),
      entries(std::move(resolved)),
      references(entries.size(), nullptr) {
    if (count == 0) {
        count = 1;
        entries.assign(1, nullptr);
        references.assign(1, nullptr);
    }
}

int32_t ConstantPoolBuilder::put(SlotObject* e) {
    int32_t index = e->slot();
    if (index > 0 && index < count && entries[index] == e) return index;
    auto append = [this](SlotObject* x) {
        if (static_cast<size_t>(count) == entries.size()) {
            entries.resize(entries.size() * 2, nullptr);
            references.resize(entries.size(), nullptr);
        }
        entries[count++] = x;
    };
    e->setSlot(count);
    index = count;
    append(e);
    if (dynamic_cast<LongConstantType*>(e) != nullptr ||
        dynamic_cast<DoubleConstantType*>(e) != nullptr)
        append(nullptr);
    return index;
}

void ConstantPoolBuilder::addReference(int32_t index, int32_t line) {
    if (index <= 0 || index >= count) return;
    if (references[index] == nullptr) references[index] = new std::vector<int32_t>;
    references[index]->push_back(line);
}

void ConstantPoolBuilder::creditType(SlotObject* entry, const std::vector<int32_t>* lines) {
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
        int32_t index = put(mentioned->typeSymbol);
        if (references[index] == nullptr) references[index] = new std::vector<int32_t>;
        references[index]->insert(references[index]->end(), lines->begin(), lines->end());
    };
    if (t->tag == TypeTags::kArray || t->tag == TypeTags::kMethod) credit(t, credit);
}

void ConstantPoolBuilder::buildReferences() {
    if (classScope != nullptr) return;
    classScope = new Scope(nullptr, nullptr);
    for (int32_t i = 1; i < count; i++) {
        auto* c = dynamic_cast<ClassSymbol*>(entries[i]);
        if (c != nullptr && c->kind == SymbolKinds::kClass) classScope->enter(c->copyFor(c->name));
    }
    int32_t typedEntries = count;
    for (int32_t i = 1; i < typedEntries; i++) {
        std::vector<int32_t> lines = references[i] ? *references[i] : std::vector<int32_t>{};
        creditType(entries[i], references[i] ? &lines : nullptr);
    }
    for (int32_t i = 1; i < count; i++) {
        if (references[i] == nullptr) continue;
        std::sort(references[i]->begin(), references[i]->end());
        references[i]->erase(std::unique(references[i]->begin(), references[i]->end()),
                             references[i]->end());
    }
}

}  // namespace kavo
