/*
 * Assembles one template object from a style. AddPiece makes every picture in it, and the Dot
 * keeps pointers to the parts it must switch later, so Setup can show walls and Set and Reset can
 * toggle the glow without searching for children by name. Parts that the style leaves out stay
 * null in the Dot, which tests for that before use.
 */
#include "play/dot_template.h"

#include "platform/physics.h"

namespace play {

namespace {

platform::Picture* AddPiece(platform::GameObject* g, const DotPiece& piece) {
    auto* p = g->AddComponent<platform::Picture>();
    p->shape = piece.shape;
    p->sprite = piece.sprite;
    p->size = piece.size;
    p->color = piece.color;
    p->layer = piece.layer;
    return p;
}

}  // namespace

platform::GameObject* MakeDotTemplate(platform::Scene& scene, const DotStyle& style) {
    platform::GameObject* t = scene.CreateTemplate("Dot");
    t->SetTag("Dot");
    // Children draw in creation order within a layer: the tile goes first, under everything else.
    if (style.tile) AddPiece(scene.CreateObject("Tile", t), *style.tile);
    platform::GameObject* glow = nullptr;
    if (style.glow) {
        glow = scene.CreateObject("Glow", t);
        AddPiece(glow, *style.glow);
        // Hidden to agree with isSet, which starts false; Set turns the glow on.
        glow->SetActive(false);
    }

    auto* dot = t->AddComponent<Dot>();
    dot->unselected = style.unselected;
    dot->selected = style.selected;
    dot->picture = AddPiece(t, {style.unselected.shape, style.unselected.sprite, style.unselected.size,
                                style.unselected.color, style.dotLayer});
    dot->highlight = glow;
    if (style.tones && !style.tones->empty()) {
        dot->tones = style.tones;
        dot->audio = t->AddComponent<platform::AudioSource>();
        // Tone 0 is loaded at once, so Set has a clip even when PrepareTone has not been called.
        dot->audio->clip = (*style.tones)[0];
        dot->audio->volume = style.volume;
    }
    if (style.touchRadius > 0) t->AddComponent<platform::CircleCollider2D>()->radius = style.touchRadius;

    const platform::Vec2 across = style.wall.size;
    // Swapping the two lengths turns the bar: a wall of 1 by 0.1 becomes 0.1 by 1 at the left and
    // right.
    const platform::Vec2 upright{across.y, across.x};
    struct Side {
        const char* name;
        platform::Vec3 at;
        platform::Vec2 size;
    };
    // The order top, right, bottom, left must match the assignments by index below. Dot::Setup
    // passes the same order to HasWall as side numbers 0 to 3.
    const Side sides[4] = {{"TopBorder", {0, 0.5f, 0}, across},
                           {"RightBorder", {0.5f, 0, 0}, upright},
                           {"BottomBorder", {0, -0.5f, 0}, across},
                           {"LeftBorder", {-0.5f, 0, 0}, upright}};
    platform::GameObject* pieces[4];
    for (int i = 0; i < 4; ++i) {
        pieces[i] = scene.CreateObject(sides[i].name, t);
        pieces[i]->SetLocalPosition(sides[i].at);
        // A copy, so that changing the size for this side leaves the style's wall as it was for
        // the next one.
        DotPiece piece = style.wall;
        piece.size = sides[i].size;
        AddPiece(pieces[i], piece);
        pieces[i]->SetActive(false);
    }
    dot->topBorder = pieces[0];
    dot->rightBorder = pieces[1];
    dot->bottomBorder = pieces[2];
    dot->leftBorder = pieces[3];
    return t;
}

}  // namespace play
