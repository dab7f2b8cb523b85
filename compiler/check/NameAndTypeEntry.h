// NameAndTypeEntry: a constant-pool name-and-type entry (member name and descriptor).
#pragma once

#include "RunArena.h"
#include "SlotObject.h"

namespace kavo {

class Name;

// Made fresh for every member reference written, so entries are never shared between references.
class NameAndTypeEntry : public SlotObject {
  public:
    KAVO_RUN_LIFETIME
    Name* name;
    Name* descriptor;
    NameAndTypeEntry(Name* name, Name* descriptor) : name(name), descriptor(descriptor) {}
    SlotKind slotKind() const override { return SlotKind::kNameAndType; }
};

}  // namespace kavo
