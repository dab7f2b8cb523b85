// ConstantPoolBuilder: the constant pool of one class under construction (or kept after reading).
#pragma once

#include <cstdint>
#include <vector>

#include "DeclarationArena.h"

namespace kavo {

class ClassSymbol;
class Scope;
class SlotArray;
class SlotObject;

// Entries are names, types, symbols and name-and-type entries, compared by identity; an entry
// remembers its index in its temporary slot.
class ConstantPoolBuilder {
  public:
    // With the class file of the declaration that writes it (a kept pool of a class read from
    // the class path is made outside every declaration arena); `delete` frees only its tables.
    static void* operator new(std::size_t size) { return DeclarationArena::allocate(size); }
    static void operator delete(void*) {}
    int32_t count = 1;
    Scope* classScope = nullptr;
    std::vector<SlotObject*> entries;
    std::vector<SlotArray*> references;  // per entry: the source lines that use it, or none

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
    // the classes they mention, and sorts every list ascending without duplicates. Runs once.
    virtual void buildReferences();

    // The index of an entry: its slot when that still names it, else a search; 0 when absent.
    int32_t indexOf(SlotObject* e) const;

  private:
    void creditType(SlotObject* type, const SlotArray* lines);
    // The class entry of c's full name (a read pool holds its own symbols for the classes it
    // names), appended and entered into classScope when the pool has none.
    int32_t classEntryFor(ClassSymbol* c);
};

}  // namespace kavo
