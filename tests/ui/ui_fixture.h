/*
 * Gives each UI test its own world, with real input turned off and a 1080 by 1920 screen, so that
 * results depend only on what the test does. Tests add rectangles under the canvas and compare
 * them with ExpectRect.
 */
#pragma once
// A world with one UI canvas, for the UI tests.

#include <gtest/gtest.h>

#include "platform/core/world.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_system.h"

namespace stx_test {

class UiWorld : public ::testing::Test {
protected:
    void SetUp() override {
        ui = &world.GetSystem<platform::UiSystem>();
        ui->readInput = false;
        ui->SetScreenSize({1080, 1920});
        canvasObject = world.CreateObject("Canvas");
        canvas = canvasObject->AddComponent<platform::Canvas>();
        scaler = canvasObject->AddComponent<platform::CanvasScaler>();
    }

    // A child rectangle under parent (the canvas by default).
    platform::RectTransform& Add(const std::string& name, platform::GameObject* parent = nullptr) {
        // Passing the parent's transform places the new object under it in the hierarchy.
        auto* go = world.CreateObject(name, &(parent ? parent : canvasObject)->transform());
        return platform::RectOf(*go);
    }

    // Owns the objects the pointers below refer to, so they are good only as long as it lives.
    platform::World world;
    platform::UiSystem* ui = nullptr;
    platform::GameObject* canvasObject = nullptr;
    platform::Canvas* canvas = nullptr;
    platform::CanvasScaler* scaler = nullptr;
};

inline void ExpectRect(const platform::ScreenRect& r, float x, float y, float w, float h,
                       float tol = 0.01f) {
    EXPECT_NEAR(r.x, x, tol);
    EXPECT_NEAR(r.y, y, tol);
    EXPECT_NEAR(r.width, w, tol);
    EXPECT_NEAR(r.height, h, tol);
}

}  // namespace stx_test
