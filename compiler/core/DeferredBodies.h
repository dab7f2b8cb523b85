// DeferredBodies: the method, constructor and initializer bodies of one unit kept as where to
// parse them again, so that their trees exist only while the unit is checked and generated.
#pragma once

#include <cstdint>
#include <vector>

#include "SourceScanner.h"

namespace kavo {

class BlockNode;
class TreeNode;

class DeferredBodies {
  public:
    DeferredBodies();
    ~DeferredBodies();
    DeferredBodies(const DeferredBodies&) = delete;
    DeferredBodies& operator=(const DeferredBodies&) = delete;

    // While the parser reads a body it may defer: its trees go to a zone of scratch memory.
    void beginScratch();
    // The body was read: its trees are given back (a clean body, which `add` records) or, when
    // `keep`, stay for the rest of the compile (a body that reported something keeps the trees
    // of its first reading).
    void endScratch(bool keep);
    // Records a body whose trees were given back: the empty block that stands for it in the
    // tree (same position, end and flags), the scanner at its opening brace and the parser's
    // nesting there.
    void add(TreeNode* placeholder, const SourceScanner::State& start, int nesting);
    // Keeps the source text the scanner read, for the second reading.
    void keepText(std::vector<uint8_t> text) { text_ = std::move(text); }

    // The bodies recorded.
    size_t size() const { return bodies_.size(); }
    bool loaded() const { return zone_ >= 0; }

    // Reads every body again, silently, into a zone of its own, and gives each placeholder the
    // statements of its body: the same trees the first reading made (its recovery included).
    // Once only; the kept text goes then.
    void load();
    // Gives the bodies' trees back (their placeholders are emptied); nothing may use them after.
    void unload();
    // The zone of the loaded bodies (-1 before load and after unload).
    int zone() const { return zone_; }

  private:
    struct Body {
        BlockNode* placeholder;
        SourceScanner::State start;
        int nesting;
    };
    std::vector<Body> bodies_;
    std::vector<uint8_t> text_;
    int zone_ = -1;
    bool unloaded_ = false;
    // The scratch zone of the first reading and the zone it replaced.
    int scratch_ = -1;
    int previous_ = -1;
};

}  // namespace kavo
