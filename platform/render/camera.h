#pragma once
// A perspective camera. The main camera is the first enabled camera on an object tagged
// "MainCamera", else the first enabled camera. Behind the world it clears to a vertical sky
// gradient (skyTop overhead, skyHorizon at the horizon, skyBottom below).
//
// Scene file fields: "fieldOfView" (vertical degrees), "nearClip", "farClip", "skyTop",
// "skyHorizon", "skyBottom", "depth".

#include "platform/core/object.h"

namespace platform {

struct Ray {
    Vec3 origin;
    Vec3 direction;  // unit
    Vec3 GetPoint(float distance) const { return origin + direction * distance; }
};

class Camera : public Component {
public:
    float fieldOfView = 50;  // vertical, degrees
    float nearClip = 0.1f;
    float farClip = 300;
    int depth = 0;
    Color skyTop = Color::FromHex("#4FA8F0");
    Color skyHorizon = Color::FromHex("#CFEFFF");
    Color skyBottom = Color::FromHex("#9FD6F5");

    // The main camera of the world, or null.
    static Camera* Main(const World& world);
    static Camera* main();  // of World::Current()

    // Aspect (width / height) of the screen the camera draws to; the host keeps it current.
    float Aspect() const;
    Mat4 ViewMatrix() const;
    Mat4 ProjectionMatrix() const;
    Mat4 ViewProjection() const { return ProjectionMatrix() * ViewMatrix(); }

    // Screen points are in pixels, origin bottom-left, of Input's screen size. z of the result
    // is the distance in front of the camera (negative when behind).
    Vec3 WorldToScreenPoint(Vec3 world) const;
    // Viewport: 0..1 on both axes.
    Vec3 WorldToViewportPoint(Vec3 world) const;
    Ray ScreenPointToRay(Vec2 screen) const;

private:
    Vec2 ScreenSize() const;
};

}  // namespace platform
