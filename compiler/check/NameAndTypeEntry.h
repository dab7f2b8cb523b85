// NameAndTypeEntry: a constant-pool name-and-type entry (member name and descriptor).
#pragma once

#include "DeclarationArena.h"
#include "SlotObject.h"

namespace kavo {

class Name;

// Made fresh for every member reference written, so entries are never shared between references.
class NameAndTypeEntry : public SlotObject {
  public:
    // Written with the class file of the declaration that makes it.
    static void* operator new(std::size_t size) { return DeclarationArena::allocate(size); }
    static void operator delete(void*) {}
    Name* name;
    Name* descriptor;
    NameAndTypeEntry(Name* name, Name* descriptor) : name(name), descriptor(descriptor) {}
    SlotKind slotKind() const override { return SlotKind::kNameAndType; }
};

}  // namespace kavo
