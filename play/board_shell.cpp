#include "play/board_shell.h"

#include "platform/core/engine.h"
#include "platform/localisation.h"
#include "platform/screen.h"

namespace play {

LevelNumber BoardShell::NumberOf(int index, int count) const {
    return {.number = std::to_string(index + 1), .total = std::to_string(count), .word = "", .slash = true};
}

std::string BoardShell::CaptionOf(const model::Level& level, const LevelNumber& number) const {
    // A landscape screen has the caption in the narrow column beside the board: two lines.
    const platform::Engine* engine = platform::Engine::CurrentOrNull();
    const platform::Screen* screen = engine ? engine->Service<platform::Screen>() : nullptr;
    const bool wide = screen && screen->Width() > screen->Height();
    return std::to_string(level.Width()) + " \u00d7 " + std::to_string(level.Height()) +
           (wide ? "<br>" : "  \u00b7  ") + platform::Localisation::Current().Get("game.level", "LEVEL") + " " +
           number.number + " / " + number.total;
}

}  // namespace play
