// LookupFailure: the not-found report (300) shared by variables, methods and classes.
#include "LookupFailure.h"

#include "ClassNaming.h"
#include "ClassSymbol.h"
#include "CompilerUtil.h"
#include "Diagnostics.h"
#include "MessageCatalog.h"
#include "Name.h"
#include "Type.h"

namespace kavo {

// Words the shared "not found" error from the failure's kind, the name, the class searched and the
// argument types. It stays silent when the name or an argument type is already erroneous, and
// describes a failed constructor lookup by its class instead of the internal method name.
LookupFailure::LookupFailure(int kind) : Symbol(0, kind, nullptr, nullptr, nullptr) {}

void LookupFailure::init(int newKind) {
    kind = newKind;
}

void LookupFailure::report(int position, ClassSymbol* site, const std::vector<Type*>* argTypes,
                           Name* name) {
    if (name == CompilerUtil::errorName) return;
    // A method that no erroneous argument fits follows from an error already reported.
    if (argTypes)
        for (Type* t : *argTypes)
            if (t->tag == TypeTags::kAny) return;
    std::u16string word = kind == FailureKinds::kMissingVariable ? u"variable"
                          : kind == FailureKinds::kMissingMethod ? u"method"
                          : kind == FailureKinds::kMissingClass  ? u"class"
                                                                 : u"identifier";
    std::u16string subject = name ? name->toString() : u"";
    size_t firstArg = 0;
    if (name == CompilerUtil::initName && site) {
        word = u"constructor";
        subject = site->name ? site->name->toString() : u"";
        if (site->isInnerInstanceClass()) {
            if (ClassNaming* record = ClassNaming::find(site->qualifiedName))
                subject = record->simpleName->toString();
            // The first argument type is then the outer instance, shown as a prefix and left out
            // of the list: Outer and int for Inner give "constructor (Outer)Inner(int)".
            if (argTypes && !argTypes->empty()) {
                subject = u"(" + (*argTypes)[0]->toString() + u")" + subject;
                firstArg = 1;
            }
        }
    }
    std::u16string text = word + u" " + subject;
    // An empty list still prints "()", while a null one, as for a variable, prints nothing.
    if (argTypes) {
        std::vector<std::u16string> args;
        for (size_t i = firstArg; i < argTypes->size(); ++i)
            args.push_back((*argTypes)[i]->toString());
        text += u"(" + CompilerUtil::join(args) + u")";
    }
    std::u16string where;
    // A class without a name, such as an anonymous one, gets no "in" part.
    if (site && site->name && site->name->length() > 0) where = u" in " + site->toString();
    Diagnostics::error(position, MessageCatalog::m300, text, where);
}

}  // namespace kavo
