// DeferredBodies: scratch memory for the first reading of a body, and the second reading of
// every recorded body into a zone of the unit's own.
#include "DeferredBodies.h"

#include "BlockNode.h"
#include "CompileArena.h"
#include "CompilerUtil.h"
#include "Diagnostics.h"
#include "SourceParser.h"
#include "TreeBuildingActions.h"

namespace kavo {

DeferredBodies::DeferredBodies() = default;

DeferredBodies::~DeferredBodies() = default;

void DeferredBodies::beginScratch() {
    if (scratch_ < 0) scratch_ = CompileArena::newZone();
    previous_ = CompileArena::useZone(scratch_);
}

void DeferredBodies::endScratch(bool keep) {
    CompileArena::useZone(previous_);
    if (keep) {
        // The zone stays with its trees until the compile ends; the next body takes a new one.
        scratch_ = -1;
    } else {
        CompileArena::releaseZone(scratch_);
    }
}

void DeferredBodies::add(TreeNode* placeholder, const SourceScanner::State& start, int nesting) {
    CompilerUtil::check(placeholder->tag == TreeTags::kBlock);
    bodies_.push_back(Body{static_cast<BlockNode*>(placeholder), start, nesting});
}

void DeferredBodies::load() {
    if (zone_ >= 0 || bodies_.empty()) return;
    // The text goes once the bodies are read: a unit's bodies are read once.
    CompilerUtil::check(!unloaded_);
    // The scratch zone of the first reading is empty now: the bodies go there.
    zone_ = scratch_ >= 0 ? scratch_ : CompileArena::newZone();
    scratch_ = -1;
    struct Restore {
        int zone;
        bool silent;
        ~Restore() {
            CompileArena::useZone(zone);
            Diagnostics::silent = silent;
        }
    } restore{CompileArena::useZone(zone_), Diagnostics::silent};
    // Nothing is reported twice: the first reading of these bodies reported nothing.
    Diagnostics::silent = true;
    uint32_t asked = Diagnostics::asked;
    SourceScanner scanner(text_, SourceScanner::Resume{});
    TreeBuildingActions actions;
    SourceParser parser(&scanner, &actions);
    for (Body& body : bodies_) {
        scanner.restore(body.start);
        TreeNode* tree = parser.parseBodyAgain(body.nesting, body.placeholder->flags);
        CompilerUtil::check(tree->tag == TreeTags::kBlock);
        auto* block = static_cast<BlockNode*>(tree);
        CompilerUtil::check(block->position == body.placeholder->position &&
                            block->endPos == body.placeholder->endPos);
        body.placeholder->stats = std::move(block->stats);
    }
    CompilerUtil::check(asked == Diagnostics::asked);
    text_.clear();
    text_.shrink_to_fit();
}

void DeferredBodies::unload() {
    if (zone_ < 0) return;
    for (Body& body : bodies_) {
        body.placeholder->stats.clear();
        body.placeholder->stats.shrink_to_fit();
    }
    CompileArena::releaseZone(zone_);
    zone_ = -1;
    unloaded_ = true;
}

}  // namespace kavo
