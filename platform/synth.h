#pragma once
// The game's sounds, synthesised (no audio files ship with the game). Every clip is 44.1 kHz
// mono. Each is made on first use and kept: later calls return the same clips. The music loops
// and the win chime, most of the work, are made when they are first played (AudioClip::make).
#include <vector>

#include "platform/audio.h"

namespace platform {

// A short soft tone (about 0.12 s) for a dot joining the path. Its pitch rises with `step` (the
// path's length so far) along a pentatonic scale over two octaves and starts again at the
// bottom after twelve steps; steps below 0 count as 0. Name: "dot_tone_<scale position>".
ClipPtr MakeDotTone(int step);

// A soft low bump of about 0.16 s (a muted note sliding down a little) for a step the path may
// not take: heard, not alarming, and quieter than a dot's tone. Name: "refusal_tone".
ClipPtr MakeRefusalTone();

// A bright rising four-note bell chime of about 1.1 s for a solved level. Name: "win_chime".
ClipPtr MakeWinChime();

// Three calm music loops of 12 to 16 s each (soft pads, a plucked arpeggio with an echo and a
// low bass), quiet (peaks at a quarter of full scale). Each is made to repeat: its pads and
// echoes run over its end into its start. The first and last 15 ms fade, so that a clip may
// follow any other after a short gap without a click. Names: "music_0", "music_1", "music_2".
std::vector<ClipPtr> MakeMusicLoops();

}  // namespace platform
