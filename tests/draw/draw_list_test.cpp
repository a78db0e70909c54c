// The draw list on the headless platform: what a frame draws and in which order, read straight
// from the list rather than from pixels.
#include <gtest/gtest.h>

#include "platform/draw/draw_list.h"
#include "platform/graphics.h"
#include "platform/headless/headless_platform.h"
#include "platform/headless/test_host.h"

namespace {

using platform::Color;
using platform::GameObject;
using platform::Scene;

// Builds one small scene by hand, steps the headless host once and compares the colours and
// operations of the draw list with an expected sequence. The two helpers hang a picture or a UI
// image on a new object, and every element has its own colour, so the colour of a command tells
// which element it came from. The scene then serves a second check, in which the hash of the list
// tells a changed frame from an unchanged one.
platform::Picture* AddPicture(Scene& s, GameObject* parent, unsigned color, int layer, platform::Shape shape) {
    GameObject* g = s.CreateObject("Picture", parent);
    auto* p = g->AddComponent<platform::Picture>();
    p->shape = shape;
    p->color = Color::Rgb(color);
    p->layer = layer;
    return p;
}

platform::UIImage* AddImage(Scene& s, unsigned color, int layer) {
    GameObject* g = s.CreateObject("Image");
    g->AddComponent<platform::UIRect>()->layer = layer;
    auto* img = g->AddComponent<platform::UIImage>();
    img->color = Color::Rgb(color);
    return img;
}

// Alpha is dropped, so the test compares colours and says nothing about opacity.
unsigned Hex(draw::Rgba c) { return unsigned(c.r) << 16 | unsigned(c.g) << 8 | c.b; }

TEST(DrawList, BackdropThenWorldByLayerInHierarchyOrderThenUiByLayer) {
    headless::TestHost host;
    host.Engine().RegisterScene("order", [](Scene& s) {
        s.CreateObject("Camera")->AddComponent<platform::Camera>();
        AddImage(s, 0x000002, 3);   // UI, higher layer: last
        AddImage(s, 0x000001, 0);   // UI
        AddImage(s, 0x0000ff, -1);  // backdrop: before the world
        GameObject* board = s.CreateObject("Board");
        AddPicture(s, board, 0x110000, 1, platform::Shape::Rect);
        AddPicture(s, board, 0x220000, 0, platform::Shape::Circle);
        auto* line = s.CreateObject("Line", board)->AddComponent<platform::Polyline>();
        line->color = Color::Rgb(0x330000);
        line->SetPositionCount(2);
        line->SetPosition(1, {1, 0, 0});
        AddPicture(s, board, 0x440000, 0, platform::Shape::RoundedRect);
        // A disabled component and, on the next line, an inactive object are two separate ways to
        // be left out, so neither 0x550000 nor 0x660000 may appear below.
        AddPicture(s, board, 0x550000, 0, platform::Shape::Rect)->SetEnabled(false);
        AddPicture(s, board, 0x660000, 2, platform::Shape::Rect)->gameObject()->SetActive(false);
    });
    ASSERT_TRUE(host.Load("order"));
    host.Step();

    draw::DrawList list = host.Platform().BuildDrawList();
    std::vector<unsigned> colours;
    std::vector<draw::DrawOp> ops;
    for (const draw::DrawCmd& c : list.Commands()) {
        colours.push_back(Hex(c.color));
        ops.push_back(c.op);
    }
    // 0x110000 was created before the other pictures but sits on layer 1, so it follows the layer
    // 0 pictures, which keep their creation order.
    EXPECT_EQ(colours, (std::vector<unsigned>{0x0000ff, 0x220000, 0x330000, 0x440000, 0x110000, 0x000001, 0x000002}));
    using Op = draw::DrawOp;
    // The circle and the rounded rectangle both come out as masks.
    EXPECT_EQ(ops, (std::vector<Op>{Op::Rect, Op::Mask, Op::Line, Op::Mask, Op::Rect, Op::Rect, Op::Rect}));

    // Only what is drawn changes the list: a moved picture does, a new frame of the same scene not.
    const uint64_t before = list.Hash();
    host.Step();
    EXPECT_EQ(host.Platform().BuildDrawList().Hash(), before);
    host.Engine().ActiveScene()->Find("Board")->SetLocalPosition({0.5f, 0, 0});
    EXPECT_NE(host.Platform().BuildDrawList().Hash(), before);
}

}  // namespace
