#include "tools/SampleTexts.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Gumps/BookArchive.h"
#include "core/CrashBox.h"
#include "core/GameState.h"
#include "core/RegistryManager.h"
#include "shell/KeyNames.h"
#include "shell/KeymapManager.h"
#include "talk/LineTranslation.h"
#include "talk/TextManager.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestPaths.h"
#include "tools/SampleWorld.h"
#include "ui/MerchantList.h"

namespace {

// The sample texts read from their source and written into the game folder.
void writeSampleTexts(SampleTexts& source, const testsupport::TempDir& game)
{
    std::string error;
    ASSERT_TRUE(source.parseFile(SAMPLE_TEXTS_SOURCE, error)) << error;
    std::filesystem::create_directories(game.file("static"));
    std::string failedPath;
    ASSERT_TRUE(source.write(game.path(), failedPath)) << failedPath;
}

TEST(SampleTexts, TheGameReadsTheBuiltKeyMapTextsAndNames)
{
    SampleTexts source;
    testsupport::TempDir game;
    ASSERT_NO_FATAL_FAILURE(writeSampleTexts(source, game));

    // Every binding of the file reaches its command: none is reserved or unknown.
    KeymapManager keys;
    keys.readFileAt(game.file("default.kmp"));
    int bindings = 0;
    for (const SampleTexts::Section& section : source.keymap) {
        for (const SampleTexts::Binding& binding : section.bindings) {
            std::string text = binding.key;
            const std::uint16_t code = parseKeyCombination(text);
            ASSERT_NE(code, 0) << binding.key;
            const KeyCommand* command = keys.findCommand(binding.command.c_str());
            ASSERT_NE(command, nullptr) << binding.command;
            EXPECT_TRUE(command->hasBinding(code)) << binding.key << " = " << binding.command;
            ++bindings;
        }
    }
    EXPECT_GT(bindings, 50);
    EXPECT_EQ(keys.findCommandByCode(0x2C)->name, "take_screenshot");

    const std::string savedFolder = dataFolder;
    dataFolder = game.path();
    TextManager::open(false);
    for (const SampleTexts::Text& text : source.texts) {
        std::int32_t id = 0;
        std::int32_t length = 0;
        ASSERT_TRUE(TextManager::findTextId(text.key.c_str(), id)) << text.key;
        ASSERT_TRUE(TextManager::getTextLength(id, length));
        EXPECT_EQ(length, static_cast<std::int32_t>(text.text.size()));
    }
    for (const SampleTexts::Text& text : source.miscTexts) {
        std::int32_t length = 0;
        ASSERT_TRUE(TextManager::getMiscTextLength(text.number, length)) << text.number;
        std::vector<std::uint16_t> read(static_cast<std::size_t>(length));
        ASSERT_TRUE(TextManager::readMiscText(text.number, read.data()));
        EXPECT_EQ(std::string(read.begin(), read.end()), text.text);
    }
    TextManager::close();
    dataFolder = savedFolder;

    RegistryManager registry(game.file("static/registry.txt"));
    for (const SampleTexts::Name& name : source.registry)
        EXPECT_EQ(registry.lookUp(name.name.c_str()), name.number) << name.name;
    EXPECT_EQ(registry.size(), source.registry.size());
}

// With the sample's key table open, a talk line without its entry is reported (and shown in
// English); a line that has one is not. Without a key table nothing is reported.
TEST(SampleTexts, ALineWithoutItsTextEntryIsReported)
{
    SampleTexts source;
    testsupport::TempDir game;
    ASSERT_NO_FATAL_FAILURE(writeSampleTexts(source, game));
    std::vector<std::string> log;
    LogSink previous = setLogSink([&](const char* text) { log.emplace_back(text); });
    const std::string savedFolder = dataFolder;
    TextManager::close();
    EXPECT_STREQ(translateUiLine("No such remark.")->getText(), "No such remark.");
    EXPECT_TRUE(log.empty());
    dataFolder = game.path();
    TextManager::open(false);
    const std::string listed = "Vudizor told me the mantra of humility: tor.";
    EXPECT_NE(translateUiLine(listed.c_str())->getTranslation(), nullptr);
    EXPECT_TRUE(log.empty());
    EXPECT_STREQ(translateUiLine("No such remark.")->getText(), "No such remark.");
    TextManager::close();
    dataFolder = savedFolder;
    setLogSink(std::move(previous));
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].substr(0, log[0].find_last_not_of('\n') + 1), "talk: no text for \"UI : No such remark.\"");
}

// The book archive holds the journal's texts, a book, a scroll stored in UTF-16, a note of two
// lines and a merchant's list; each reads back as the text of its file with the markup converted.
TEST(SampleTexts, TheBookArchiveHoldsTheBookTexts)
{
    SampleTexts source;
    testsupport::TempDir game;
    ASSERT_NO_FATAL_FAILURE(writeSampleTexts(source, game));
    ASSERT_TRUE(BookArchive::open(game.file("static/books-en.flx")));
    for (int number : {1, 2, 340, 341, 620, 621, 622, 623}) {
        SCOPED_TRACE(number);
        EXPECT_NE(BookArchive::readText(number), BookArchive::BlankText);
    }
    EXPECT_EQ(BookArchive::readText(622), "Meet me at the waystone at dusk.\nBring the key.\n");
    // The UTF-16 scroll converts back, its markup too: font 12, the heading, font 11.
    EXPECT_EQ(BookArchive::readText(621).rfind("\x0C\x0C" "A Proclamation\x0C\x0B", 0), 0u);
    EXPECT_EQ(BookArchive::readText(3), BookArchive::BlankText);
    BookArchive::close();

    SampleTexts outside;
    std::string error;
    EXPECT_FALSE(outside.parse(R"({"keymap": {}, "texts": [], "miscTexts": [], "registry": [],
                                   "books": [{"number": 5, "file": "../secret.txt"}]})",
                               error));
    EXPECT_NE(error.find("books[0].file"), std::string::npos) << error;
}

// The merchant lists the Thornwick and gargoyle-city talks open (provisions, drinks, bows, what
// James buys, Grond's goods and what he buys) name sample item types with prices.
TEST(SampleTexts, TheTalksMerchantListsNameSampleTypes)
{
    SampleTexts source;
    testsupport::TempDir game;
    ASSERT_NO_FATAL_FAILURE(writeSampleTexts(source, game));
    SampleWorld world;
    std::string error;
    ASSERT_TRUE(world.parseFile(SAMPLE_WORLD_SOURCE, error)) << error;
    ASSERT_TRUE(BookArchive::open(game.file("static/books-en.flx")));
    for (int number : {177, 178, 180, 207, 224, 347}) {
        SCOPED_TRACE(number);
        const std::vector<MerchantItem> items = MerchantList::parse(BookArchive::readText(number));
        EXPECT_FALSE(items.empty());
        for (const MerchantItem& item : items) {
            EXPECT_NE(world.findType(item.type), nullptr) << item.type;
            EXPECT_GT(item.price, 0) << item.type;
        }
    }
    BookArchive::close();
}

TEST(SampleTexts, ParseNamesTheOffendingEntry)
{
    const struct {
        const char* json;
        const char* message;
    } cases[] = {
        {R"({"keymap": {"Cheat Commands": [["a"]]}, "texts": [], "miscTexts": [], "registry": []})",
         "keymap.Cheat Commands[0]: is not a pair"},
        {R"({"keymap": {}, "texts": [], "miscTexts": [{"number": 3, "text": "a"}, {"number": 3, "text": "b"}],
            "registry": []})",
         "miscTexts[1]: text 3 is listed twice"},
        {R"({"keymap": {}, "texts": [], "miscTexts": [], "registry": [{"number": 0, "name": "HEAD"}]})",
         "registry[0].number: 0 is outside"},
    };
    for (const auto& c : cases) {
        SampleTexts texts;
        std::string error;
        EXPECT_FALSE(texts.parse(c.json, error));
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
}

} // namespace
