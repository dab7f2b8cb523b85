// LookupFailure: the pseudo-symbol a failed lookup answers; its kind (256 or more) says why.
#pragma once

#include <vector>

#include "Symbol.h"

namespace kavo {

class ClassSymbol;
class Name;
class Type;

// Failure kinds, lowest (most informative) first; a lookup keeps the lowest it met.
namespace FailureKinds {
constexpr int kAmbiguous = 256;        // two definitions match equally (AmbiguityFailure)
constexpr int kInaccessible = 257;     // loading a class or package failed (InaccessibleFailure)
constexpr int kAccess = 258;           // found but not accessible (AccessFailure)
constexpr int kMissingVariable = 259;  // variable not found
constexpr int kMissingMethod = 260;    // method not found
constexpr int kMissingClass = 261;     // class not found
}  // namespace FailureKinds

class LookupFailure : public Symbol {
  public:
    explicit LookupFailure(int kind);

    // Sets the failure's kind.
    virtual void init(int newKind);
    // Reports the failure once, at position; site is the class searched, argTypes the
    // argument types of a method lookup (none otherwise), name the name looked up. Kinds 259
    // to 261 report 300 "... not found" (nothing for the erroneous name "<error>").
    virtual void report(int position, ClassSymbol* site, const std::vector<Type*>* argTypes,
                        Name* name);

    // A symbol answered by a lookup is a failure when its kind is 256 or more.
    static bool isFailure(const Symbol* s) { return s->kind >= FailureKinds::kAmbiguous; }
};

}  // namespace kavo
