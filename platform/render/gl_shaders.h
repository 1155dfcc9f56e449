/*
 * Shades the lit world and its shadow map, the sky behind it, and fogged or plain quads. The
 * shadow pair fills a depth map as seen from the light; kLitVertex projects each vertex into light
 * space too, and the lit fragment shader compares depths there. Lit colours are worked out in
 * linear light and raised to 1/2.2 at the very end, while the sky and quad shaders write theirs
 * without that step. Vertex outputs pair with fragment inputs by name and type, so they must
 * change together.
 */
#pragma once
// GLSL sources of the GL backend. Each is compiled after the target's prelude (the version line
// and what that target needs declared first), then the defines of its variant, so one source
// serves every GL flavour the device is built for.

namespace platform::shaders {

#if defined(__EMSCRIPTEN__)
// OpenGL ES 3.0 (WebGL 2), whose precisions are its own: everything here wants the full float.
inline constexpr const char* kPrelude =
    "#version 300 es\nprecision highp float;\nprecision highp int;\n"
    "precision highp sampler2D;\nprecision highp sampler2DShadow;\n";
#else
// OpenGL 3.3 core.
inline constexpr const char* kPrelude = "#version 330 core\n";
#endif

// Dividing the normal by each model axis's squared length before multiplying gives the inverse
// transpose's direction without inverting a matrix, provided the axes are perpendicular. With
// scale (2, 1, 1), the normal (1, 1, 0) becomes (0.25, 1, 0), then (0.5, 1, 0) before normalising;
// the 1e-8 floor avoids dividing by zero on a flattened axis. The shadow position is pushed out
// along the normal so that a surface does not shadow itself. The fragment shader reads iParams as
// unlit in x, rim strength in y and shadow receiving in z, and iEmission.w as gloss.
inline constexpr const char* kLitVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec4 iM0;
layout(location = 4) in vec4 iM1;
layout(location = 5) in vec4 iM2;
layout(location = 6) in vec4 iM3;
layout(location = 7) in vec4 iColor;
layout(location = 8) in vec4 iEmission;
layout(location = 9) in vec4 iParams;
uniform mat4 uViewProj;
uniform mat4 uLightViewProj;
uniform float uNormalOffset;
out vec3 vWorldPos;
out vec3 vNormal;
out vec4 vColor;
flat out vec4 vEmission;
flat out vec4 vParams;
out vec4 vLightPos;
void main() {
    mat4 model = mat4(iM0, iM1, iM2, iM3);
    vec4 world = model * vec4(aPos, 1.0);
    mat3 m3 = mat3(model);
    vec3 s2 = vec3(dot(m3[0], m3[0]), dot(m3[1], m3[1]), dot(m3[2], m3[2]));
    vec3 n = normalize(m3 * (aNormal / max(s2, vec3(1e-8))));
    vWorldPos = world.xyz;
    vNormal = n;
    // Colours arrive linear: the renderer converts them from sRGB once per mesh and per
    // instance rather than here for every vertex.
    vColor = aColor * iColor;
    vEmission = iEmission;
    vParams = iParams;
    vLightPos = uLightViewProj * vec4(world.xyz + n * uNormalOffset, 1.0);
    gl_Position = uViewProj * world;
}
)";

// Compiled once per quality with SHADOW_TAPS (0, 1, 4 or 9) and HIGHLIGHTS (0 or 1) defined
// before it: a software rasteriser runs every branch of a shader under a mask, so a filter or a
// highlight left behind a uniform switch is paid by every fragment even when switched off.
inline constexpr const char* kLitFragment = R"(
in vec3 vWorldPos;
in vec3 vNormal;
in vec4 vColor;
flat in vec4 vEmission;
flat in vec4 vParams;
in vec4 vLightPos;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uAmbientSky;
uniform vec3 uAmbientGround;
uniform vec3 uCameraPos;
uniform vec3 uFogColor;   // linear
uniform vec3 uFogParams;  // start, end, enabled
uniform sampler2DShadow uShadowMap;
uniform vec3 uShadowParams;  // strength, texel of the map read, fade distance
uniform vec3 uShadowWindow;  // the frame's map inside the map read: scale, offset x, y
uniform float uUnlit;        // all unlit (0 or 1)
out vec4 fragColor;

vec3 ToGamma(vec3 c) { return pow(max(c, vec3(0.0)), vec3(1.0 / 2.2)); }

float Shadow(vec3 n, vec3 l) {
#if SHADOW_TAPS == 0
    return 1.0;
#else
    if (vParams.z < 0.5) return 1.0;
    vec3 p = vLightPos.xyz / vLightPos.w * 0.5 + 0.5;
    if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
    float bias = 0.0008 + 0.0015 * (1.0 - clamp(dot(n, l), 0.0, 1.0));
    float t = uShadowParams.y;
    p.xy = p.xy * uShadowWindow.x + uShadowWindow.yz;
    float lit;
#if SHADOW_TAPS == 9
    // Nine bilinear taps 1.5 texels apart: a soft edge at a third of a 5x5 kernel's cost.
    float sum = 0.0;
    for (int y = -1; y <= 1; ++y)
        for (int x = -1; x <= 1; ++x)
            sum += texture(uShadowMap, vec3(p.xy + vec2(x, y) * t * 1.5, p.z - bias));
    lit = sum / 9.0;
#elif SHADOW_TAPS == 4
    // Four taps a texel apart: nearly as soft on the smaller map, at under half the cost.
    float sum = 0.0;
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x)
            sum += texture(uShadowMap, vec3(p.xy + (vec2(x, y) - 0.5) * t, p.z - bias));
    lit = sum * 0.25;
#else
    lit = texture(uShadowMap, vec3(p.xy, p.z - bias));
#endif
    float d = distance(vWorldPos, uCameraPos);
    float fade = clamp((d - uShadowParams.z * 0.8) / (uShadowParams.z * 0.2), 0.0, 1.0);
    return mix(lit, 1.0, fade);
#endif
}

void main() {
    vec3 albedo = vColor.rgb;
    vec3 emission = vEmission.rgb;
    vec3 n = normalize(vNormal);
    if (!gl_FrontFacing) n = -n;
    vec3 color;
    if (vParams.x > 0.5 || uUnlit > 0.5) {
        color = albedo + emission;
    } else {
        vec3 l = -uLightDir;
        float ndl = dot(n, l);
        // Wrapped diffuse keeps the dark side soft, as a toy-like look wants.
        float diffuse = clamp((ndl + 0.35) / 1.35, 0.0, 1.0);
        float shadow = Shadow(n, l) * smoothstep(-0.1, 0.25, ndl);
        float sun = diffuse * mix(1.0 - uShadowParams.x, 1.0, shadow);
        vec3 ambient = mix(uAmbientGround, uAmbientSky, n.y * 0.5 + 0.5);
        color = albedo * (ambient + uLightColor * sun) + emission;
#if HIGHLIGHTS
        vec3 v = normalize(uCameraPos - vWorldPos);
        float rim = pow(1.0 - clamp(dot(n, v), 0.0, 1.0), 3.0) * vParams.y;
        vec3 h = normalize(l + v);
        float gloss = vEmission.w;
        float specular = gloss > 0.0 ? pow(clamp(dot(n, h), 0.0, 1.0), mix(8.0, 96.0, gloss)) * gloss * 0.6 : 0.0;
        color += uAmbientSky * rim * 0.6 + uLightColor * specular * shadow;
#endif
    }
    if (uFogParams.z > 0.5) {
        float d = distance(vWorldPos, uCameraPos);
        float f = clamp((d - uFogParams.x) / max(uFogParams.y - uFogParams.x, 0.001), 0.0, 1.0);
        color = mix(color, uFogColor, f * f * (3.0 - 2.0 * f));
    }
    fragColor = vec4(ToGamma(color), vColor.a);
}
)";

// Takes its inputs at the same locations as kLitVertex, so one vertex and instance layout can
// serve both. The normal offset is left out here because it belongs to the lookup: the map must
// hold the depth of the real surface.
inline constexpr const char* kShadowVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 3) in vec4 iM0;
layout(location = 4) in vec4 iM1;
layout(location = 5) in vec4 iM2;
layout(location = 6) in vec4 iM3;
uniform mat4 uLightViewProj;
// The model transform applied to the point first: two matrix-vector products, not a matrix
// product per vertex.
void main() { gl_Position = uLightViewProj * (mat4(iM0, iM1, iM2, iM3) * vec4(aPos, 1.0)); }
)";

// Writes no colour, as depth is stored without the shader's help. It still has to exist, since
// WebGL 2 does not link a program without a fragment shader.
inline constexpr const char* kShadowFragment = R"(
void main() {}
)";

// Builds one triangle from gl_VertexID alone, so it needs a draw of three vertices and no
// attributes. The ids 0, 1 and 2 give (-1, -1), (3, -1) and (-1, 3), which covers the whole view
// once clipped. Since z equals w, the depth is 1, the usual clear value, so the depth test has to
// let equal depths pass for the sky to show.
inline constexpr const char* kSkyVertex = R"(
out vec2 vNdc;
void main() {
    vec2 p = vec2((gl_VertexID << 1) & 2, gl_VertexID & 2) * 2.0 - 1.0;
    vNdc = p;
    gl_Position = vec4(p, 1.0, 1.0);  // the far plane: drawn where the depth test finds nothing
}
)";

// Unprojects the pixel at the near and far planes and takes the direction between the two points,
// so no camera position is needed. The top colour is fully reached at a direction y of 0.2, about
// 12 degrees above the horizon. Below the horizon the 0.45 power brings uBottom in fast: a y of
// -0.1 is already about 0.35 of the way there.
inline constexpr const char* kSkyFragment = R"(
in vec2 vNdc;
uniform mat4 uInvViewProj;
uniform vec3 uTop;
uniform vec3 uHorizon;
uniform vec3 uBottom;
uniform vec3 uSunDir;  // towards the sun
uniform vec3 uSunColor;
out vec4 fragColor;
void main() {
    vec4 a = uInvViewProj * vec4(vNdc, -1.0, 1.0);
    vec4 b = uInvViewProj * vec4(vNdc, 1.0, 1.0);
    vec3 dir = normalize(b.xyz / b.w - a.xyz / a.w);
    float y = dir.y;
    // The play camera looks down, so the visible sky is low: reach the top colour early.
    // Towards the top of the screen the sky deepens too, so a downward camera still shows blue.
    float up = max(pow(clamp(y * 5.0, 0.0, 1.0), 0.7), smoothstep(0.55, 1.0, vNdc.y * 0.5 + 0.5));
    vec3 c = y >= 0.0 ? mix(uHorizon, uTop, up)
                      : mix(uHorizon, uBottom, pow(clamp(-y, 0.0, 1.0), 0.45));
    float sun = pow(max(dot(dir, uSunDir), 0.0), 24.0);
    c += uSunColor * sun * 0.18;
    fragColor = vec4(c, 1.0);
}
)";

// Has no model matrix, so aPos must already be in the space uViewProj starts from. aFog is
// interpolated and then tested against 0.5, so the corners of one quad should share a value,
// though quads in a batch may differ. The fog formula in the fragment shader must stay the same as
// the lit one, or sprites and meshes at one distance would fade differently: start 20, end 60 and
// distance 30 give f 0.25, eased to about 0.16.
inline constexpr const char* kQuadVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in float aFog;
uniform mat4 uViewProj;
out vec2 vUv;
out vec4 vColor;
out vec3 vWorldPos;
out float vFog;
void main() {
    vUv = aUv;
    vColor = aColor;
    vWorldPos = aPos;
    vFog = aFog;
    gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";

// Compiled with FOG (world sprites and particles) and TEXTURED (0: a plain colour, as most UI
// panels are) defined before it, so a UI fragment pays neither a fog test nor a texture read
// it does not use.
inline constexpr const char* kQuadFragment = R"(
in vec2 vUv;
in vec4 vColor;
in vec3 vWorldPos;
in float vFog;
uniform sampler2D uTexture;
uniform vec3 uCameraPos;
uniform vec3 uFogColor;
uniform vec3 uFogParams;
out vec4 fragColor;
void main() {
#if TEXTURED
    vec4 c = vColor * texture(uTexture, vUv);
#else
    vec4 c = vColor;
#endif
#if FOG
    if (vFog > 0.5 && uFogParams.z > 0.5) {
        float d = distance(vWorldPos, uCameraPos);
        float f = clamp((d - uFogParams.x) / max(uFogParams.y - uFogParams.x, 0.001), 0.0, 1.0);
        c.rgb = mix(c.rgb, uFogColor, f * f * (3.0 - 2.0 * f));
    }
#endif
    fragColor = c;
}
)";

}  // namespace platform::shaders
