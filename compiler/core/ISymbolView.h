// ISymbolView: the read-only view of a symbol offered to the debugger-expression service.
#pragma once

namespace kavo {

class Enumeration;
class ITypeView;
class Name;
class Scope;

class ISymbolView {
  public:
    virtual ~ISymbolView() = default;
    virtual int getKind() const = 0;
    virtual int getFlags() const = 0;
    virtual Name* getName() const = 0;
    virtual Name* getFullName() const = 0;
    // The line part of the declaration's position.
    virtual int getLine() const = 0;
    virtual ITypeView* getType() const = 0;
    virtual ISymbolView* getOwner() const = 0;
    virtual ISymbolView* getSuperclass() const = 0;
    virtual Enumeration* getInterfaces() const = 0;
    // A scope over the member entries, for one walk.
    virtual Scope* getMembers() const = 0;
    virtual Enumeration* getMembersNamed(Name* name, int kind) const = 0;
    // The kept constant pool's class entries, and its entries of a kind and full name.
    virtual Enumeration* getPoolClassEntries() const = 0;
    virtual Enumeration* getPoolEntries(int kind, Name* fullName) const = 0;
};

}  // namespace kavo
