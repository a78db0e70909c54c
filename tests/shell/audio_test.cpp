// Sound toggle, volume controllers, the music playlist, the background picture and the
// tutorial's text component, each in a small scene of its own.
#include <gtest/gtest.h>

#include "app/audio.h"
#include "app/costanti.h"
#include "app/my_application.h"
#include "app/world_selection.h"
#include "platform/encrypted_settings.h"
#include "shell_fixture.h"

using namespace platform;
using app::Costanti;
using shell_test::Host;
using shell_test::TempDir;

namespace {

// A test sets build to a function that fills a scene, then calls Load, which runs it and steps one
// frame. Build must be set first, because calling an empty std::function throws.
class SceneTest : public ::testing::Test {
protected:
    // Declared before the host, so they are destroyed after it and the folders outlive everything
    // that uses them.
    TempDir data, prefs;
    std::unique_ptr<Host> host;
    std::function<void(Scene&)> build;

    void SetUp() override {
        // Only two tutorial texts exist. The tutorial test also asks for a third key to reach the
        // fallback.
        shell_test::WriteText(data.Path() / "strings/en.json",
                              R"({"tutorial.level1":"First","tutorial.level2":"Second"})");
        host = std::make_unique<Host>(data.Str(), prefs.Str());
        host->Services().localisation->Load(*host->Services().data, {"en"});
        // Opened before a scene loads, since the sound components look up their setting in this
        // store.
        host->Services().secure->Open("TestPassword00000000", "TestSalt000000000000");
    }
    // The random source is static and the music test's function refers to its own local variables,
    // so it must be cleared before another test runs.
    void TearDown() override { app::BackgroundMusic::SetRandomForTesting({}); }
    void Load() {
        // The registered function looks up build when the scene loads, so a test can assign a new
        // one and load again.
        host->Engine().RegisterScene("Test", [this](Scene& s) { build(s); });
        ASSERT_TRUE(host->Engine().LoadSceneNow("Test"));
        host->Step();
    }
    EncryptedSettings& Store() { return *host->Services().secure; }
};

// A player at `volume` with its controller, on an object of its own.
AudioSource* AddPlayer(Scene& s, const std::string& name, float volume) {
    GameObject* g = s.CreateObject(name);
    auto* source = g->AddComponent<AudioSource>();
    // Set before the controller is added, so the controller finds the scene's volume and not the
    // component's default.
    source->volume = volume;
    g->AddComponent<app::AudioController>();
    return source;
}

// Plain pointers to components that live in the scene. They are filled in while it is built and
// are not for the test to delete.
struct SoundScene {
    AudioSource* a = nullptr;
    AudioSource* b = nullptr;
    app::AudioManager* toggle = nullptr;
    UIImage* icon = nullptr;
};

// The two volumes differ so that restoring one shared value to both players would be noticed.
SoundScene BuildSoundScene(Scene& s) {
    SoundScene out;
    out.a = AddPlayer(s, "A", 0.5f);
    out.b = AddPlayer(s, "B", 0.8f);
    GameObject* g = s.CreateObject("Toggle");
    out.icon = g->AddComponent<UIImage>();
    out.toggle = g->AddComponent<app::AudioManager>();
    out.toggle->image = out.icon;
    // The order follows the stored setting: 0 shows "off" and 1 shows "on".
    out.toggle->icons = {"off", "on"};
    return out;
}

TEST_F(SceneTest, SoundToggleMutesActiveControllersAndAReactivatedOneFollowsTheSetting) {
    SoundScene s;
    build = [&](Scene& scene) { s = BuildSoundScene(scene); };
    // In the checks below the fallback -1 tells a setting that was never stored from a stored 0.
    Load();
    // First run: the toggle stores 1 and every player is at its scene volume.
    EXPECT_EQ(Store().GetInt(Costanti::AUDIO_VOLUME_KEY, -1), 1);
    EXPECT_EQ(s.icon->sprite, "on");
    EXPECT_FLOAT_EQ(s.a->Volume(), 0.5f);
    EXPECT_FLOAT_EQ(s.b->Volume(), 0.8f);

    s.toggle->OnClick();
    EXPECT_EQ(Store().GetInt(Costanti::AUDIO_VOLUME_KEY, -1), 0);
    EXPECT_EQ(s.icon->sprite, "off");
    EXPECT_FLOAT_EQ(s.a->Volume(), 0.0f);
    EXPECT_FLOAT_EQ(s.b->Volume(), 0.0f);

    // B is away while the sound comes back on: it is left alone, then catches up when it returns.
    s.b->gameObject()->SetActive(false);
    s.toggle->OnClick();
    EXPECT_EQ(Store().GetInt(Costanti::AUDIO_VOLUME_KEY, -1), 1);
    EXPECT_EQ(s.icon->sprite, "on");
    EXPECT_FLOAT_EQ(s.a->Volume(), 0.5f);
    EXPECT_FLOAT_EQ(s.b->Volume(), 0.0f);
    s.b->gameObject()->SetActive(true);
    // No frame is stepped after the reactivation, so the player must catch up during SetActive
    // itself.
    EXPECT_FLOAT_EQ(s.b->Volume(), 0.8f);  // the volume of the scene, not of the last change
}

TEST_F(SceneTest, AStoredSoundSettingOtherThanOneMutesEveryPlayerAndTheNextPressTurnsSoundOn) {
    // One text that is no number, two integers other than 1 and a fraction. All count as sound
    // off, and a press stores 1 instead of stepping on from the old value.
    for (const char* stored : {"loud", "2", "0.5", "-1"}) {
        SCOPED_TRACE(stored);
        // Stored before the load because the toggle reads it at start-up. The rounds share one
        // host, and each leaves 1 behind for the next to overwrite.
        Store().SetString(Costanti::AUDIO_VOLUME_KEY, stored);
        SoundScene s;
        AudioSource* later = nullptr;
        build = [&](Scene& scene) { s = BuildSoundScene(scene); };
        Load();
        EXPECT_EQ(s.icon->sprite, "off");
        EXPECT_FLOAT_EQ(s.a->Volume(), 0.0f);
        // A player that comes up after the toggle (a dot tone, the win sound) agrees with it.
        GameObject* g = host->Engine().CreateObject("Later");
        later = g->AddComponent<AudioSource>();
        later->volume = 0.5f;
        g->AddComponent<app::AudioController>();
        host->Step();
        EXPECT_FLOAT_EQ(later->Volume(), 0.0f);
        s.toggle->OnClick();
        EXPECT_EQ(Store().GetInt(Costanti::AUDIO_VOLUME_KEY, -1), 1);
        EXPECT_FLOAT_EQ(s.a->Volume(), 0.5f);
        // This player did not exist when the toggle started, so a press must reach more than the
        // controllers present at that time.
        EXPECT_FLOAT_EQ(later->Volume(), 0.5f);
    }
}

// Storing the first 1 is the toggle's work. Controllers alone play at scene volume and leave the
// key absent.
TEST_F(SceneTest, VolumeControllersWithoutAToggleReadAnAbsentSettingAsFullVolume) {
    AudioSource* a = nullptr;
    build = [&](Scene& scene) { a = AddPlayer(scene, "A", 0.5f); };
    Load();
    EXPECT_FALSE(Store().HasKey(Costanti::AUDIO_VOLUME_KEY));
    EXPECT_FLOAT_EQ(a->Volume(), 0.5f);
}

ClipPtr Clip(const std::string& name, double seconds) {
    auto c = std::make_shared<AudioClip>();
    c->name = name;
    // A low rate keeps clips small: one second is 100 samples, all zero after the resize.
    c->sampleRate = 100;
    c->samples.resize(size_t(seconds * 100));
    return c;
}

TEST_F(SceneTest, MusicStartsAtARandomClipThenFollowsThePlaylistAndWraps) {
    struct Case {
        int clips;
        int first;
        std::vector<std::string> expected;
    } cases[] = {{3, 2, {"c2", "c0", "c1", "c2", "c0"}}, {1, 0, {"c0", "c0", "c0"}}};
    for (auto& c : cases) {
        host.reset();
        // Called by hand to give each case a new host, whose list of played clips starts empty.
        // The old host is released first because both use the same folders.
        SetUp();
        int asked = -1;
        // Installed before the load, since the first clip is chosen when the music starts. It
        // records the upper bound and returns the case's fixed choice.
        app::BackgroundMusic::SetRandomForTesting([&](int lo, int hi) {
            asked = hi;
            return lo + c.first;
        });
        app::BackgroundMusic* music = nullptr;
        build = [&](Scene& s) {
            GameObject* g = s.CreateObject("Music");
            music = g->AddComponent<app::BackgroundMusic>();
            music->source = g->AddComponent<AudioSource>();
            for (int i = 0; i < c.clips; ++i) music->clips.push_back(Clip("c" + std::to_string(i), 1.0));
        };
        Load();
        EXPECT_EQ(asked, c.clips);  // the range is [0, number of clips)
        // Clips last one second, so five expected names mean 4.5 seconds: the fifth clip started
        // at about 4 and a sixth is not yet due. The half second absorbs the frame that Load has
        // already stepped.
        host->StepSeconds(double(c.expected.size()) - 0.5);
        EXPECT_EQ(host->Platform().Audio().played, c.expected);

        // Deactivated, the playlist stops for good.
        music->gameObject()->SetActive(false);
        music->gameObject()->SetActive(true);
        size_t played = host->Platform().Audio().played.size();
        // Longer than a clip, so a playlist that was still waiting would have started another one.
        host->StepSeconds(3);
        EXPECT_EQ(host->Platform().Audio().played.size(), played);
        EXPECT_EQ(host->Engine().Tasks().Count(music), 0);
    }
}

TEST_F(SceneTest, BackgroundPictureFollowsTheLevelIndexModuloThePictures) {
    UIImage* image = nullptr;
    app::BackgroundImage* background = nullptr;
    app::MyApplication* application = nullptr;
    build = [&](Scene& s) {
        application = s.CreateObject("Application")->AddComponent<app::MyApplication>();
        application->SetEnabled(false);  // its start-up would change the scene
        GameObject* g = s.CreateObject("Background");
        image = g->AddComponent<UIImage>();
        background = g->AddComponent<app::BackgroundImage>();
        background->image = image;
        background->pictures = {"p0", "p1", "p2"};
    };
    Load();
    // With three pictures, index 7 gives 7 % 3 = 1, so "p1", and 3 wraps to "p0". The indices jump
    // about to show that the picture depends on the index alone.
    for (auto [index, picture] : {std::pair{7, "p1"}, {0, "p0"}, {2, "p2"}, {3, "p0"}}) {
        application->SetLevelIndex(index);
        background->UpdateImage();
        EXPECT_EQ(image->sprite, picture) << index;
    }
}

TEST_F(SceneTest, TutorialTextFollowsTheLevelIndexAndFallsBackPastItsKeys) {
    TextLabel* label = nullptr;
    app::MyApplication* application = nullptr;
    build = [&](Scene& s) {
        application = s.CreateObject("Application")->AddComponent<app::MyApplication>();
        application->SetEnabled(false);
        GameObject* g = s.CreateObject("Tutorial");
        label = g->AddComponent<TextLabel>();
        label->fallbackText = "Fallback";
        auto* manager = g->AddComponent<app::TutorialManager>();
        manager->text = label;
        // The last key has no entry in the string table, so index 2 reaches the fallback through a
        // missing text and index 5 through the end of this list.
        manager->keys = {"tutorial.level1", "tutorial.level2", "tutorial.missing"};
    };
    Load();
    EXPECT_EQ(label->text, "First");
    // Going back to 0 after a fallback shows that the fallback does not stick.
    for (auto [index, text] : {std::pair{1, "Second"}, {2, "Fallback"}, {0, "First"}, {5, "Fallback"}}) {
        application->SetLevelIndex(index);
        host->Step();  // noticed after the frame's updates
        EXPECT_EQ(label->text, text) << index;
    }
}

TEST(ListWorlds, OnlyWidthByHeightFilesSmallestBoardFirstWithTheirLevelCounts) {
    TempDir dir;
    shell_test::WriteWorld(dir.Path(), "5x5.json", 5, 5, 3);
    shell_test::WriteWorld(dir.Path(), "10x10.json", 10, 10, 1);
    shell_test::WriteWorld(dir.Path(), "4x6.json", 4, 6, 2);
    shell_test::WriteWorld(dir.Path(), "6x4.json", 6, 4, 2);
    shell_test::WriteWorld(dir.Path(), "3x4.json", 3, 4, 4);
    // These files hold a valid 2 x 2 world, so only their names can rule them out: no size, a
    // suffix, a leading zero, a missing side, another ending or a zero side.
    for (const char* other :
         {"Tutorial.json", "5x5-3.json", "05x5.json", "x5.json", "5x.json", "3x4.json.bak", "0x4.json"})
        shell_test::WriteWorld(dir.Path(), other, 2, 2, 1);
    // The name is good and the contents are not, so it is listed with the size from its name, no
    // levels and a reason.
    shell_test::WriteText(dir.Path() / "7x7.json", "not json");
    platform::DataFolder data(dir.Str());
    std::vector<std::string> names;
    std::vector<int> totals;
    std::vector<std::string> unavailable;
    for (auto& w : app::ListWorlds(data)) {
        names.push_back(std::to_string(w.width) + "x" + std::to_string(w.height));
        totals.push_back(w.totalLevels);
        unavailable.push_back(w.unavailable);
    }
    // Ordered by number of cells: 12, 24, 24, 25, 49, 100. Sorting by name would put 10x10 first.
    // The two boards of 24 cells come with the narrower one first.
    EXPECT_EQ(names, (std::vector<std::string>{"3x4", "4x6", "6x4", "5x5", "7x7", "10x10"}));
    EXPECT_EQ(totals, (std::vector<int>{4, 2, 2, 3, 0, 1}));
    EXPECT_EQ(unavailable, (std::vector<std::string>{"", "", "", "", "damaged file", ""}));
}

}  // namespace
