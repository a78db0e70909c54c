#include "platform/settings_store.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <vector>

#include "platform/core/log.h"
#include "temp_folder.h"

namespace {

using platform::SettingsStore;
using platform::log::CaptureSink;
using platform::log::Level;
using settings_test::ReadFile;
using settings_test::TempFolder;
using settings_test::WriteFile;

class SettingsStoreTest : public ::testing::Test {
protected:
    void SetUp() override { platform::log::SetQuiet(true); }
    std::filesystem::path File() const { return folder_.Path() / "settings.txt"; }
    TempFolder folder_;
};

// Keys and texts that the escaping must carry through unchanged.
const std::string kAwkward[] = {"",
                                "plain",
                                "tab\there",
                                "new\nline",
                                "cr\rhere",
                                "back\\slash",
                                "\\t literal",
                                "Größe ✓ 日本",
                                std::string("nul\0in", 6)};

TEST_F(SettingsStoreTest, ValuesOfEveryTypeSurviveSaveAndReload) {
    {
        SettingsStore store(File());
        store.SetInt("BuilderIndex", 42);
        store.SetInt("min", INT_MIN);
        store.SetFloat("pi", 3.14159274f);
        store.SetFloat("tiny", std::numeric_limits<float>::denorm_min());
        store.SetFloat("inf", std::numeric_limits<float>::infinity());
        int i = 0;
        for (const std::string& text : kAwkward) store.SetString(text, text + std::to_string(i++));
        ASSERT_TRUE(store.Save());
    }
    SettingsStore again(File());
    EXPECT_EQ(again.GetInt("BuilderIndex"), 42);
    EXPECT_EQ(again.GetInt("min"), INT_MIN);
    EXPECT_EQ(again.GetFloat("pi"), 3.14159274f);
    EXPECT_EQ(again.GetFloat("tiny"), std::numeric_limits<float>::denorm_min());
    EXPECT_TRUE(std::isinf(again.GetFloat("inf")));
    int i = 0;
    for (const std::string& text : kAwkward) EXPECT_EQ(again.GetString(text), text + std::to_string(i++)) << text;
    EXPECT_EQ(again.Size(), 5u + std::size(kAwkward));
}

TEST_F(SettingsStoreTest, GettersGiveTheFallbackForAbsentKeysAndOtherTypes) {
    SettingsStore store;
    store.SetInt("int", 7);
    store.SetString("text", "7");
    EXPECT_EQ(store.GetInt("absent"), 0);
    EXPECT_EQ(store.GetInt("absent", 5), 5);
    EXPECT_EQ(store.GetFloat("int", 1.5f), 1.5f);
    EXPECT_EQ(store.GetInt("text", -1), -1);
    EXPECT_EQ(store.GetString("int", "none"), "none");
    store.SetString("int", "now text");  // a setter replaces the entry whatever its type
    EXPECT_EQ(store.GetString("int"), "now text");
    store.DeleteKey("int");
    EXPECT_FALSE(store.HasKey("int"));
    EXPECT_TRUE(store.HasKey("text"));
}

TEST_F(SettingsStoreTest, WritesTheDocumentedLineFormat) {
    SettingsStore store;
    store.SetString("b\tkey", "x\\y\nz");
    store.SetInt("a", -3);
    store.SetFloat("c", 0.1f);
    EXPECT_EQ(store.ToText(), "dotpath-settings 1\ni\ta\t-3\ns\tb\\tkey\tx\\\\y\\nz\nf\tc\t0.1\n");
}

TEST_F(SettingsStoreTest, BadLinesAreDroppedAndEveryLineThatReadsIsKept) {
    const std::string header = "dotpath-settings 1\n";
    const std::string good = "i\tgood\t7\n";
    struct Case {
        std::string text;
        std::vector<std::string> kept;  // keys
        bool clean;
    };
    const Case cases[] = {
        {"", {}, false},                                                               // empty
        {"settings 1\n" + good, {}, false},                                            // not a settings file
        {header + good + "i\tk\t1", {"good"}, false},                                  // torn last line
        {header + "i\tk\n" + good, {"good"}, false},                                   // no value field
        {header + "x\tk\t1\n" + good, {"good"}, false},                                // unknown type
        {header + "i\tk\t1.5\n" + good, {"good"}, false},                              // not an integer
        {header + "i\tk\t99999999999\n" + good, {"good"}, false},                      // out of range
        {header + "f\tk\t1.5x\n" + good, {"good"}, false},                             // trailing garbage
        {header + "s\tk\\q\tv\n" + good, {"good"}, false},                             // bad escape
        {header + "s\tk\tv\\\n" + good, {"good"}, false},                              // escape cut short
        {header + "i\tgood\t7\ni\tgood\t2\n", {"good"}, false},                        // repeated key: the first wins
        {header + "\n" + good, {"good"}, false},                                       // empty line
        {"dotpath-settings 1\r\ni\tgood\t7\r\ns\tk\ta\\rb\r\n", {"good", "k"}, true},  // CRLF
        {header, {}, true},
        {header + "s\t\t\n", {""}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        SettingsStore store;
        store.SetInt("old", 1);
        std::string error;
        EXPECT_EQ(store.LoadFromText(c.text, &error), c.clean);
        EXPECT_EQ(error.empty(), c.clean) << error;
        EXPECT_EQ(store.Keys(), c.kept);
        if (store.HasKey("good")) {
            EXPECT_EQ(store.GetInt("good"), 7);
        }
    }
    SettingsStore crlf;
    crlf.LoadFromText("dotpath-settings 1\r\ns\tk\ta\\rb\r\n");
    EXPECT_EQ(crlf.GetString("k"), "a\rb");
}

TEST_F(SettingsStoreTest, MissingFileGivesAnEmptyStoreWithoutALine) {
    CaptureSink log;
    SettingsStore store(File());
    EXPECT_EQ(store.Size(), 0u);
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(SettingsStoreTest, ADamagedFileKeepsWhatReadsAndIsCopiedAside) {
    const std::string damaged = "dotpath-settings 1\ni\tFIRST\t1\ns\tbad\\q\tx\ni\t5x5\t12\ni\tBuilderIndex\t4";
    WriteFile(File(), damaged);
    CaptureSink log;
    SettingsStore store(File());
    EXPECT_EQ(store.Keys(), (std::vector<std::string>{"5x5", "FIRST"}));
    EXPECT_EQ(store.GetInt("5x5"), 12);
    ASSERT_EQ(log.Lines(Level::Warning).size(), 1u);
    EXPECT_TRUE(
        log.Lines(Level::Warning)[0].starts_with("Settings file " + File().string() + " has 2 bad lines (line 3"))
        << log.Lines(Level::Warning)[0];

    // The original is kept byte for byte beside the mended file, which reads clean next time.
    std::vector<std::filesystem::path> aside;
    for (const auto& entry : std::filesystem::directory_iterator(folder_.Path()))
        if (entry.path().filename().string().starts_with("settings.txt.corrupt-")) aside.push_back(entry.path());
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(ReadFile(aside[0]), damaged);
    log.Clear();
    SettingsStore again(File());
    EXPECT_EQ(again.GetInt("5x5"), 12);
    EXPECT_TRUE(log.Lines().empty());
}

// A second copy of the game on the same settings file is told once; the first one is not, and
// once the first has gone the file is free again.
TEST_F(SettingsStoreTest, ASecondCopyOnOneFileIsToldOnce) {
    CaptureSink log;
    auto first = std::make_unique<SettingsStore>(File());
    EXPECT_TRUE(first->ClaimFile());
    EXPECT_TRUE(log.Lines(Level::Warning).empty());
    SettingsStore second(File());
    EXPECT_FALSE(second.ClaimFile());
    ASSERT_EQ(log.Lines(Level::Warning).size(), 1u);
    EXPECT_TRUE(log.Lines(Level::Warning)[0].starts_with("Another copy of the game is using the settings file"));
    first.reset();
    SettingsStore third(File());
    EXPECT_TRUE(third.ClaimFile());
    EXPECT_EQ(log.Lines(Level::Warning).size(), 1u);
}

TEST_F(SettingsStoreTest, CrashBeforeRenameLeavesTheCompleteOldFile) {
    SettingsStore store(File());
    store.SetInt("BuilderIndex", 1);
    store.SetString("name", "old");
    ASSERT_TRUE(store.Save());
    const std::string before = ReadFile(File());

    store.SetInt("BuilderIndex", 2);
    store.SetString("name", std::string(100000, 'n'));
    store.SetStopBeforeRenameForTesting(true);
    EXPECT_FALSE(store.Save());

    EXPECT_EQ(ReadFile(File()), before);
    SettingsStore reader(File());
    EXPECT_EQ(reader.GetInt("BuilderIndex"), 1);
    EXPECT_EQ(reader.GetString("name"), "old");

    // The temporary file the crash left behind does not stand in the way of the next save.
    reader.SetInt("BuilderIndex", 3);
    ASSERT_TRUE(reader.Save());
    EXPECT_EQ(SettingsStore(File()).GetInt("BuilderIndex"), 3);
}

TEST_F(SettingsStoreTest, FailedSaveReportsAnErrorAndKeepsTheOldFile) {
    SettingsStore store(File());
    store.SetInt("k", 1);
    ASSERT_TRUE(store.Save());
    const std::string before = ReadFile(File());
    // A folder where the file should be: the rename cannot replace it.
    const std::filesystem::path blocked = folder_.Path() / "blocked";
    std::filesystem::create_directories(blocked / "settings.txt" / "inside");

    CaptureSink log;
    SettingsStore other(blocked / "settings.txt");
    other.SetInt("k", 2);
    EXPECT_FALSE(other.Save());
    ASSERT_EQ(log.Lines(Level::Error).size(), 1u);
    EXPECT_TRUE(std::filesystem::is_directory(blocked / "settings.txt" / "inside"));

    // A stale folder under the old temporary name no longer blocks anything.
    std::filesystem::create_directory(File().string() + ".tmp");
    store.SetInt("k", 3);
    EXPECT_TRUE(store.Save());
    EXPECT_NE(ReadFile(File()), before);
}

}  // namespace
