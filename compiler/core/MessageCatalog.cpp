// MessageCatalog: the English texts of the 138 messages and their creation in ascending order.
#include "MessageCatalog.h"

#include <memory>
#include <vector>

#include "RuntimeProperties.h"

namespace kavo {

// Keeps one table row per message and turns the rows into CompilerMessage records when
// initStatics() or rebuild() runs. Each record is owned by one vector, listed in a second one for
// lookup, and published through the static named in its row. The statics start out null, so
// initStatics() has to run before other code uses a static, all() or byNumber(). A new message
// needs a declaration in the class, a definition here and a row in the table; without the row its
// static stays null.
const CompilerMessage* MessageCatalog::m100 = nullptr;
const CompilerMessage* MessageCatalog::m101 = nullptr;
const CompilerMessage* MessageCatalog::m102 = nullptr;
const CompilerMessage* MessageCatalog::m103 = nullptr;
const CompilerMessage* MessageCatalog::m104 = nullptr;
const CompilerMessage* MessageCatalog::m105 = nullptr;
const CompilerMessage* MessageCatalog::m106 = nullptr;
const CompilerMessage* MessageCatalog::m107 = nullptr;
const CompilerMessage* MessageCatalog::m108 = nullptr;
const CompilerMessage* MessageCatalog::m109 = nullptr;
const CompilerMessage* MessageCatalog::m110 = nullptr;
// First text with a placeholder: %1 takes the encoding. The texts of m100 to m110 are fixed and
// take nothing.
const CompilerMessage* MessageCatalog::m111 = nullptr;
const CompilerMessage* MessageCatalog::m112 = nullptr;
const CompilerMessage* MessageCatalog::m200 = nullptr;
const CompilerMessage* MessageCatalog::m201 = nullptr;
const CompilerMessage* MessageCatalog::m202 = nullptr;
const CompilerMessage* MessageCatalog::m203 = nullptr;
const CompilerMessage* MessageCatalog::m204 = nullptr;
const CompilerMessage* MessageCatalog::m205 = nullptr;
const CompilerMessage* MessageCatalog::m206 = nullptr;
const CompilerMessage* MessageCatalog::m207 = nullptr;
const CompilerMessage* MessageCatalog::m208 = nullptr;
const CompilerMessage* MessageCatalog::m209 = nullptr;
const CompilerMessage* MessageCatalog::m210 = nullptr;
const CompilerMessage* MessageCatalog::m211 = nullptr;
const CompilerMessage* MessageCatalog::m212 = nullptr;
// The text puts the quotes around %1 itself, so the argument is the bare word: case gives "'case'
// outside of switch".
const CompilerMessage* MessageCatalog::m213 = nullptr;
const CompilerMessage* MessageCatalog::m214 = nullptr;
const CompilerMessage* MessageCatalog::m215 = nullptr;
const CompilerMessage* MessageCatalog::m216 = nullptr;
const CompilerMessage* MessageCatalog::m217 = nullptr;
const CompilerMessage* MessageCatalog::m218 = nullptr;
const CompilerMessage* MessageCatalog::m219 = nullptr;
const CompilerMessage* MessageCatalog::m220 = nullptr;
const CompilerMessage* MessageCatalog::m221 = nullptr;
const CompilerMessage* MessageCatalog::m222 = nullptr;
// No space stands between "found" and %2, so a second argument that is not empty has to bring its
// own: "x" and " in C" give "x not found in C", while an empty one leaves "x not found".
const CompilerMessage* MessageCatalog::m300 = nullptr;
// The parentheses around %2 belong to the text, so the argument is the bare list of types. A text
// from MethodType::argsText() already has parentheses and would double them.
const CompilerMessage* MessageCatalog::m301 = nullptr;
const CompilerMessage* MessageCatalog::m302 = nullptr;
const CompilerMessage* MessageCatalog::m303 = nullptr;
// The two candidates are %2%3 and %4%5, each in two parts that join without a space. With f, f,
// (A), f and (B) the text reads "reference to f is ambiguous; both f(A) and f(B) match".
const CompilerMessage* MessageCatalog::m304 = nullptr;
const CompilerMessage* MessageCatalog::m305 = nullptr;
// %2 touches the word "access" and so does %3, so %2 has to end with a space and %3 to start with
// one: "x", "private " and " in C" give "x has private access in C".
const CompilerMessage* MessageCatalog::m306 = nullptr;
const CompilerMessage* MessageCatalog::m307 = nullptr;
const CompilerMessage* MessageCatalog::m308 = nullptr;
const CompilerMessage* MessageCatalog::m309 = nullptr;
const CompilerMessage* MessageCatalog::m310 = nullptr;
const CompilerMessage* MessageCatalog::m311 = nullptr;
const CompilerMessage* MessageCatalog::m312 = nullptr;
const CompilerMessage* MessageCatalog::m313 = nullptr;
const CompilerMessage* MessageCatalog::m350 = nullptr;
const CompilerMessage* MessageCatalog::m351 = nullptr;
const CompilerMessage* MessageCatalog::m352 = nullptr;
const CompilerMessage* MessageCatalog::m353 = nullptr;
// The found type is %1 and the required type %2; m355, m356 and m357 keep this order. Swapped
// arguments would still read well but state the opposite.
const CompilerMessage* MessageCatalog::m354 = nullptr;
const CompilerMessage* MessageCatalog::m355 = nullptr;
const CompilerMessage* MessageCatalog::m356 = nullptr;
const CompilerMessage* MessageCatalog::m357 = nullptr;
const CompilerMessage* MessageCatalog::m358 = nullptr;
const CompilerMessage* MessageCatalog::m359 = nullptr;
const CompilerMessage* MessageCatalog::m360 = nullptr;
// The order is the reverse of m354: what is required is %1 and what was found is %2, so an
// argument list written for m354 does not fit here.
const CompilerMessage* MessageCatalog::m361 = nullptr;
const CompilerMessage* MessageCatalog::m362 = nullptr;
const CompilerMessage* MessageCatalog::m363 = nullptr;
const CompilerMessage* MessageCatalog::m364 = nullptr;
const CompilerMessage* MessageCatalog::m365 = nullptr;
const CompilerMessage* MessageCatalog::m366 = nullptr;
const CompilerMessage* MessageCatalog::m367 = nullptr;
const CompilerMessage* MessageCatalog::m368 = nullptr;
// Fixed text that names no symbol; m368 is the one that does. The table writes it as two adjacent
// literals that the compiler joins, so the space at the end of the first one must stay.
const CompilerMessage* MessageCatalog::m369 = nullptr;
const CompilerMessage* MessageCatalog::m400 = nullptr;
const CompilerMessage* MessageCatalog::m401 = nullptr;
const CompilerMessage* MessageCatalog::m402 = nullptr;
const CompilerMessage* MessageCatalog::m403 = nullptr;
const CompilerMessage* MessageCatalog::m404 = nullptr;
const CompilerMessage* MessageCatalog::m405 = nullptr;
const CompilerMessage* MessageCatalog::m406 = nullptr;
const CompilerMessage* MessageCatalog::m407 = nullptr;
const CompilerMessage* MessageCatalog::m408 = nullptr;
const CompilerMessage* MessageCatalog::m409 = nullptr;
const CompilerMessage* MessageCatalog::m410 = nullptr;
const CompilerMessage* MessageCatalog::m450 = nullptr;
const CompilerMessage* MessageCatalog::m451 = nullptr;
const CompilerMessage* MessageCatalog::m452 = nullptr;
const CompilerMessage* MessageCatalog::m453 = nullptr;
const CompilerMessage* MessageCatalog::m454 = nullptr;
// The placeholders appear out of order: the overriding method is %1%2 although the text names it
// last. The overridden method is %4%5 here, but %3%4 in m456 and m458, so their argument lists are
// not interchangeable.
const CompilerMessage* MessageCatalog::m455 = nullptr;
// From here to m463 the messages come in pairs with the same placeholders: the even number says
// "override" and the next odd one "implement". A caller can choose the record by that case and
// pass the same arguments to either.
const CompilerMessage* MessageCatalog::m456 = nullptr;
const CompilerMessage* MessageCatalog::m457 = nullptr;
// %5 is the access that the other method had, as the text ends in "was %5"; the new, weaker access
// is not shown. m460 and m461 treat the return type in the same way.
const CompilerMessage* MessageCatalog::m458 = nullptr;
const CompilerMessage* MessageCatalog::m459 = nullptr;
const CompilerMessage* MessageCatalog::m460 = nullptr;
const CompilerMessage* MessageCatalog::m461 = nullptr;
const CompilerMessage* MessageCatalog::m462 = nullptr;
const CompilerMessage* MessageCatalog::m463 = nullptr;
const CompilerMessage* MessageCatalog::m464 = nullptr;
const CompilerMessage* MessageCatalog::m465 = nullptr;
const CompilerMessage* MessageCatalog::m466 = nullptr;
const CompilerMessage* MessageCatalog::m467 = nullptr;
const CompilerMessage* MessageCatalog::m468 = nullptr;
const CompilerMessage* MessageCatalog::m469 = nullptr;
const CompilerMessage* MessageCatalog::m470 = nullptr;
const CompilerMessage* MessageCatalog::m471 = nullptr;
const CompilerMessage* MessageCatalog::m472 = nullptr;
const CompilerMessage* MessageCatalog::m473 = nullptr;
const CompilerMessage* MessageCatalog::m474 = nullptr;
const CompilerMessage* MessageCatalog::m475 = nullptr;
const CompilerMessage* MessageCatalog::m476 = nullptr;
const CompilerMessage* MessageCatalog::m477 = nullptr;
const CompilerMessage* MessageCatalog::m478 = nullptr;
const CompilerMessage* MessageCatalog::m479 = nullptr;
const CompilerMessage* MessageCatalog::m480 = nullptr;
const CompilerMessage* MessageCatalog::m500 = nullptr;
const CompilerMessage* MessageCatalog::m550 = nullptr;
const CompilerMessage* MessageCatalog::m551 = nullptr;
const CompilerMessage* MessageCatalog::m552 = nullptr;
const CompilerMessage* MessageCatalog::m553 = nullptr;
const CompilerMessage* MessageCatalog::m554 = nullptr;
const CompilerMessage* MessageCatalog::m555 = nullptr;
const CompilerMessage* MessageCatalog::m700 = nullptr;
// %2 carries the cause after the colon, as it does in m702; the other texts from m700 to m705 have
// only %1.
const CompilerMessage* MessageCatalog::m701 = nullptr;
const CompilerMessage* MessageCatalog::m702 = nullptr;
const CompilerMessage* MessageCatalog::m703 = nullptr;
const CompilerMessage* MessageCatalog::m704 = nullptr;
const CompilerMessage* MessageCatalog::m705 = nullptr;
const CompilerMessage* MessageCatalog::m750 = nullptr;
const CompilerMessage* MessageCatalog::m800 = nullptr;
const CompilerMessage* MessageCatalog::m801 = nullptr;
const CompilerMessage* MessageCatalog::m802 = nullptr;
// Made together with the others in rebuild(), so the record already exists when memory runs out,
// and its fixed text needs no argument.
const CompilerMessage* MessageCatalog::m900 = nullptr;
const CompilerMessage* MessageCatalog::m901a = nullptr;
// Has the number and the arguments of m901a, with "(different in case only)" added to the text.
// Since byNumber(901) gives m901a, this record is reached through its static or through all().
const CompilerMessage* MessageCatalog::m901b = nullptr;
const CompilerMessage* MessageCatalog::m902a = nullptr;
// Shares only its number and the package in %1 with m902a: here %2 is an example class, there it
// is the cause of the read error. Choosing by number alone would put the wrong argument into the
// text.
const CompilerMessage* MessageCatalog::m902b = nullptr;
const CompilerMessage* MessageCatalog::m903 = nullptr;
const CompilerMessage* MessageCatalog::m904 = nullptr;
const CompilerMessage* MessageCatalog::m905 = nullptr;
const CompilerMessage* MessageCatalog::m906 = nullptr;

namespace {

// One table row, which ties a number and a text to the static that is to point at the record.
struct Entry {
    int32_t number;
    // Points at a string literal, which lives as long as the program, so every rebuild can read it
    // again.
    const char16_t* text;
    // Address of the static itself and not of a record, which lets rebuild() redirect the static
    // while the table stays constant.
    const CompilerMessage** slot;
};

// Rows must stay in ascending order of number, because rebuild() copies them in sequence and
// nothing sorts them afterwards. 901 and 902 have two rows each, and byNumber() stops at the
// earlier one, so the "a" row has to precede the "b" row. A slot belongs in one row only: a second
// row would overwrite the static with its own record.
const Entry kMessages[] = {
    {100, u"illegal character", &MessageCatalog::m100},
    {101, u"invalid escape character", &MessageCatalog::m101},
    {102, u"malformed floating point number", &MessageCatalog::m102},
    {103, u"malformed integer number", &MessageCatalog::m103},
    {104, u"integer number too large", &MessageCatalog::m104},
    {105, u"unclosed comment", &MessageCatalog::m105},
    {106, u"unclosed character literal", &MessageCatalog::m106},
    {107, u"no escape character allowed here", &MessageCatalog::m107},
    {108, u"numeric overflow", &MessageCatalog::m108},
    {109, u"numeric underflow", &MessageCatalog::m109},
    {110, u"empty character literal", &MessageCatalog::m110},
    {111, u"unsupported encoding: %1", &MessageCatalog::m111},
    {112, u"malformed input character in %1", &MessageCatalog::m112},
    {200, u"%1 expected", &MessageCatalog::m200},
    {201, u"'(' or '[' expected", &MessageCatalog::m201},
    {202, u"'class' or 'interface' expected", &MessageCatalog::m202},
    {203, u"illegal start of type", &MessageCatalog::m203},
    {204, u"illegal start of expression", &MessageCatalog::m204},
    {205, u"malformed declaration", &MessageCatalog::m205},
    {206, u"malformed expression", &MessageCatalog::m206},
    {207, u"not a statement", &MessageCatalog::m207},
    {208, u"repeated modifier", &MessageCatalog::m208},
    {209, u"'try' without 'catch' or 'finally'", &MessageCatalog::m209},
    {210, u"'else' without 'if'", &MessageCatalog::m210},
    {211, u"'finally' without 'try'", &MessageCatalog::m211},
    {212, u"'catch' without 'try'", &MessageCatalog::m212},
    {213, u"'%1' outside of switch", &MessageCatalog::m213},
    {214, u"missing initializer", &MessageCatalog::m214},
    {215, u"invalid method declaration; return type required", &MessageCatalog::m215},
    {216, u"illegal combination of modifiers: %1 and %2", &MessageCatalog::m216},
    {217, u"modifier %1 not allowed here", &MessageCatalog::m217},
    {218, u"obsolete syntax: '{' now required here", &MessageCatalog::m218},
    {219, u"obsolete syntax: `private protected' no longer supported, assuming `protected' instead",
     &MessageCatalog::m219},
    {220, u"basic type cannot be dereferenced", &MessageCatalog::m220},
    {221, u"illegal qualifier for super", &MessageCatalog::m221},
    {222, u"implementation restriction: interfaces cannot have inner classes",
     &MessageCatalog::m222},
    {300, u"%1 not found%2", &MessageCatalog::m300},
    {301, u"no constructor matching %1(%2) found in %3", &MessageCatalog::m301},
    {302, u"cannot access %1 %2; %3", &MessageCatalog::m302},
    {303, u"'%1' cannot be referenced from a static context", &MessageCatalog::m303},
    {304, u"reference to %1 is ambiguous; both %2%3 and %4%5 match", &MessageCatalog::m304},
    {305, u"ambiguous class reference: %1, %2", &MessageCatalog::m305},
    {306, u"%1 has %2access%3", &MessageCatalog::m306},
    {307, u"%1 is not public%2; cannot be accessed from outside package", &MessageCatalog::m307},
    {308, u"non-static %1 cannot be referenced from a static context", &MessageCatalog::m308},
    {309, u"cannot access %1 before superclass constructor has been called", &MessageCatalog::m309},
    {310, u"cannot reference %1 before superclass constructor has been called",
     &MessageCatalog::m310},
    {311, u"%1 is not public, therefore %2 cannot be accessed from outside package",
     &MessageCatalog::m311},
    {312, u"cannot make a static reference to non-static %1", &MessageCatalog::m312},
    {313, u"%1 not found%2 (fatal)", &MessageCatalog::m313},
    {350, u"%1 is declared final; cannot be assigned", &MessageCatalog::m350},
    {351, u"can't inherit from final %1", &MessageCatalog::m351},
    {352, u"abstract %1 cannot be accessed directly", &MessageCatalog::m352},
    {353, u"%1 is abstract; cannot be instantiated", &MessageCatalog::m353},
    {354, u"incompatible types; found: %1, required: %2", &MessageCatalog::m354},
    {355, u"possible loss of precision: %1, required: %2", &MessageCatalog::m355},
    {356, u"incompatible return type; found: %1, required: %2", &MessageCatalog::m356},
    {357, u"incompatible throws list; found: %1, required: %2", &MessageCatalog::m357},
    {358, u"'void' type not allowed here", &MessageCatalog::m358},
    {359, u"object type required, but %1 found", &MessageCatalog::m359},
    {360, u"unreported exception: %1; must be caught or declared to be thrown",
     &MessageCatalog::m360},
    {361, u"%1 required, but %2 found", &MessageCatalog::m361},
    {362, u"cyclic inheritance involving %1", &MessageCatalog::m362},
    {363, u"null cannot be dereferenced", &MessageCatalog::m363},
    {364, u"cannot cast %1 to %2", &MessageCatalog::m364},
    {365, u"cannot compare %1 with %2", &MessageCatalog::m365},
    {366, u"cyclic `this' constructor calls involving %1", &MessageCatalog::m366},
    {367, u"array type required for [] but %1 found", &MessageCatalog::m367},
    {368, u"%1%2 has been deprecated", &MessageCatalog::m368},
    {369,
     u"There have been deprecation warnings. Please consult the documentation for a better "
     u"alternative",
     &MessageCatalog::m369},
    {400, u"undefined label: %1", &MessageCatalog::m400},
    {401, u"break outside of loop or switch", &MessageCatalog::m401},
    {402, u"continue outside of loop", &MessageCatalog::m402},
    {403, u"not a loop label: %1", &MessageCatalog::m403},
    {404, u"can't return a value from method whose result type is void", &MessageCatalog::m404},
    {405, u"missing return value", &MessageCatalog::m405},
    {406, u"static initializer cannot return", &MessageCatalog::m406},
    {407, u"duplicate case label", &MessageCatalog::m407},
    {408, u"duplicate default label", &MessageCatalog::m408},
    {409, u"constant expression required", &MessageCatalog::m409},
    {410, u"duplicate label: %1", &MessageCatalog::m410},
    {450, u"duplicate definition of %1%2", &MessageCatalog::m450},
    {451, u"duplicate definition of class %1", &MessageCatalog::m451},
    {452, u"no interface allowed here", &MessageCatalog::m452},
    {453, u"not an interface", &MessageCatalog::m453},
    {454, u"%1 should be declared abstract; it does not define %2%3", &MessageCatalog::m454},
    {455, u"%3 %4%5 cannot be overridden by %1%2", &MessageCatalog::m455},
    {456, u"static %1%2 cannot override %3%4", &MessageCatalog::m456},
    {457, u"static %1%2 cannot implement %3%4", &MessageCatalog::m457},
    {458, u"%1%2 cannot override %3%4 with weaker access privileges, was %5",
     &MessageCatalog::m458},
    {459, u"%1%2 cannot implement %3%4 with weaker access privileges, was %5",
     &MessageCatalog::m459},
    {460, u"%1%2 cannot override %3%4 with different return type, was %5", &MessageCatalog::m460},
    {461, u"%1%2 cannot implement %3%4 with different return type, was %5", &MessageCatalog::m461},
    {462, u"%1%2 cannot override %3%4, overridden method does not throw %5", &MessageCatalog::m462},
    {463, u"%1%2 cannot implement %3%4, implemented method does not throw %5",
     &MessageCatalog::m463},
    {464, u"missing method body, or declare as abstract", &MessageCatalog::m464},
    {465, u"%1 cannot have body", &MessageCatalog::m465},
    {466, u"method does not return a value", &MessageCatalog::m466},
    {467, u"double import: %1", &MessageCatalog::m467},
    {468, u"not a package: %1", &MessageCatalog::m468},
    {469, u"%1 is already defined%2", &MessageCatalog::m469},
    {470, u"final variable needs an initializer", &MessageCatalog::m470},
    {471, u"class %1 clashes with imported %2", &MessageCatalog::m471},
    {472, u"%1 repeated", &MessageCatalog::m472},
    {473, u"%1 is a package; cannot be imported", &MessageCatalog::m473},
    {474, u"package and class have same name: %1", &MessageCatalog::m474},
    {475, u"class %1 is public; should be declared in a file named %2", &MessageCatalog::m475},
    {476, u"inner classes cannot have static members", &MessageCatalog::m476},
    {477, u"anonymous class implements interface; cannot have arguments", &MessageCatalog::m477},
    {478, u"enclosing %1 of %2 is not in scope", &MessageCatalog::m478},
    {479, u"illegal qualifier; %1 is not an inner class", &MessageCatalog::m479},
    {480, u"local %1 is accessed from within inner class; needs to be declared final",
     &MessageCatalog::m480},
    {500, u"cannot compute value of expression: %1", &MessageCatalog::m500},
    {550, u"statement not reachable", &MessageCatalog::m550},
    {551, u"catch is unreachable", &MessageCatalog::m551},
    {552, u"illegal forward reference", &MessageCatalog::m552},
    {553, u"%1 might not have been initialized", &MessageCatalog::m553},
    {554, u"final %1 might already have been assigned to", &MessageCatalog::m554},
    {555, u"%1 is not final, cannot be accessed from an inner class", &MessageCatalog::m555},
    {700, u"can't read: %1", &MessageCatalog::m700},
    {701, u"error writing %1: %2", &MessageCatalog::m701},
    {702, u"error importing %1: %2", &MessageCatalog::m702},
    {703, u"error reading directory: %1", &MessageCatalog::m703},
    {704, u"cannot access directory %1", &MessageCatalog::m704},
    {705, u"missing output directory: %1", &MessageCatalog::m705},
    {750, u"initialization error: %1", &MessageCatalog::m750},
    {800, u"not a valid line for an expression", &MessageCatalog::m800},
    {801, u"expression cannot be evaluated", &MessageCatalog::m801},
    {802, u"not supported: remote method calls", &MessageCatalog::m802},
    {900, u"out of memory", &MessageCatalog::m900},
    {901, u"package %1 stated in source %2 does not match directory %3", &MessageCatalog::m901a},
    {901, u"package %1 stated in source %2 does not match directory %3 (different in case only)",
     &MessageCatalog::m901b},
    {902, u"error reading dependency file for package %1: %2", &MessageCatalog::m902a},
    {902, u"missing sources in package %1, e.g. for class %2; assuming package is stable",
     &MessageCatalog::m902b},
    {903, u"source of class %1 is missing", &MessageCatalog::m903},
    {904, u"class %1 has changed in stable package, marking package %2 unstable",
     &MessageCatalog::m904},
    {905, u"package %1 does not exist or does not define any classes", &MessageCatalog::m905},
    {906,
     u"source %1 cannot be found on sourcepath by appending %2 to each sourcepath entry; verify "
     u"sourcepath (use -verbose on the command line)",
     &MessageCatalog::m906},
};

// Holding the records by pointer keeps their addresses valid when the vector grows, which the
// statics rely on. Nothing is removed: after initStatics() and one more rebuild() there are 276
// records, of which the last 138 are current. Being non-empty also tells initStatics() that the
// messages exist.
std::vector<std::unique_ptr<CompilerMessage>> messages;  // owns every record made
// Holds the current records only, in table order and without owning them. all() and byNumber()
// read this list, so records from an earlier build do not turn up there.
std::vector<const CompilerMessage*> ordered;

}  // namespace

// Works once: a later call returns at the guard and does not read the properties again. A
// rebuild() made beforehand fills the vector too, so this call would then skip loading the
// localised texts.
void MessageCatalog::initStatics() {
    if (!messages.empty()) return;
    // Either property may be absent; the call below then passes an empty string in its place.
    auto language = RuntimeProperties::system().getProperty(u"user.language");
    auto home = RuntimeProperties::systemProperty(u"pravonix.home");
    // Has to come before rebuild(), which constructs the records; texts loaded later would need
    // another rebuild() to take effect.
    CompilerMessage::loadLocalisedTexts(language ? *language : u"", home ? *home : "");
    rebuild();
}

// Makes a new record for each row and moves the static in that row to it. A span obtained from
// all() before the call must be fetched again, since the list under it is cleared and refilled.
void MessageCatalog::rebuild() {
    // Earlier records stay alive: code may still hold them.
    ordered.clear();
    for (const Entry& e : kMessages) {
        // The vector takes ownership first, and the plain address is then read back from it. For
        // the first row that address ends up both in m100 and at index 0 of the ordered list.
        messages.push_back(std::make_unique<CompilerMessage>(e.number, e.text, u""));
        *e.slot = messages.back().get();
        ordered.push_back(messages.back().get());
    }
}

// Returns a view of the list, not a copy. It is empty before the messages are made and has 138
// elements afterwards, from m100 to m906.
std::span<const CompilerMessage* const> MessageCatalog::all() {
    return ordered;
}

// Scans the current list from the front, so for a number that two messages share the earlier row
// wins: 901 gives m901a and 902 gives m902a.
const CompilerMessage* MessageCatalog::byNumber(int32_t number) {
    for (const CompilerMessage* m : ordered) {
        if (m->getNumber() == number) return m;
    }
    // Reached for a number in a gap, such as 113, and for every number while no messages have been
    // made, so callers have to check for null.
    return nullptr;
}

}  // namespace kavo
