// SlotObject: the slot field and the paged registry behind resetAllSlots.
#include "SlotObject.h"

#include <array>
#include <memory>
#include <stdexcept>
#include <vector>

namespace kavo {

namespace {

using Page = std::array<SlotObject*, SlotObject::kPageSize>;

// Index k lives in page k / kPageSize at position k % kPageSize, so entry 16384 is position 0 of
// page 1. The pointers are not owned: an object that was registered has to stay alive until
// resetAllSlots has run, because that call goes through the pointer.
struct Registry {
    std::vector<std::unique_ptr<Page>> pages;  // the page directory
    int32_t count = 0;
};

Registry* registry = nullptr;

Registry& reg() {
    if (registry == nullptr) throw std::logic_error("SlotObject registry used before initStatics");
    return *registry;
}

}  // namespace

void SlotObject::initStatics() {
    if (registry != nullptr) return;
    registry = new Registry;
    // The directory gets its full size at once, all null; pages behind it are allocated when
    // setSlot first reaches them.
    registry->pages.resize(kPageCount);
    registry->pages[0] = std::make_unique<Page>();
}

int32_t SlotObject::registeredCount() {
    return reg().count;
}

void SlotObject::setSlot(int32_t value) {
    Registry& r = reg();
    slot_ = value;
    int32_t k = r.count;
    auto page = static_cast<size_t>(k / kPageSize);
    if (page >= r.pages.size()) throw std::length_error("slot registry full");
    if (!r.pages[page]) r.pages[page] = std::make_unique<Page>();
    (*r.pages[page])[static_cast<size_t>(k % kPageSize)] = this;
    r.count = k + 1;
}

void SlotObject::clearSlot() {
    slot_ = 0;
}

void SlotObject::resetAllSlots() {
    Registry& r = reg();
    while (r.count > 0) {
        int32_t k = --r.count;
        Page& page = *r.pages[static_cast<size_t>(k / kPageSize)];
        SlotObject*& entry = page[static_cast<size_t>(k % kPageSize)];
        // The call is virtual, so a subclass clears its own fields here too. An object registered
        // twice is cleared twice.
        entry->clearSlot();
        entry = nullptr;
        // Drop a page once it is empty; the first page stays.
        if (k != 0 && k % kPageSize == 0) r.pages[static_cast<size_t>(k / kPageSize)].reset();
    }
}

}  // namespace kavo
