// TreeTags: the texts of the operator tags.
#include "TreeTags.h"

namespace kavo::TreeTags {

// Finds an operator's text by subtracting the first tag of its group from the tag, so the tables
// must keep the order of the constants in TreeTags.h: kUshr gives 43 - 30 = 13, which is ">>>".
const char* operatorText(int tag) {
    static const char* const binary[] = {"||", "&&", "==", "!=",  "<", ">", "<=", ">=", "|", "^",
                                         "&",  "<<", ">>", ">>>", "+", "-", "*",  "/",  "%"};
    static const char* const assignOps[] = {
        "|=", "^=", "&=", "<<=", ">>=", ">>>=", "+=", "-=", "*=", "/=", "%="};
    // Prefix and postfix forms share a text, so "++" and "--" stand here twice.
    static const char* const unary[] = {"+", "-", "!", "~", "++", "--", "++", "--"};
    if (tag >= kOr && tag <= kMod) return binary[tag - kOr];
    if (tag == kAssign) return "=";
    if (tag >= kFirstAssignOp && tag <= kLastAssignOp) return assignOps[tag - kFirstAssignOp];
    if (tag >= kPos && tag <= kPostDec) return unary[tag - kPos];
    return "";
}

}  // namespace kavo::TreeTags
