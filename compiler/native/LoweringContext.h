// LoweringContext: the record every native lowering operation carries: what is being lowered,
// where its back-end objects go, and what break, continue and return address.
#pragma once

#include <cstdint>

namespace kavo {

class ClassSymbol;
class Name;
class NodeStack;
class Symbol;

// Never changed after it is made: an operation that needs a different context makes a derived
// one (by value), whose outer link points at the context it came from. Contexts live on the
// lowering's own stack frames, so a derived context never outlives the one it points at.
struct LoweringContext {
    // Tree tags of the constructs a context is made for.
    static constexpr int kClass = 16, kMethod = 65, kDo = 9, kWhile = 11, kFor = 12,
                         kLabelled = 15, kBlock = 17, kTryBody = 18, kSwitch = 21, kIf = 28,
                         kCatch = 66;

    const LoweringContext* outer = nullptr;
    int kind = 0;
    // The back-end unit of the class being compiled.
    int32_t unit = 0;
    // The class compiled into this back-end compilation.
    ClassSymbol* compiledClass = nullptr;
    // The class whose definitions are being translated (another one while the transformer fills
    // in an imported class).
    ClassSymbol* currentClass = nullptr;
    Symbol* method = nullptr;
    // The loop node break and continue address.
    int32_t target = 0;
    // The variables of the current method: receiver, parameters, locals, catch parameters.
    NodeStack* locals = nullptr;
    // The receiver's back-end symbol; 0 in static methods.
    int32_t thisHandle = 0;
    // The label symbol that ends a labelled statement or a switch.
    int32_t endLabel = 0;
    // The Java label of a labelled statement (never copied to a derived context).
    Name* labelName = nullptr;

    // Every field of from except labelName, with outer = &from.
    static LoweringContext copy(const LoweringContext& from) {
        LoweringContext c = from;
        c.labelName = nullptr;
        c.outer = &from;
        return c;
    }
    LoweringContext withKind(int newKind) const {
        LoweringContext c = copy(*this);
        c.kind = newKind;
        return c;
    }
    LoweringContext withKindAndTarget(int32_t newTarget, int newKind) const {
        LoweringContext c = withKind(newKind);
        c.target = newTarget;
        return c;
    }
    LoweringContext withCurrentClass(ClassSymbol* c) const {
        LoweringContext d = copy(*this);
        d.currentClass = c;
        return d;
    }
};

}  // namespace kavo
