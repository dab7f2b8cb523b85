// StoreView: class names for lone sources in listings, and compile on demand of looked-up sources.
#include "StoreView.h"

#include <set>

#include "CompilerUtil.h"
#include "StoreBase.h"

namespace kavo {

// Wraps a store entry so that compiling on demand shows through it. While a driver is set,
// listings gain a class name for a source without one, and looking up a source sends it to the
// driver. Entries reached through child are wrapped again, whereas lookup hands back the base's
// own entry. With the driver null, names and lookups pass through unchanged.
IMissingClassCompiler* StoreView::compileDriver = nullptr;

namespace {

bool endsWith(const std::string& s, std::string_view suffix) {
    return s.size() >= suffix.size() &&
           s.compare(s.size() - suffix.size(), suffix.size(), suffix.data(), suffix.size()) == 0;
}

}  // namespace

StoreView::StoreView(StoreRef base) : baseEntry(std::move(base)) {
    CompilerUtil::check(baseEntry != nullptr);
}

bool StoreView::equals(IStoreEntry& other) {
    auto* v = dynamic_cast<StoreView*>(&other);
    return v && baseEntry->equals(*v->baseEntry);
}

std::optional<NameList> StoreView::list() {
    auto names = baseEntry->list();
    if (!names) return names;
    std::set<std::string> classStems;
    for (const auto& n : *names) {
        if (endsWith(n, ".class")) classStems.insert(n.substr(0, n.size() - 6));
    }
    if (compileDriver) {
        // Collected apart because growing names inside the loop would invalidate its iterators.
        // A.java, B.java and B.class add only A.class.
        NameList extra;
        for (const auto& n : *names) {
            if (!endsWith(n, ".java")) continue;
            std::string stem = n.substr(0, n.size() - 5);
            if (!classStems.count(stem)) extra.push_back(stem + ".class");
        }
        names->insert(names->end(), extra.begin(), extra.end());
    }
    return names;
}

StoreRef StoreView::lookup(const std::string& name) {
    StoreRef found = baseEntry->lookup(name);
    if (found && compileDriver && endsWith(name, ".java")) {
        found->close();
        compileDriver->compileMissingClass(found);
        return std::make_shared<StoreBase>();
    }
    return found;
}

StoreRef StoreView::child(const std::string& name) {
    StoreRef c = baseEntry->child(name);
    // Null must be caught here, since the constructor asserts a base.
    return c ? make(c) : nullptr;
}

}  // namespace kavo
