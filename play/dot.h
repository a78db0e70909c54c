#pragma once
// One dot of the board: the cell it shows, its look while on or off the path, its sound and the
// wall pieces along the cell's walled sides.
#include <memory>
#include <string>
#include <vector>

#include "model/cell.h"
#include "platform/audio.h"
#include "platform/graphics.h"

namespace play {

class Dot : public platform::Behaviour<Dot> {
public:
    // How the picture holder looks in one state.
    struct Look {
        platform::Shape shape = platform::Shape::Circle;
        std::string sprite;
        platform::Vec2 size{0.5f, 0.5f};
        platform::Color color;
    };

    int Row() const { return row; }
    void SetRow(int r) { row = r; }
    int Column() const { return column; }
    void SetColumn(int c) { column = c; }
    bool IsSet() const { return isSet; }
    const model::Cell& Cell() const { return *cell; }
    const model::CellPtr& CellPtr() const { return cell; }
    void SetCell(model::CellPtr c) { cell = std::move(c); }

    // Remembers the cell and shows exactly the wall pieces of its walled sides.
    void Setup(model::CellPtr c);
    // On the path: the selected look, and the dot's sound from the start.
    void Set();
    // Off the path: the unselected look, silently.
    void Reset();
    // Chooses the sound for the step-th dot of a path (from `tones`, when given).
    void PrepareTone(int step);
    // The win's wave along the path: after `delay` seconds the dot swells and settles.
    void Celebrate(double delay);

    static constexpr double kCelebrateSeconds = 0.3;
    // A new board coming in after a win: after `delay` seconds the dot grows to its size.
    void Arrive(double delay);
    static constexpr double kArriveSeconds = 0.22;

    platform::Ref<platform::Picture> picture;
    Look unselected;
    Look selected;
    int row = 0;
    int column = 0;
    platform::Ref<platform::AudioSource> audio;
    platform::Ref<platform::GameObject> topBorder;
    platform::Ref<platform::GameObject> rightBorder;
    platform::Ref<platform::GameObject> bottomBorder;
    platform::Ref<platform::GameObject> leftBorder;
    bool isSet = false;
    model::CellPtr cell = std::make_shared<model::Cell>();
    // Shown while the dot is set (a glow behind it); may be null.
    platform::Ref<platform::GameObject> highlight;
    // Tones by step along the path, shared by every copy of the template; may be null.
    std::shared_ptr<const std::vector<platform::ClipPtr>> tones;

private:
    void Show(const Look& look);
    platform::Task Swell(double delay);
    platform::Task Grow(double delay);
};

}  // namespace play
