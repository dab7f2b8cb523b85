// ConstantPoolBuilder: the constant pool of one class under construction (or kept after reading).
#pragma once

#include <cstdint>
#include <vector>

#include "RunArena.h"

namespace kavo {

class Scope;
class SlotObject;

// Entries are names, types, symbols and name-and-type entries, compared by identity; an entry
// remembers its index in its temporary slot.
class ConstantPoolBuilder {
  public:
    KAVO_RUN_LIFETIME
    int32_t count = 1;
    Scope* classScope = nullptr;
    std::vector<SlotObject*> entries;
    std::vector<std::vector<int32_t>*> references;

    ConstantPoolBuilder();
    // A kept pool over resolved entries (index 0 and second slots of longs/doubles hold null).
    explicit ConstantPoolBuilder(std::vector<SlotObject*> resolved);
    virtual ~ConstantPoolBuilder() = default;
    // The entry's index, appending it (and an empty slot after a long or double) when new.
    virtual int32_t put(SlotObject* e);
    virtual int32_t size() const { return count; }
    // Notes a source line that uses entry `index`.
    virtual void addReference(int32_t index, int32_t line);
    // Enters every class entry into classScope, credits the lines of array and method types to
    // the classes they mention, and sorts every list ascending without duplicates.
    virtual void buildReferences();

  private:
    void creditType(SlotObject* type, const std::vector<int32_t>* lines);
};

}  // namespace kavo
