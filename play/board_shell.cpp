#include "play/board_shell.h"

#include "platform/localisation.h"

namespace play {

LevelNumber BoardShell::NumberOf(int index, int count) const {
    return {.number = std::to_string(index + 1), .total = std::to_string(count), .word = "", .slash = true};
}

std::string BoardShell::CaptionOf(const model::Level& level, const LevelNumber& number) const {
    return std::to_string(level.Width()) + " \u00d7 " + std::to_string(level.Height()) + "  \u00b7  " +
           platform::Localisation::Current().Get("game.level", "LEVEL") + " " + number.number + " / " + number.total;
}

}  // namespace play
