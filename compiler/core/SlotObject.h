// SlotObject: base of names, types, symbols and slot-carrying trees; one temporary int per object.
#pragma once

#include <cstdint>

namespace kavo {

// The family of a slot-carrying object, for code that switches over the entries of a constant
// pool without run-time type searches.
enum class SlotKind : uint8_t {
    kOther,
    kName,
    kSymbol,
    kClassSymbol,
    kNameAndType,
    kType,
    kIntConstant,
    kLongConstant,
    kFloatConstant,
    kDoubleConstant,
    kStringConstant,
};

// Every object whose slot is set is remembered in a process-wide registry, so that
// resetAllSlots can clear them all (newest first) after each generated class.
class SlotObject {
  public:
    SlotObject() = default;
    virtual ~SlotObject() = default;
    SlotObject(const SlotObject&) = delete;
    SlotObject& operator=(const SlotObject&) = delete;

    int32_t slot() const { return slot_; }
    // Stores the value and registers the object; an object set twice is registered twice.
    virtual void setSlot(int32_t value);
    // Sets the slot to 0; subclasses extend it to clear further per-object fields.
    virtual void clearSlot();
    // The object's family; subclasses that a constant pool can hold answer their own.
    virtual SlotKind slotKind() const { return SlotKind::kOther; }

    // Creates the registry (its first page). Called once at start-up.
    static void initStatics();
    // Clears every registered object's slot, newest first, and empties the registry.
    static void resetAllSlots();
    // Number of registry entries in use.
    static int32_t registeredCount();

    static constexpr int32_t kPageSize = 16384;
    static constexpr int32_t kPageCount = 16384;

  private:
    int32_t slot_ = 0;
};

}  // namespace kavo
