// Tests of the message catalogue: numbering, warnings' texts and KAVO.properties localisation.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

#include "MessageCatalog.h"

namespace kavo {
namespace {

TEST(MessageCatalog, HasAllMessagesInAscendingOrder) {
    auto all = MessageCatalog::all();
    ASSERT_EQ(all.size(), 138u);
    for (size_t i = 1; i < all.size(); ++i) EXPECT_LE(all[i - 1]->getNumber(), all[i]->getNumber());
    std::multiset<int32_t> numbers;
    for (const auto* m : all) {
        numbers.insert(m->getNumber());
        EXPECT_EQ(m->getExtra(), u"");
    }
    EXPECT_EQ(numbers.count(901), 2u);
    EXPECT_EQ(numbers.count(902), 2u);
    EXPECT_EQ(MessageCatalog::m100->getText(), u"illegal character");
    EXPECT_EQ(MessageCatalog::m366->getText(), u"cyclic `this' constructor calls involving %1");
    EXPECT_EQ(MessageCatalog::m906->getNumber(), 906);
    EXPECT_EQ(MessageCatalog::byNumber(300), MessageCatalog::m300);
    EXPECT_EQ(MessageCatalog::byNumber(999), nullptr);
}

class Localisation : public ::testing::Test {
  protected:
    void TearDown() override {
        CompilerMessage::clearLocalisedTexts();
        MessageCatalog::rebuild();
    }
};

TEST_F(Localisation, PropertiesReplaceTextsWhenLanguageIsNotEnglish) {
    ASSERT_TRUE(CompilerMessage::loadLocalisedTexts(u"de", KAVO_TEST_DATA "/home"));
    MessageCatalog::rebuild();
    EXPECT_EQ(MessageCatalog::m300->getText(), u"%1 nicht gefunden%2");
    EXPECT_EQ(MessageCatalog::m901a->getText(), u"Paket %1 pa\u00dft nicht");
    EXPECT_EQ(MessageCatalog::m901b->getText(), u"Paket %1 pa\u00dft nicht");
    EXPECT_EQ(MessageCatalog::m100->getText(), u"illegal character");  // no entry: English stays
    // A message made without localisation keeps its text.
    CompilerMessage derived(300, u"x not found", u"", false);
    EXPECT_EQ(derived.getText(), u"x not found");
}

TEST_F(Localisation, EnglishMissingHomeOrMissingFileKeepTheEnglishTexts) {
    const std::pair<std::u16string, std::string> cases[] = {
        {u"en", KAVO_TEST_DATA "/home"},
        {u"de", ""},
        {u"de", KAVO_TEST_DATA "/no-such-home"},
    };
    for (const auto& [language, home] : cases) {
        EXPECT_FALSE(CompilerMessage::loadLocalisedTexts(language, home)) << home;
        MessageCatalog::rebuild();
        EXPECT_EQ(MessageCatalog::m300->getText(), u"%1 not found%2");
        CompilerMessage::clearLocalisedTexts();
    }
}

}  // namespace
}  // namespace kavo

namespace kavo {
namespace {

// The start-up path as a whole: the CTest case that runs this program under Wine with a German
// locale and PRAVONIX_HOME naming tests/data/home sets KAVO_EXPECT_LOCALISED; elsewhere the
// English texts stand (natively user.language is always "en").
TEST(MessageCatalogStartup, LocalisedWhenTheUserLanguageIsNotEnglish) {
    const char* expect = std::getenv("KAVO_EXPECT_LOCALISED");
    if (expect == nullptr) {
#ifndef _WIN32
        EXPECT_FALSE(CompilerMessage::localised());
        EXPECT_EQ(MessageCatalog::m300->getText(), u"%1 not found%2");
#endif
        return;
    }
    EXPECT_TRUE(CompilerMessage::localised());
    EXPECT_EQ(MessageCatalog::m300->getText(), u"%1 nicht gefunden%2");
    EXPECT_EQ(MessageCatalog::m100->getText(), u"illegal character");
}

}  // namespace
}  // namespace kavo
