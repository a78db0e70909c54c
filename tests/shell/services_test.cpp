// The analytics and localisation services on their own.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <regex>
#include <set>

#include "platform/analytics.h"
#include "platform/core/log.h"
#include "platform/data_folder.h"
#include "platform/graphics.h"
#include "platform/localisation.h"
#include "platform/settings_store.h"
#include "shell_fixture.h"

using namespace platform;
using shell_test::ReadEvents;
using shell_test::ReadText;
using shell_test::TempDir;
using shell_test::WriteText;

// Analytics ------------------------------------------------------------------------------------

TEST(Analytics, AppendsOneJsonLinePerEventWithNameParametersTimeAndSession) {
    TempDir dir;
    auto file = dir.Path() / "sub" / kAnalyticsFileName;  // the folder is made on first use
    Analytics analytics(file);
    EXPECT_EQ(analytics.GameStart(), AnalyticsResult::Ok);
    EXPECT_EQ(analytics.CustomEvent("level_start", {{"world", "5x5"}}), AnalyticsResult::Ok);

    auto events = ReadEvents(file);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0]["event"], "game_start");
    // An event without parameters still carries a "params" object, an empty one, so whoever reads
    // the file can look inside it without first testing that it is there.
    EXPECT_TRUE(events[0]["params"].is_object() && events[0]["params"].empty());
    EXPECT_EQ(events[1]["event"], "level_start");
    EXPECT_EQ(events[1]["params"], nlohmann::json({{"world", "5x5"}}));
    // The session id belongs to the Analytics object: both events went through the same one and
    // share it, while the second object made further down gets another, though it runs in this
    // same process and writes to the same file.
    EXPECT_EQ(events[0]["session"], events[1]["session"]);
    EXPECT_EQ(events[0]["session"].get<std::string>().size(), 16u);
    // 2025-01-31T18:04:05.123Z
    std::string time = events[1]["time"];
    // Ten characters of date, the T at index 10, twelve of time with milliseconds and the closing
    // Z make 24. The test stops here on another length, since the next checks index into the
    // string.
    ASSERT_EQ(time.size(), 24u) << time;
    EXPECT_EQ(time[10], 'T');
    EXPECT_EQ(time.back(), 'Z');

    // A second run appends and has its own session.
    Analytics next(file);
    EXPECT_EQ(next.CustomEvent("asked", {{"world", "3x4"}}), AnalyticsResult::Ok);
    events = ReadEvents(file);
    ASSERT_EQ(events.size(), 3u);
    EXPECT_NE(events[2]["session"], events[0]["session"]);
}

// A path given to a tool that is not a file says what it is instead.
TEST(DataFolder, ReadingSomethingThatIsNotAFileSaysWhatItIs) {
    TempDir dir;
    ASSERT_EQ(::mkfifo((dir.Path() / "fifo").c_str(), 0644), 0);
    std::filesystem::create_directories(dir.Path() / "folder");
    // Each row pairs a name inside the temporary folder with words the error must contain. Nothing
    // is created under the name "missing", which makes it the case of a path that leads nowhere.
    const std::pair<const char*, const char*> cases[] = {
        {"missing", "no such file: "}, {"fifo", "is not a regular file"}, {"folder", "is a folder, not a file"}};
    for (const auto& [name, says] : cases) {
        const model::FileText read = DataFolder::ReadDiskFile((dir.Path() / name).string());
        EXPECT_FALSE(read.found) << name;
        EXPECT_NE(read.error.find(says), std::string::npos) << name << ": " << read.error;
    }
}

// An event file that is not a regular file (a FIFO, with or without a reader, a link to one, a
// folder) takes no events and holds nothing up: open() used to wait on a FIFO for ever.
TEST(Analytics, AnEventFileThatIsNotARegularFileIsLeftAloneAtOnce) {
    struct Case {
        const char* name;
        bool reader;  // someone holds the FIFO open for reading
        bool link;
    } cases[] = {{"fifo", false, false}, {"fifo with a reader", true, false}, {"link to a fifo", false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const auto fifo = dir.Path() / "fifo";
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
        // What Analytics is given and what is checked at the end differ in the link case: it gets
        // the link, while the FIFO behind it is the thing that must stay untouched.
        const auto file = c.link ? dir.Path() / kAnalyticsFileName : fifo;
        if (c.link) std::filesystem::create_symlink(fifo, file);
        // O_NONBLOCK lets the reading end open with no writer present; a plain open would make the
        // test itself wait here. With a reader in place even a non-blocking open for writing
        // succeeds, so in this case the refusal has to come from the kind of file and not from a
        // failed open.
        const int reader = c.reader ? ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK) : -1;
        log::CaptureSink log;
        Analytics analytics(file);
        EXPECT_EQ(analytics.GameStart(), AnalyticsResult::WriteFailed);
        EXPECT_EQ(analytics.CustomEvent("asked", {{"world", "5x5"}}), AnalyticsResult::WriteFailed);
        // Two events failed but one warning is logged, so a long run with an unusable file does
        // not fill the log. The sink is made anew for each case, which keeps the counts apart.
        EXPECT_EQ(log.Lines(log::Level::Warning).size(), 1u);
        char byte = 0;
        if (reader >= 0) {
            // A read of 0 is end of file: the FIFO is empty and no writer holds it open. A byte
            // that had got through would give 1, and a writer still attached would give -1.
            EXPECT_EQ(::read(reader, &byte, 1), 0) << "nothing reached the FIFO";
            ::close(reader);
        }
        // The FIFO must also still be a FIFO, not deleted or replaced by a regular file to make
        // the write succeed.
        EXPECT_EQ(std::filesystem::status(fifo).type(), std::filesystem::file_type::fifo);
    }
    TempDir dir;
    std::filesystem::create_directories(dir.Path() / "folder");
    Analytics folder(dir.Path() / "folder");
    EXPECT_EQ(folder.GameStart(), AnalyticsResult::WriteFailed);
}

TEST(Analytics, RefusesBadEventsWithoutWritingThem) {
    TempDir dir;
    auto file = dir.Path() / kAnalyticsFileName;
    Analytics analytics(file);
    AnalyticsParameters tooMany;
    // The loop includes the limit itself, so it makes kMaxParameters + 1 distinct names, one more
    // than an event may have.
    for (int i = 0; i <= int(Analytics::kMaxParameters); ++i) tooMany["p" + std::to_string(i)] = "v";
    // The rows sit on both sides of the limits: a name of 41 characters is refused and one of 40
    // accepted, a value of 101 refused and one of 100 accepted. The accepted row comes last, which
    // also shows that refusals do not stop the same object from taking a good event afterwards.
    struct Case {
        std::string name;
        AnalyticsParameters params;
        AnalyticsResult expected;
    } cases[] = {
        {"", {}, AnalyticsResult::InvalidEventName},
        {"1st", {}, AnalyticsResult::InvalidEventName},
        {"level start", {}, AnalyticsResult::InvalidEventName},
        {std::string(41, 'a'), {}, AnalyticsResult::InvalidEventName},
        {"asked", {{"wor-ld", "5x5"}}, AnalyticsResult::InvalidParameter},
        {"asked", {{"world", std::string(101, 'x')}}, AnalyticsResult::InvalidParameter},
        {"asked", tooMany, AnalyticsResult::TooManyParameters},
        {std::string(40, 'a'), {{"world", std::string(100, 'x')}}, AnalyticsResult::Ok},
    };
    for (auto& c : cases) EXPECT_EQ(analytics.CustomEvent(c.name, c.params), c.expected) << c.name;
    // Seven rows are refused and one is accepted, so a single line in the file proves that no
    // refused event was written, not even in part.
    EXPECT_EQ(ReadEvents(file).size(), 1u);
}

TEST(Analytics, FailuresAnswerWithACodeAndNeverThrow) {
    // An object built without a file path reports that before anything else can fail: the event
    // itself is a valid one.
    EXPECT_EQ(Analytics().CustomEvent("asked", {}), AnalyticsResult::NotInitialized);
    EXPECT_STREQ(ResultName(AnalyticsResult::NotInitialized), "NotInitialized");

    TempDir dir;
    // The event file's place is taken by a folder: it cannot be opened.
    std::filesystem::create_directories(dir.Path() / kAnalyticsFileName);
    log::CaptureSink sink;
    Analytics analytics(dir.Path() / kAnalyticsFileName);
    EXPECT_EQ(analytics.GameStart(), AnalyticsResult::WriteFailed);
    EXPECT_EQ(analytics.GameStart(), AnalyticsResult::WriteFailed);
    EXPECT_STREQ(ResultName(AnalyticsResult::WriteFailed), "WriteFailed");
    EXPECT_EQ(sink.Lines(log::Level::Warning).size(), 1u);  // one warning, not one per event

    // Bytes that are not UTF-8 are replaced, not refused.
    Analytics ok(dir.Path() / "other.jsonl");
    // The bytes 0xff and 0xfe occur nowhere in valid UTF-8. Reading the file back afterwards shows
    // that the line written in their place is still JSON.
    EXPECT_EQ(ok.CustomEvent("asked", {{"world", "\xff\xfe"}}), AnalyticsResult::Ok);
    EXPECT_EQ(ReadEvents(dir.Path() / "other.jsonl").size(), 1u);
}

TEST(Analytics, ClosesATornLastLineBeforeTheNextEvent) {
    TempDir dir;
    auto file = dir.Path() / kAnalyticsFileName;
    // The second line has no closing quote, brace or newline, as when a run dies in the middle of
    // a write.
    WriteText(file, "{\"event\":\"asked\"}\n{\"event\":\"lev");
    Analytics analytics(file);
    EXPECT_EQ(analytics.CustomEvent("asked", {}), AnalyticsResult::Ok);
    std::string text = ReadText(file);
    // The torn piece stays as it is and gets a newline, so the damage is limited to that one line;
    // without it the new event would be glued to the fragment and lost as well. The raw text is
    // searched because the fragment cannot be parsed as JSON.
    EXPECT_NE(text.find("{\"event\":\"lev\n{\"event\":\"asked\""), std::string::npos) << text;
}

// Localisation ---------------------------------------------------------------------------------

TEST(Analytics, TheEventFileIsRotatedAtItsCapAndNeverGrowsPastTwice) {
    TempDir dir;
    auto file = dir.Path() / kAnalyticsFileName;
    Analytics analytics(file);
    analytics.SetMaxFileBytes(4096);
    // Every line holds at least a 16-character session and a 24-character time, so 400 events
    // exceed 16,000 bytes, more than two files of 4096 can hold. The file therefore has to rotate
    // more than once, and the oldest events have to go.
    for (int i = 0; i < 400; ++i)
        ASSERT_EQ(analytics.CustomEvent("level_start", {{"world", std::to_string(i)}}), AnalyticsResult::Ok);
    ASSERT_TRUE(std::filesystem::exists(analytics.RotatedPath()));
    EXPECT_LE(std::filesystem::file_size(file), 4096u);
    EXPECT_LE(std::filesystem::file_size(analytics.RotatedPath()), 4096u);
    // The newest events are in the current file, whole lines only, in order.
    auto events = ReadEvents(file);
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back()["params"]["world"], "399");
    auto older = ReadEvents(analytics.RotatedPath());
    ASSERT_FALSE(older.empty());
    // The worlds are the loop's numbers, so the two files must join without a gap: if the rotated
    // file ends at 380, the current one begins at 381. An event dropped or written twice at the
    // rotation would break this.
    EXPECT_EQ(std::stoi(older.back()["params"]["world"].get<std::string>()) + 1,
              std::stoi(events.front()["params"]["world"].get<std::string>()));
}

// A tiny disk of its own, mounted inside a temporary folder (root only; skipped elsewhere).
class SmallDisk {
public:
    explicit SmallDisk(const std::filesystem::path& at) : path_(at) {
        std::filesystem::create_directories(at);
        // The effective user is tested first, so no mount is attempted without root. If either
        // step fails, mounted_ stays false and the folder is an ordinary one, which is why a test
        // has to ask Mounted() before relying on the size.
        mounted_ = ::geteuid() == 0 && ::mount("tmpfs", at.c_str(), "tmpfs", 0, "size=128k") == 0;
    }
    // A folder that is still a mount point cannot be removed, so the disk has to be destroyed
    // before the temporary folder around it.
    ~SmallDisk() {
        if (mounted_) ::umount(path_.c_str());
    }
    bool Mounted() const { return mounted_; }

private:
    std::filesystem::path path_;
    bool mounted_ = false;
};

TEST(Analytics, OnANearlyFullDiskEventsGiveWayAndProgressStillSaves) {
    TempDir dir;
    // The order of declaration matters. Locals are destroyed in reverse, so the event log and the
    // store go first, then the disk is unmounted, and the temporary folder is deleted last.
    SmallDisk disk(dir.Path() / "disk");
    if (!disk.Mounted()) GTEST_SKIP() << "cannot mount a small disk here";
    platform::log::SetQuiet(true);
    Analytics analytics(dir.Path() / "disk" / kAnalyticsFileName);
    SettingsStore store(dir.Path() / "disk" / "settings.txt");
    int refused = 0;
    // With a 90-byte value in each, 3000 events would need at least 270,000 bytes, and the disk
    // has 131,072. Progress is saved at every hundredth event, so saves fall before, during and
    // after the point where space gets short.
    for (int i = 0; i < 3000; ++i) {
        if (analytics.CustomEvent("level_start", {{"world", std::string(90, 'w')}}) != AnalyticsResult::Ok) ++refused;
        if (i % 100 == 0) {
            store.SetInt("5x5", i);
            ASSERT_TRUE(store.Save()) << "progress lost at event " << i;
        }
    }
    // Without a refused event the disk was never short, and the saves above would prove nothing.
    EXPECT_GT(refused, 0);
    // These values alone add 20,000 bytes, so the room the events leave must be enough for a store
    // much larger than the one saved so far.
    for (int k = 0; k < 200; ++k) store.SetString("world" + std::to_string(k), std::string(100, 'p'));
    EXPECT_TRUE(store.Save());
    platform::log::SetQuiet(false);
}

TEST(HeadlessPlatform, RemovesTheSettingsFoldersOfKilledRunsAtStart) {
    TempDir dir;
    const char* old = std::getenv("TMPDIR");
    // The value is copied before setenv replaces it, because the pointer from getenv may not stay
    // valid after that. From then on the pointer serves just to tell whether the variable was set.
    const std::string saved = old ? old : "";
    ::setenv("TMPDIR", dir.Str().c_str(), 1);
    // The child exists to supply a process id that was real and is now finished. It leaves through
    // _exit, so it runs none of the test program's own exit handlers.
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    ::waitpid(child, nullptr, 0);  // its id is now free: a run that was killed
    // Builds a folder name as a run with this process id would have it: the last six characters of
    // the pattern give way to a fixed ending.
    auto folder = [](long pid) {
        std::string p = headless::HeadlessPlatform::TempPrefPattern(pid).string();
        return std::filesystem::path(p.substr(0, p.size() - 6) + "abcdef");
    };
    // The parent of the test process is still running, so a folder carrying its id stands for
    // another copy in use and must be kept.
    const std::filesystem::path dead = folder(child), live = folder(::getppid());
    WriteText(dead / "settings.txt", "dotpath-settings 1\n");
    WriteText(live / "settings.txt", "dotpath-settings 1\n");
    // A folder with a similar name but no process id in it is not a run's folder and must survive
    // too.
    WriteText(dir.Path() / "dotpath-prefs-notes" / "keep", "");
    std::string made;
    {
        // The host lives in its own block so that both its start, which clears the dead folder,
        // and its end, which removes its own, happen while TMPDIR still points at the test's
        // folder.
        shell_test::Host host("", "");
        made = host.Platform().PrefDir();
        EXPECT_TRUE(std::filesystem::is_directory(made));
        EXPECT_EQ(std::filesystem::path(made).parent_path(), dir.Path());
    }
    if (old)
        ::setenv("TMPDIR", saved.c_str(), 1);
    else
        ::unsetenv("TMPDIR");
    EXPECT_FALSE(std::filesystem::exists(dead));
    EXPECT_TRUE(std::filesystem::exists(live));
    EXPECT_TRUE(std::filesystem::exists(dir.Path() / "dotpath-prefs-notes" / "keep"));
    EXPECT_FALSE(std::filesystem::exists(made));  // its own is removed at the end
}

TEST(Localisation, LanguageOfALocaleName) {
    // The territory, encoding and modifier are cut off and the rest is put in lower case:
    // "it_IT.UTF-8" gives "it", "EN" gives "en". The plain locales name no language. The result
    // goes into a table's file name, so "../x" and "e1", which are not made of letters alone, give
    // nothing.
    struct Case {
        const char* locale;
        const char* language;
    } cases[] = {{"it_IT.UTF-8", "it"}, {"it-IT", "it"},    {"EN", "en"}, {"de", "de"},
                 {"fil_PH", "fil"},     {"sr@latin", "sr"}, {"C", ""},    {"POSIX", ""},
                 {"C.UTF-8", ""},       {"", ""},           {"../x", ""}, {"e1", ""}};
    for (auto& c : cases) EXPECT_EQ(Localisation::LanguageOf(c.locale), c.language) << c.locale;
}

namespace {
// Sets the locale variables for one test and puts the old values back.
class LocaleEnv {
public:
    // Clears the variables after saving them, so the locale of the machine running the tests has
    // no influence. An unset variable is kept as nullopt, apart from one set to an empty text, and
    // the destructor restores that difference.
    LocaleEnv() {
        for (const char* n : kNames)
            if (const char* v = std::getenv(n))
                saved_.push_back({n, v});
            else
                saved_.push_back({n, std::nullopt});
        for (const char* n : kNames) unsetenv(n);
    }
    ~LocaleEnv() {
        for (auto& [n, v] : saved_)
            if (v)
                setenv(n, v->c_str(), 1);
            else
                unsetenv(n);
    }
    // The test below fills its values in this same order and matches them by index.
    static constexpr const char* kNames[] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};

private:
    std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
};
}  // namespace

TEST(Localisation, PreferredLocalesFromTheEnvironment) {
    // A nullptr leaves the variable unset, while "" sets it to an empty text, which counts as
    // unset: with LC_ALL empty, LC_MESSAGES decides. Otherwise LC_ALL comes before LC_MESSAGES,
    // and that before LANG. LANGUAGE is a colon-separated list put ahead of the locale, with its
    // empty items skipped.
    struct Case {
        const char* language;
        const char* lcAll;
        const char* lcMessages;
        const char* lang;
        std::vector<std::string> expected;
    } cases[] = {
        {nullptr, nullptr, nullptr, nullptr, {}},
        {nullptr, nullptr, nullptr, "it_IT.UTF-8", {"it_IT.UTF-8"}},
        {"fr:it::de", nullptr, nullptr, "en_GB.UTF-8", {"fr", "it", "de", "en_GB.UTF-8"}},
        {nullptr, "de_DE", "fr_FR", "it_IT", {"de_DE"}},
        {nullptr, "", "fr_FR", "it_IT", {"fr_FR"}},
        {"it", "C", nullptr, nullptr, {"C"}},  // the plain locale ignores LANGUAGE
    };
    for (auto& c : cases) {
        // Made anew for each row, so the variables one row sets are gone before the next begins.
        LocaleEnv env;
        const char* values[] = {c.language, c.lcAll, c.lcMessages, c.lang};
        for (int i = 0; i < 4; ++i)
            if (values[i]) setenv(LocaleEnv::kNames[i], values[i], 1);
        EXPECT_EQ(Localisation::LocalesFromEnvironment(), c.expected);
    }
}

TEST(Localisation, ChoosesTheFirstPreferredLanguageWithATableAndFallsBackToEnglish) {
    TempDir dir;
    // The Italian table lacks "only.en" on purpose, and "n" is a number rather than a text, so the
    // same files serve both the fallback and the skipping checks.
    WriteText(dir.Path() / "strings/en.json", R"({"hello":"Hello","only.en":"English only","n":3})");
    WriteText(dir.Path() / "strings/it.json", R"({"hello":"Ciao"})");
    WriteText(dir.Path() / "strings/de.json", "{broken");
    model::DirectoryDataSource data(dir.Str());
    log::CaptureSink sink;

    struct Case {
        std::vector<std::string> locales;
        const char* language;
        const char* hello;
    } cases[] = {
        {{"it_IT.UTF-8"}, "it", "Ciao"},  {{"fr_FR", "it"}, "it", "Ciao"},  // no French table: the next preference
        {{"de_DE", "it"}, "it", "Ciao"},                                    // a malformed table counts as absent
        {{"en_US", "it"}, "en", "Hello"},                                   // English preferred over Italian
        {{"fr", "C"}, "en", "Hello"},     {{}, "en", "Hello"},
    };
    for (auto& c : cases) {
        // A fresh object for each row, so no text from a table loaded earlier can answer for this
        // one.
        Localisation l;
        EXPECT_EQ(l.Load(data, c.locales), c.language);
        EXPECT_EQ(l.Get("hello"), c.hello);
        EXPECT_EQ(l.Get("only.en"), "English only");  // key by key fallback
        EXPECT_EQ(l.Find("n"), nullptr);              // not text: skipped
        EXPECT_EQ(l.Get("missing", "fb"), "fb");
    }
    EXPECT_TRUE(sink.Contains("Language: it"));
    EXPECT_GE(sink.Count("String table could not be read: strings/de.json: not JSON"), 1);
}

TEST(Localisation, GivingALabelAKeyChangesItsTextOnlyForANewKey) {
    TempDir dir;
    WriteText(dir.Path() / "strings/en.json", R"({"a":"Text A","b":"Text B"})");
    model::DirectoryDataSource data(dir.Str());
    Localisation l;
    l.Load(data, {});

    TextLabel label;
    label.text = "initial";
    label.fallbackText = "fallback";
    // A new label's key is empty, so this is no change and even the fallback is not applied.
    EXPECT_FALSE(l.SetTranslationKey(label, ""));  // same as the label's current key
    EXPECT_EQ(label.text, "initial");
    EXPECT_TRUE(l.SetTranslationKey(label, "a"));
    EXPECT_EQ(label.text, "Text A");
    EXPECT_EQ(label.translationKey, "a");
    label.text = "changed elsewhere";
    // The keys are compared, not the texts: a text set by other code stays until the label gets a
    // different key.
    EXPECT_FALSE(l.SetTranslationKey(label, "a"));
    EXPECT_EQ(label.text, "changed elsewhere");
    // A key no table has still counts as a new key, so the answer is true and the label shows its
    // own fallback.
    EXPECT_TRUE(l.SetTranslationKey(label, "nope"));
    EXPECT_EQ(label.text, "fallback");
    EXPECT_TRUE(l.SetTranslationKey(label, "b"));
    EXPECT_TRUE(l.SetTranslationKey(label, ""));
    EXPECT_EQ(label.text, "fallback");
}

// Every key the game's code asks the tables for, with an English fallback beside it
// ("key", "English"), or built from a number, is in every shipped table: a key missing from a
// table shows English to an Italian player, or the fallback to everyone.
TEST(Localisation, EveryKeyTheCodeAsksForIsInEveryShippedTable) {
    const std::filesystem::path root(DOTPATH_SOURCE_DIR);
    // Matches a quoted key of two or more dotted parts followed by a comma and another opening
    // quote, also when the fallback stands on the next line. A key asked for without a fallback is
    // not found this way, hence the numbered keys added by hand below.
    const std::regex keyWithFallback(R"re("([a-z]+(?:\.[a-z0-9_]+)+)",\s*")re");
    std::set<std::string> keys;
    for (const char* folder : {"app", "scenes", "play", "platform"})
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root / folder)) {
            const std::string ext = entry.path().extension().string();
            if (ext != ".cpp" && ext != ".h") continue;
            // The text needs a name of its own because the match iterators point into it for the
            // whole loop.
            const std::string code = ReadText(entry.path());
            for (std::sregex_iterator m(code.begin(), code.end(), keyWithFallback), end; m != end; ++m)
                keys.insert((*m)[1].str());
        }
    // The scan itself works: keys of the home, endless, daily, level-select and settings screens.
    for (const char* known : {"home.unavailable", "home.daily.streak", "endless.making", "levels.solved",
                              "settings.reset_done", "daily.caption"})
        EXPECT_TRUE(keys.count(known)) << "the scan missed " << known;
    // Keys built from a number.
    for (int i = 1; i <= 8; ++i) keys.insert("tutorial.level" + std::to_string(i));
    for (int i = 1; i <= 7; ++i) keys.insert("date.day" + std::to_string(i));
    for (int i = 1; i <= 12; ++i) keys.insert("date.month" + std::to_string(i));

    for (const char* language : {"en", "it"}) {
        Localisation::Table table;
        ASSERT_TRUE(Localisation::ParseTable(ReadText(root / "data" / Localisation::TableName(language)), table));
        for (const std::string& key : keys)
            EXPECT_TRUE(table.count(key) && !table[key].empty()) << key << " is missing from " << language;
    }
}

TEST(Localisation, ShippedTablesHoldTheSameKeysAndEveryTutorialText) {
    Localisation::Table en, it;
    auto dir = std::filesystem::path(DOTPATH_SOURCE_DIR) / "data/strings";
    ASSERT_TRUE(Localisation::ParseTable(ReadText(dir / "en.json"), en));
    ASSERT_TRUE(Localisation::ParseTable(ReadText(dir / "it.json"), it));
    // The test above starts from the keys in the code; this one compares the tables with each
    // other, so a key that was added to or removed from one language alone fails here even if no
    // code uses it.
    std::vector<std::string> enKeys, itKeys;
    for (auto& [k, v] : en) enKeys.push_back(k);
    for (auto& [k, v] : it) itKeys.push_back(k);
    EXPECT_EQ(enKeys, itKeys);
    for (int i = 1; i <= 8; ++i) {
        std::string key = "tutorial.level" + std::to_string(i);
        // Presence is settled first because indexing a table with an absent key would add it with
        // an empty text.
        ASSERT_TRUE(en.count(key) && it.count(key)) << key;
        EXPECT_FALSE(en[key].empty());
        // Identical texts would mean that the English one was copied into the Italian table
        // without being translated.
        EXPECT_NE(en[key], it[key]) << key;
    }
}
