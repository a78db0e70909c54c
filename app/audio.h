#pragma once
// Sound and backdrop components: volume controllers, the sound toggle, the music playlist and
// the background picture.
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "app/singleton_behaviour.h"
#include "platform/audio.h"
#include "platform/graphics.h"

namespace app {

// Sets its audio player's volume from the stored sound setting.
class AudioController : public platform::Behaviour<AudioController> {
public:
    enum class TYPE { MUSIC = 0, SOUNDS = 1 };
    TYPE Type() const { return type; }
    void SetType(TYPE t) { type = t; }

    void OnEnable() override;
    void Start() override;
    void SetFromPrefsValues();
    void UpdateState(float factor);

    TYPE type = TYPE::SOUNDS;
    platform::Ref<platform::AudioSource> source;
    float originalVolume = 1;
    bool started = false;

private:
    bool recorded_ = false;
};

// The sound toggle: switches all sound on or off, stores it and shows it with an icon.
class AudioManager : public platform::Behaviour<AudioManager> {
public:
    using TYPE = AudioController::TYPE;
    void Start() override;
    void OnClick();
    void UpdateGUI();

    platform::Ref<platform::UIImage> image;
    std::array<std::string, 2> icons;  // sprite names: 0 sound off, 1 sound on
};

// Plays the clips one after another, starting at a random one.
class BackgroundMusic : public platform::Behaviour<BackgroundMusic, SingletonBehaviour<BackgroundMusic>> {
public:
    void Start() override;
    void OnDisable() override;  // the playlist stops advancing; nothing restarts it
    void PlaySong();
    platform::Task CheckNextSong();

    platform::Ref<platform::AudioSource> source;
    std::vector<platform::ClipPtr> clips;
    int soundIndex = 0;

    // A uniform integer in [lo, hi); tests replace it to pick the first clip. Empty: the default.
    using RandomRange = std::function<int(int lo, int hi)>;
    static void SetRandomForTesting(RandomRange random);
};

// Shows the background picture of the current level.
class BackgroundImage : public platform::Behaviour<BackgroundImage, SingletonBehaviour<BackgroundImage>> {
public:
    void UpdateImage();

    platform::Ref<platform::UIImage> image;
    std::vector<std::string> pictures;  // sprite names
};

}  // namespace app
