// MessageCatalog: the 138 numbered messages of kavo, created once at start-up.
#pragma once

#include <cstdint>
#include <span>

#include "CompilerMessage.h"

namespace kavo {

// One static per message, named after its number; 901 and 902 each name two messages (a, b).
class MessageCatalog {
  public:
    // Loads the localised texts (unless user.language is "en"), then creates every message.
    static void initStatics();
    // Creates the messages again from the current localised texts (only tests need this).
    static void rebuild();
    // Every message in ascending order of number.
    static std::span<const CompilerMessage* const> all();
    // The first message with the number; none when no message has it.
    static const CompilerMessage* byNumber(int32_t number);

    // Null until the messages have been made, like the statics below, so code that runs earlier
    // must not dereference it. rebuild() points it at a new record, so read the static at each use
    // instead of keeping a copy when the current text matters.
    static const CompilerMessage* m100;
    static const CompilerMessage* m101;
    static const CompilerMessage* m102;
    static const CompilerMessage* m103;
    static const CompilerMessage* m104;
    static const CompilerMessage* m105;
    static const CompilerMessage* m106;
    static const CompilerMessage* m107;
    static const CompilerMessage* m108;
    static const CompilerMessage* m109;
    static const CompilerMessage* m110;
    static const CompilerMessage* m111;
    static const CompilerMessage* m112;
    // The numbers leave gaps: this message directly follows m112 and stands at index 13 of all().
    // A number identifies a message and cannot serve as an index.
    static const CompilerMessage* m200;
    static const CompilerMessage* m201;
    static const CompilerMessage* m202;
    static const CompilerMessage* m203;
    static const CompilerMessage* m204;
    static const CompilerMessage* m205;
    static const CompilerMessage* m206;
    static const CompilerMessage* m207;
    static const CompilerMessage* m208;
    static const CompilerMessage* m209;
    static const CompilerMessage* m210;
    static const CompilerMessage* m211;
    static const CompilerMessage* m212;
    static const CompilerMessage* m213;
    static const CompilerMessage* m214;
    static const CompilerMessage* m215;
    static const CompilerMessage* m216;
    static const CompilerMessage* m217;
    static const CompilerMessage* m218;
    static const CompilerMessage* m219;
    static const CompilerMessage* m220;
    static const CompilerMessage* m221;
    static const CompilerMessage* m222;
    // Reads like m313 except for the closing "(fatal)" there, yet the two are separate records
    // with separate numbers, so a test for one does not match the other.
    static const CompilerMessage* m300;
    static const CompilerMessage* m301;
    static const CompilerMessage* m302;
    static const CompilerMessage* m303;
    static const CompilerMessage* m304;
    static const CompilerMessage* m305;
    static const CompilerMessage* m306;
    static const CompilerMessage* m307;
    static const CompilerMessage* m308;
    static const CompilerMessage* m309;
    static const CompilerMessage* m310;
    static const CompilerMessage* m311;
    static const CompilerMessage* m312;
    static const CompilerMessage* m313;
    static const CompilerMessage* m350;
    static const CompilerMessage* m351;
    static const CompilerMessage* m352;
    static const CompilerMessage* m353;
    static const CompilerMessage* m354;
    static const CompilerMessage* m355;
    static const CompilerMessage* m356;
    static const CompilerMessage* m357;
    static const CompilerMessage* m358;
    static const CompilerMessage* m359;
    static const CompilerMessage* m360;
    static const CompilerMessage* m361;
    static const CompilerMessage* m362;
    static const CompilerMessage* m363;
    static const CompilerMessage* m364;
    static const CompilerMessage* m365;
    static const CompilerMessage* m366;
    static const CompilerMessage* m367;
    static const CompilerMessage* m368;
    static const CompilerMessage* m369;
    // This text, m403 and m410 take the name of the label as %1; the other texts from m401 to m409
    // are fixed.
    static const CompilerMessage* m400;
    static const CompilerMessage* m401;
    static const CompilerMessage* m402;
    static const CompilerMessage* m403;
    static const CompilerMessage* m404;
    static const CompilerMessage* m405;
    static const CompilerMessage* m406;
    static const CompilerMessage* m407;
    static const CompilerMessage* m408;
    static const CompilerMessage* m409;
    static const CompilerMessage* m410;
    // Duplicates have several texts: this one and m469 take a name with a second part joined to
    // it, while m451 takes the class name alone.
    static const CompilerMessage* m450;
    static const CompilerMessage* m451;
    static const CompilerMessage* m452;
    static const CompilerMessage* m453;
    static const CompilerMessage* m454;
    static const CompilerMessage* m455;
    static const CompilerMessage* m456;
    static const CompilerMessage* m457;
    static const CompilerMessage* m458;
    static const CompilerMessage* m459;
    static const CompilerMessage* m460;
    static const CompilerMessage* m461;
    static const CompilerMessage* m462;
    static const CompilerMessage* m463;
    static const CompilerMessage* m464;
    static const CompilerMessage* m465;
    static const CompilerMessage* m466;
    static const CompilerMessage* m467;
    static const CompilerMessage* m468;
    static const CompilerMessage* m469;
    static const CompilerMessage* m470;
    static const CompilerMessage* m471;
    static const CompilerMessage* m472;
    static const CompilerMessage* m473;
    static const CompilerMessage* m474;
    // %2 is the name of the file in which the class should be declared, not of the file in which
    // it was found.
    static const CompilerMessage* m475;
    static const CompilerMessage* m476;
    static const CompilerMessage* m477;
    static const CompilerMessage* m478;
    static const CompilerMessage* m479;
    static const CompilerMessage* m480;
    static const CompilerMessage* m500;
    static const CompilerMessage* m550;
    static const CompilerMessage* m551;
    static const CompilerMessage* m552;
    static const CompilerMessage* m553;
    static const CompilerMessage* m554;
    // Close in meaning to m480, which speaks of a local and asks for it to be declared final. They
    // are separate records, so code that looks for this condition has to consider both numbers.
    static const CompilerMessage* m555;
    static const CompilerMessage* m700;
    static const CompilerMessage* m701;
    static const CompilerMessage* m702;
    static const CompilerMessage* m703;
    static const CompilerMessage* m704;
    static const CompilerMessage* m705;
    static const CompilerMessage* m750;
    // The texts of m800 to m802 are fixed; m500, in contrast, shows the expression concerned as
    // %1.
    static const CompilerMessage* m800;
    static const CompilerMessage* m801;
    static const CompilerMessage* m802;
    static const CompilerMessage* m900;
    // The letter exists only in the name of the static: this record and m901b are both created
    // with 901, so code that must tell them apart has to compare the pointer with the static and
    // not the number.
    static const CompilerMessage* m901a;
    static const CompilerMessage* m901b;
    static const CompilerMessage* m902a;
    static const CompilerMessage* m902b;
    static const CompilerMessage* m903;
    // %1 is the class that changed and %2 the package that is marked unstable.
    static const CompilerMessage* m904;
    static const CompilerMessage* m905;
    // Last in all(), at index 137. A message with a higher number needs its table row after this
    // one's, or the ascending order is lost.
    static const CompilerMessage* m906;
};

}  // namespace kavo
