// GLSL ES 3.00 sources of the renderer (the same text runs on phones, WebGL2 and desktop Mesa).
#pragma once

namespace platform::shaders {

// Lit and unlit surfaces: hemisphere ambient, one directional sun with a PCF shadow map, linear fog.
inline constexpr const char* kSurfaceVertex = R"(#version 300 es
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
uniform mat4 uModel;
uniform mat3 uNormalMatrix;
uniform mat4 uViewProj;
uniform mat4 uShadowMatrix;
uniform float uNormalOffset;
out vec3 vWorldPos;
out vec3 vNormal;
out vec2 vUv;
out vec4 vShadowPos;
void main() {
    vec4 world = uModel * vec4(aPos, 1.0);
    vec3 n = uNormalMatrix * aNormal;
    float len = length(n);
    n = len > 1e-6 ? n / len : vec3(0.0, 1.0, 0.0);
    vWorldPos = world.xyz;
    vNormal = n;
    vUv = aUv;
    // Pushing the lookup point out along the normal keeps lit faces free of shadow acne.
    vShadowPos = uShadowMatrix * vec4(world.xyz + n * uNormalOffset, 1.0);
    gl_Position = uViewProj * world;
}
)";

inline constexpr const char* kSurfaceFragment = R"(#version 300 es
precision highp float;
precision highp sampler2DShadow;
in vec3 vWorldPos;
in vec3 vNormal;
in vec2 vUv;
in vec4 vShadowPos;
uniform vec4 uColor;
uniform sampler2D uTexture;
uniform vec2 uTextureScale;
uniform int uLit;
uniform vec3 uToLight;
uniform vec3 uLightColor;
uniform vec3 uSkyAmbient;
uniform vec3 uGroundAmbient;
uniform int uShadows;
uniform float uShadowStrength;
uniform sampler2DShadow uShadowMap;
uniform vec2 uShadowTexel;
uniform vec3 uCameraPos;
uniform vec3 uFogColor;
uniform vec3 uFog;  // on (0 or 1), start, end
out vec4 fragColor;

float Shadow() {
    vec3 p = vShadowPos.xyz / vShadowPos.w;
    if (p.x <= 0.0 || p.y <= 0.0 || p.x >= 1.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
    // 3 x 3 taps of the hardware's 2 x 2 comparison filter: soft edges.
    float sum = 0.0;
    for (int y = -1; y <= 1; ++y)
        for (int x = -1; x <= 1; ++x)
            sum += texture(uShadowMap, vec3(p.xy + vec2(float(x), float(y)) * uShadowTexel, p.z));
    return sum / 9.0;
}

// Light beyond white rolls off softly instead of clipping, so that the sunlit and the shaded faces
// of a bright colour stay apart. Below 0.8 nothing changes.
vec3 Shoulder(vec3 c) {
    vec3 over = max(c - 0.8, 0.0);
    return min(c, 0.8) + 0.2 * (1.0 - exp(-over / 0.2));
}

void main() {
    vec4 base = uColor * texture(uTexture, vUv * uTextureScale);
    vec3 color = base.rgb;
    if (uLit != 0) {
        vec3 n = normalize(vNormal);
        if (!gl_FrontFacing) n = -n;
        float ndl = max(dot(n, uToLight), 0.0);
        float lit = 1.0;
        if (uShadows != 0 && ndl > 0.0) lit = mix(1.0, Shadow(), uShadowStrength);
        vec3 ambient = mix(uGroundAmbient, uSkyAmbient, n.y * 0.5 + 0.5);
        color = Shoulder(base.rgb * (ambient + uLightColor * ndl * lit));
    }
    if (uFog.x > 0.5) {
        float d = distance(vWorldPos, uCameraPos);
        float f = clamp((d - uFog.y) / max(uFog.z - uFog.y, 0.001), 0.0, 1.0);
        color = mix(color, uFogColor, f);
    }
    fragColor = vec4(color, base.a);
}
)";

// Depth only, for the sun's shadow map.
inline constexpr const char* kDepthVertex = R"(#version 300 es
layout(location = 0) in vec3 aPos;
uniform mat4 uModel;
uniform mat4 uViewProj;
void main() { gl_Position = uViewProj * (uModel * vec4(aPos, 1.0)); }
)";

// The empty main is enough because the rasterizer writes depth from gl_Position by itself, yet an
// ES program needs a fragment stage to link. Nothing is sampled or discarded, so a caster's shadow
// has the full shape of its triangles, even where its texture is transparent.
inline constexpr const char* kDepthFragment = R"(#version 300 es
precision mediump float;
void main() {}
)";

// Interface triangles: textured and tinted by their vertex colour.
inline constexpr const char* kUiVertex = R"(#version 300 es
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uMvp;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = uMvp * vec4(aPos, 1.0);
}
)";

// The texture is sampled for every batch, so one without an image needs a white texture bound,
// which leaves vColor unchanged. Alpha multiplies too: 0.5 in the texture and 0.5 in the vertex
// give 0.25. No light or fog is applied, so world-space batches keep their colours at any
// distance.
inline constexpr const char* kUiFragment = R"(#version 300 es
precision mediump float;
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() { fragColor = texture(uTexture, vUv) * vColor; }
)";

}  // namespace platform::shaders
