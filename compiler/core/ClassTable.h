// ClassTable: classes and packages by full name, with an index of the names by package.
#pragma once

#include <cstddef>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace kavo {

class ClassSymbol;
class Name;

// A map from full names to symbols that also keeps, for every package name, the full names
// entered under it in the order they were first entered. Listing the classes of one package
// then costs what that package holds, not what the whole table holds.
class ClassTable {
  public:
    using Map = std::unordered_map<Name*, ClassSymbol*>;
    using iterator = Map::iterator;

    iterator begin() { return map.begin(); }
    iterator end() { return map.end(); }
    iterator find(Name* fullName) { return map.find(fullName); }
    std::size_t count(Name* fullName) const { return map.count(fullName); }
    std::size_t size() const { return map.size(); }
    bool empty() const { return map.empty(); }
    // The symbol of the name, entered as none (and indexed) when the name is new.
    ClassSymbol*& operator[](Name* fullName);
    std::size_t erase(Name* fullName);
    void clear();

    // The full names entered under a package (its full name; none for the unnamed package),
    // first entry first. A name stays listed after it is erased: callers check the map.
    const std::vector<Name*>& namesIn(Name* packageName) const;
    // The package part of a full name: the text before its last "."; none when it has no ".".
    static Name* packageOf(Name* fullName);

  private:
    Map map;
    std::unordered_map<Name*, std::vector<Name*>> byPackage;
    std::unordered_set<Name*> indexed;
};

}  // namespace kavo
