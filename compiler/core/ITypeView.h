// ITypeView: the read-only view of a type that consumers outside the checker get.
#pragma once

#include <string>

namespace kavo {

class ClassSymbol;
class Enumeration;

class ITypeView {
  public:
    virtual ~ITypeView() = default;
    virtual int getTag() const = 0;
    // The class-file descriptor.
    virtual std::string getTypeSig() const = 0;
    virtual ClassSymbol* getTypeSymbol() const = 0;
    virtual ITypeView* getElementType() const = 0;
    virtual ITypeView* getResultType() const = 0;
    // Enumerations over the thrown types and the argument types (none where the type has none).
    virtual Enumeration* getThrownTypes() const = 0;
    virtual Enumeration* getArgTypes() const = 0;
    // Reserved: raises CompilerFault "not yet implemented".
    virtual void reserved() const = 0;
};

}  // namespace kavo
