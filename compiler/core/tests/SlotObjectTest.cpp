// Tests of SlotObject's registry: reset clears every set slot, newest first, across pages.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "SlotObject.h"

namespace kavo {
namespace {

// Records the order of clears and clears an extra field, as subclasses do.
class Probe : public SlotObject {
  public:
    explicit Probe(std::vector<int>* log, int id) : log_(log), id_(id) {}
    void clearSlot() override {
        SlotObject::clearSlot();
        extra = 0;
        log_->push_back(id_);
    }
    int extra = 7;

  private:
    std::vector<int>* log_;
    int id_;
};

TEST(SlotObject, ResetClearsNewestFirstIncludingSubclassFields) {
    SlotObject::resetAllSlots();
    std::vector<int> log;
    Probe a(&log, 1), b(&log, 2);
    a.setSlot(10);
    b.setSlot(20);
    a.setSlot(30);  // registered twice
    EXPECT_EQ(SlotObject::registeredCount(), 3);
    SlotObject::resetAllSlots();
    EXPECT_EQ(log, (std::vector<int>{1, 2, 1}));
    EXPECT_EQ(a.slot(), 0);
    EXPECT_EQ(b.slot(), 0);
    EXPECT_EQ(a.extra, 0);
    EXPECT_EQ(SlotObject::registeredCount(), 0);
    b.setSlot(5);
    EXPECT_EQ(SlotObject::registeredCount(), 1);
    SlotObject::resetAllSlots();
    EXPECT_EQ(b.slot(), 0);
}

TEST(SlotObject, RegistrySpansSeveralPages) {
    SlotObject::resetAllSlots();
    const int n = SlotObject::kPageSize * 2 + 3;
    std::vector<std::unique_ptr<SlotObject>> objects;
    for (int i = 0; i < n; ++i) {
        objects.push_back(std::make_unique<SlotObject>());
        objects.back()->setSlot(i + 1);
    }
    EXPECT_EQ(SlotObject::registeredCount(), n);
    SlotObject::resetAllSlots();
    for (const auto& o : objects) ASSERT_EQ(o->slot(), 0);
    // The registry is usable again after its pages were dropped.
    for (int i = 0; i < SlotObject::kPageSize + 1; ++i) objects[static_cast<size_t>(i)]->setSlot(1);
    SlotObject::resetAllSlots();
    EXPECT_EQ(objects[SlotObject::kPageSize]->slot(), 0);
}

}  // namespace
}  // namespace kavo
