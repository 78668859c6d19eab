// GLSL ES 3.00 sources of the renderer (the same text runs on phones, WebGL2 and desktop Mesa).
//
// Surfaces and shadow casters are drawn instanced: every draw call draws one mesh once for each
// record of the instance buffer it is pointed at (see DrawQueue.h for the record's layout), so the
// attributes from location 3 on change per instance, not per vertex.
#pragma once

namespace platform::shaders {

// Lit and unlit surfaces: hemisphere ambient, one directional sun with a PCF shadow map, linear fog.
// Per instance: the object's matrix, its colour and whether it is lit and takes shadows.
inline constexpr const char* kSurfaceVertex = R"(#version 300 es
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in mat4 iModel;
layout(location = 7) in vec4 iColor;
layout(location = 8) in vec2 iFlags;  // lit, takes shadows (0 or 1)
uniform mat4 uViewProj;
uniform mat4 uShadowMatrix;
uniform float uNormalOffset;
out vec3 vWorldPos;
out vec3 vNormal;
out vec2 vUv;
out vec4 vShadowPos;
flat out vec4 vColor;
flat out vec2 vFlags;
void main() {
    vec4 world = iModel * vec4(aPos, 1.0);
    // Normals go through the inverse transpose, so that stretched shapes keep theirs upright.
    vec3 n = transpose(inverse(mat3(iModel))) * aNormal;
    float len = length(n);
    n = len > 1e-6 ? n / len : vec3(0.0, 1.0, 0.0);
    vWorldPos = world.xyz;
    vNormal = n;
    vUv = aUv;
    vColor = iColor;
    vFlags = iFlags;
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
flat in vec4 vColor;
flat in vec2 vFlags;
uniform sampler2D uTexture;
uniform vec2 uTextureScale;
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
    // The soft filter of 3 x 3 taps of the hardware's 2 x 2 comparison, one texel apart, weighs the
    // 4 x 4 texels around the point by (1 - f, 1, 1, f) across and the same down (f: where the point
    // lies between texels). Two taps a side give those weights exactly: one between the first two
    // texels, one between the last two, each placed and scaled to split its pair as the sum does.
    vec2 t = p.xy / uShadowTexel - 0.5;
    vec2 f = fract(t);
    vec2 first = floor(t) - 0.5;  // the centre of the first of the four texels, in texels
    vec2 wA = 2.0 - f, wB = 1.0 + f;
    vec2 uA = (first + 1.0 / wA) * uShadowTexel;
    vec2 uB = (first + 2.0 + f / wB) * uShadowTexel;
    float sum = wA.x * wA.y * texture(uShadowMap, vec3(uA.x, uA.y, p.z)) +
                wB.x * wA.y * texture(uShadowMap, vec3(uB.x, uA.y, p.z)) +
                wA.x * wB.y * texture(uShadowMap, vec3(uA.x, uB.y, p.z)) +
                wB.x * wB.y * texture(uShadowMap, vec3(uB.x, uB.y, p.z));
    return sum / 9.0;
}

// Light beyond white rolls off softly instead of clipping, so that the sunlit and the shaded faces
// of a bright colour stay apart. Below 0.8 nothing changes.
vec3 Shoulder(vec3 c) {
    vec3 over = max(c - 0.8, 0.0);
    return min(c, 0.8) + 0.2 * (1.0 - exp(-over / 0.2));
}

void main() {
    vec4 base = vColor * texture(uTexture, vUv * uTextureScale);
    vec3 color = base.rgb;
    if (vFlags.x > 0.5) {
        vec3 n = normalize(vNormal);
        if (!gl_FrontFacing) n = -n;
        float ndl = max(dot(n, uToLight), 0.0);
        float lit = 1.0;
        if (uShadows != 0 && vFlags.y > 0.5 && ndl > 0.0) lit = mix(1.0, Shadow(), uShadowStrength);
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

// Depth only, for the sun's shadow map; instanced like the surfaces.
inline constexpr const char* kDepthVertex = R"(#version 300 es
layout(location = 0) in vec3 aPos;
layout(location = 3) in mat4 iModel;
uniform mat4 uViewProj;
void main() { gl_Position = uViewProj * (iModel * vec4(aPos, 1.0)); }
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

// A triangle that covers the screen, for the edge filter; no vertex buffer needed.
inline constexpr const char* kScreenVertex = R"(#version 300 es
out vec2 vUv;
void main() {
    vec2 p = vec2(float((gl_VertexID & 1) << 2), float((gl_VertexID & 2) << 1)) - 1.0;
    vUv = p * 0.5 + 0.5;
    gl_Position = vec4(p, 0.0, 1.0);
}
)";

// The edge filter: smooths the stair steps of polygon edges in a picture drawn without
// multisampling, in one pass of seven reads a pixel and no branches (the software rasteriser runs
// every branch for a whole block of pixels, so a search along the edge would cost every pixel).
// The four neighbours tell which way the brightness changes; the edge runs across that, and the
// pixel becomes the mean of two reads a little way along the edge each side, the longer the
// straighter the edge runs along a row or a column (up to 8 pixels). A flat area reads the same
// colour everywhere and stays as it is.
inline constexpr const char* kEdgeFilterFragment = R"(#version 300 es
precision highp float;
in vec2 vUv;
uniform sampler2D uScene;
uniform vec2 uTexel;  // 1 / size of the picture
out vec4 fragColor;

const vec3 kLuma = vec3(0.299, 0.587, 0.114);
const float kReduceMin = 1.0 / 128.0;
const float kReduceShare = 1.0 / 8.0;
const float kSpan = 8.0;

void main() {
    ivec2 p = ivec2(gl_FragCoord.xy);
    ivec2 last = textureSize(uScene, 0) - 1;
    vec4 centre = texelFetch(uScene, p, 0);
    float n = dot(texelFetch(uScene, min(p + ivec2(0, 1), last), 0).rgb, kLuma);
    float s = dot(texelFetch(uScene, max(p - ivec2(0, 1), ivec2(0)), 0).rgb, kLuma);
    float e = dot(texelFetch(uScene, min(p + ivec2(1, 0), last), 0).rgb, kLuma);
    float w = dot(texelFetch(uScene, max(p - ivec2(1, 0), ivec2(0)), 0).rgb, kLuma);
    // Along the edge: at right angles to the change of brightness, stretched where it runs nearly
    // along an axis; a small change is damped so that noise does not move anything.
    vec2 dir = vec2(s - n, e - w);
    float reduce = max((n + s + e + w) * 0.25 * kReduceShare, kReduceMin);
    dir = clamp(dir / (min(abs(dir.x), abs(dir.y)) + reduce), vec2(-kSpan), vec2(kSpan)) * uTexel;
    vec3 along = 0.5 * (texture(uScene, vUv - dir / 6.0).rgb + texture(uScene, vUv + dir / 6.0).rgb);
    fragColor = vec4(along, centre.a);
}
)";

}  // namespace platform::shaders
