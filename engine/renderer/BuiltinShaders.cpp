/*
 * Holds the GLSL ES source text for the built-in 2D, 3D and camera-clear shader programs as
 * namespace-scope constants. Simple programs are single raw string literals. The skinned and lit
 * 3D shaders are built by joining shared chunks (joint skinning, per-vertex light vectors,
 * per-fragment lighting) with a main function into std::string objects, and the c_str() pointers
 * of those strings are exported under the header's names. None of the sources declares
 * EN_MVPMatrix, EN_PMatrix, EN_MVMatrix, EN_NormalMatrix, EN_Texture0 or the light-count macros,
 * so those must come from text compiled in front of each source.
 */
#include "engine/renderer/BuiltinShaders.h"

#include <string>

namespace engine
{
namespace shaders
{

// --- 2D ---------------------------------------------------------------------

const char* const positionTextureColor_vert = R"(
attribute vec4 a_position;
attribute vec2 a_texCoord;
attribute vec4 a_color;

varying lowp vec4 v_fragmentColor;
varying mediump vec2 v_texCoord;

void main()
{
    gl_Position = EN_MVPMatrix * a_position;
    v_fragmentColor = a_color;
    v_texCoord = a_texCoord;
}
)";

// The renderer has applied the model-view while batching.
const char* const positionTextureColor_noMVP_vert = R"(
attribute vec4 a_position;
attribute vec2 a_texCoord;
attribute vec4 a_color;

varying lowp vec4 v_fragmentColor;
varying mediump vec2 v_texCoord;

void main()
{
    gl_Position = EN_PMatrix * a_position;
    v_fragmentColor = a_color;
    v_texCoord = a_texCoord;
}
)";

// Modulates the texel by the interpolated vertex colour. An opaque white vertex leaves the texture
// unchanged, and a vertex alpha of 0.5 halves the texel's alpha.
const char* const positionTextureColor_frag = R"(
varying lowp vec4 v_fragmentColor;
varying mediump vec2 v_texCoord;

void main()
{
    gl_FragColor = v_fragmentColor * texture2D(EN_Texture0, v_texCoord);
}
)";

// Discards any fragment whose texel alpha is at or below EN_alpha_value. With a threshold of 0.5,
// a texel of alpha 0.5 is dropped and one of 0.51 is kept and tinted. The threshold uniform is
// declared here, not in the shared header.
const char* const positionTextureColorAlphaTest_frag = R"(
varying lowp vec4 v_fragmentColor;
varying mediump vec2 v_texCoord;
uniform float EN_alpha_value;

void main()
{
    vec4 texColor = texture2D(EN_Texture0, v_texCoord);
    if (texColor.a <= EN_alpha_value)
        discard;
    gl_FragColor = texColor * v_fragmentColor;
}
)";

// Untextured pair: the vertex shader passes the vertex colour through, and positionColor_frag
// outputs it unchanged.
const char* const positionColor_vert = R"(
attribute vec4 a_position;
attribute vec4 a_color;

varying lowp vec4 v_fragmentColor;

void main()
{
    gl_Position = EN_MVPMatrix * a_position;
    v_fragmentColor = a_color;
}
)";

const char* const positionColor_frag = R"(
varying lowp vec4 v_fragmentColor;

void main()
{
    gl_FragColor = v_fragmentColor;
}
)";

// Draws points whose pixel size comes from the x of the texture coordinate attribute; y is unused.
// No texture coordinate reaches the fragment stage, only the colour.
const char* const positionColorTextureAsPointsize_vert = R"(
attribute vec4 a_position;
attribute vec4 a_color;
attribute vec2 a_texCoord;

varying lowp vec4 v_fragmentColor;

void main()
{
    gl_Position = EN_MVPMatrix * a_position;
    gl_PointSize = a_texCoord.x;
    v_fragmentColor = a_color;
}
)";

// Texture-only pair: there is no colour attribute, and positionTexture_frag outputs the texel
// unmodulated.
const char* const positionTexture_vert = R"(
attribute vec4 a_position;
attribute vec2 a_texCoord;

varying mediump vec2 v_texCoord;

void main()
{
    gl_Position = EN_MVPMatrix * a_position;
    v_texCoord = a_texCoord;
}
)";

const char* const positionTexture_frag = R"(
varying mediump vec2 v_texCoord;

void main()
{
    gl_FragColor = texture2D(EN_Texture0, v_texCoord);
}
)";

// Tints every texel by the single u_color uniform instead of a per-vertex colour. It reads only
// v_texCoord, as written by positionTexture_vert.
const char* const positionTexture_uColor_frag = R"(
uniform vec4 u_color;
varying mediump vec2 v_texCoord;

void main()
{
    gl_FragColor = texture2D(EN_Texture0, v_texCoord) * u_color;
}
)";

// For alpha-only textures: RGB comes from the vertex colour, and only the texel's alpha is used,
// multiplied into the vertex alpha. For example, vertex alpha 0.8 and texel alpha 0.5 give 0.4.
const char* const positionTextureA8Color_frag = R"(
varying lowp vec4 v_fragmentColor;
varying mediump vec2 v_texCoord;

void main()
{
    gl_FragColor = vec4(v_fragmentColor.rgb, v_fragmentColor.a * texture2D(EN_Texture0, v_texCoord).a);
}
)";

// Gives every vertex the same colour from u_color and the same point size from u_pointSize, so a
// draw needs no per-vertex colour or size.
const char* const position_uColor_vert = R"(
attribute vec4 a_position;
uniform vec4 u_color;
uniform float u_pointSize;

varying lowp vec4 v_fragmentColor;

void main()
{
    gl_Position = EN_MVPMatrix * a_position;
    gl_PointSize = u_pointSize;
    v_fragmentColor = u_color;
}
)";

// Reads the attribute a_texcoord with a lower-case c. The colour is premultiplied here: (1, 0, 0,
// 0.5) becomes (0.5, 0, 0, 0.5). The fragment shader below keeps it only where the coordinate's
// length is at most 1, because step(0.0, x) is 1 for x ≥ 0. So (0.6, 0.8), of length 1, is kept,
// while (0.8, 0.8), of length about 1.13, gives transparent black.
const char* const positionColorLengthTexture_vert = R"(
attribute mediump vec4 a_position;
attribute mediump vec2 a_texcoord;
attribute mediump vec4 a_color;

varying mediump vec4 v_color;
varying mediump vec2 v_texcoord;

void main()
{
    v_color = vec4(a_color.rgb * a_color.a, a_color.a);
    v_texcoord = a_texcoord;
    gl_Position = EN_MVPMatrix * a_position;
}
)";

// Full colour inside the unit circle of the texture coordinate, none outside.
const char* const positionColorLengthTexture_frag = R"(
varying mediump vec4 v_color;
varying mediump vec2 v_texcoord;

void main()
{
    gl_FragColor = v_color * step(0.0, 1.0 - length(v_texcoord));
}
)";

// Distance-field text: the texel alpha holds the distance, and smoothstep turns it into coverage
// that rises from 0 at 0.46 to 1 at 0.54. The edge therefore sits at 0.5 with a soft band, and a
// distance of exactly 0.5 gives coverage 0.5. Coverage is then scaled by the text colour's alpha
// and tinted by the vertex colour.
const char* const labelDistanceFieldNormal_frag = R"(
varying lowp vec4 v_fragmentColor;
varying mediump vec2 v_texCoord;
uniform vec4 u_textColor;

void main()
{
    float dist = texture2D(EN_Texture0, v_texCoord).a;
    float alpha = smoothstep(0.46, 0.54, dist) * u_textColor.a;
    gl_FragColor = v_fragmentColor * vec4(u_textColor.rgb, alpha);
}
)";

// Same edge as the normal distance-field shader, plus a glow. As coverage falls the colour blends
// toward u_effectColor, and the output alpha is the larger of coverage and mu. mu rises from 0 at
// dist 0.25 (sqrt 0.5) to 1 at dist 1, so texels with distance between 0.25 and 0.46 show glow
// only.
const char* const labelDistanceFieldGlow_frag = R"(
varying lowp vec4 v_fragmentColor;
varying mediump vec2 v_texCoord;
uniform vec4 u_effectColor;
uniform vec4 u_textColor;

void main()
{
    float dist = texture2D(EN_Texture0, v_texCoord).a;
    float alpha = smoothstep(0.46, 0.54, dist);
    float mu = smoothstep(0.5, 1.0, sqrt(dist));
    vec4 color = u_effectColor * (1.0 - alpha) + u_textColor * alpha;
    gl_FragColor = v_fragmentColor * vec4(color.rgb, max(alpha, mu) * color.a);
}
)";

// Converts the texel to grey with a weighted sum of red, green and blue, with green weighted most.
// It keeps the texel alpha and ignores the vertex colour it declares.
const char* const positionGrayScale_frag = R"(
varying lowp vec4 v_fragmentColor;
varying mediump vec2 v_texCoord;

void main()
{
    vec4 c = texture2D(EN_Texture0, v_texCoord);
    float grey = 0.2126 * c.r + 0.7152 * c.g + 0.0722 * c.b;
    gl_FragColor = vec4(grey, grey, grey, c.a);
}
)";

// Like positionTextureA8Color_frag, but RGB comes from u_textColor and the texel alpha is scaled
// by the text colour's alpha before the vertex-colour tint.
const char* const labelNormal_frag = R"(
varying lowp vec4 v_fragmentColor;
varying mediump vec2 v_texCoord;
uniform vec4 u_textColor;

void main()
{
    gl_FragColor = v_fragmentColor * vec4(u_textColor.rgb, u_textColor.a * texture2D(EN_Texture0, v_texCoord).a);
}
)";

// The atlas keeps the glyph in alpha and the outline in red.
const char* const labelOutline_frag = R"(
varying lowp vec4 v_fragmentColor;
varying mediump vec2 v_texCoord;
uniform vec4 u_effectColor;
uniform vec4 u_textColor;

void main()
{
    vec4 texel = texture2D(EN_Texture0, v_texCoord);
    float fontAlpha = texel.a;
    float outlineAlpha = texel.r;
    if (fontAlpha + outlineAlpha <= 0.0)
        discard;
    vec4 color = u_textColor * fontAlpha + u_effectColor * (1.0 - fontAlpha);
    gl_FragColor = v_fragmentColor * vec4(color.rgb, max(fontAlpha, outlineAlpha) * color.a);
}
)";

// --- 3D ---------------------------------------------------------------------

const char* const threeDPosition_vert = R"(
attribute vec4 a_position;
attribute vec2 a_texCoord;

varying vec2 TextureCoordOut;

void main()
{
    gl_Position = EN_MVPMatrix * a_position;
    TextureCoordOut = vec2(a_texCoord.x, 1.0 - a_texCoord.y);
}
)";

// Flat colour: every fragment gets u_color, and it declares no varying, so it reads nothing from
// the vertex stage.
const char* const threeDColor_frag = R"(
uniform vec4 u_color;

void main()
{
    gl_FragColor = u_color;
}
)";

// Samples at TextureCoordOut, which the 3D vertex shaders write as (x, 1 - y); a mesh coordinate
// of (0.3, 0.25) is looked up at (0.3, 0.75).
const char* const threeDColorTexture_frag = R"(
uniform vec4 u_color;
varying vec2 TextureCoordOut;

void main()
{
    gl_FragColor = texture2D(EN_Texture0, TextureCoordOut) * u_color;
}
)";

// Three rows of a 3x4 joint matrix per joint, up to four weights per vertex.
const std::string kSkinningChunk = R"(
attribute vec4 a_blendWeight;
attribute vec4 a_blendIndex;

const int SKINNING_JOINT_COUNT = 60;
uniform vec4 u_matrixPalette[SKINNING_JOINT_COUNT * 3];

void addJoint(float weight, float index, inout vec4 row0, inout vec4 row1, inout vec4 row2)
{
    int i = int(index) * 3;
    row0 += u_matrixPalette[i] * weight;
    row1 += u_matrixPalette[i + 1] * weight;
    row2 += u_matrixPalette[i + 2] * weight;
}

void skinRows(out vec4 row0, out vec4 row1, out vec4 row2)
{
    row0 = vec4(0.0);
    row1 = vec4(0.0);
    row2 = vec4(0.0);
    addJoint(a_blendWeight.x, a_blendIndex.x, row0, row1, row2);
    if (a_blendWeight.y > 0.0)
        addJoint(a_blendWeight.y, a_blendIndex.y, row0, row1, row2);
    if (a_blendWeight.z > 0.0)
        addJoint(a_blendWeight.z, a_blendIndex.z, row0, row1, row2);
    if (a_blendWeight.w > 0.0)
        addJoint(a_blendWeight.w, a_blendIndex.w, row0, row1, row2);
}
)";

// Prepends the skinning chunk, so its attributes and the palette of 60 × 3 = 180 vec4 uniforms
// belong to this program. skinRows sums the weighted rows of each joint; joint index 2 reads
// palette entries 6, 7 and 8. The x weight is always applied, while y, z and w are applied only
// when positive. Each skinned coordinate is the dot product of (x, y, z, 1) with one row, so the
// rows act as a 3x4 matrix whose fourth column is the translation.
const std::string threeDSkinPosition_vert_source = kSkinningChunk + R"(
attribute vec3 a_position;
attribute vec2 a_texCoord;

varying vec2 TextureCoordOut;

void main()
{
    vec4 row0;
    vec4 row1;
    vec4 row2;
    skinRows(row0, row1, row2);
    vec4 position = vec4(a_position, 1.0);
    vec4 skinned = vec4(dot(position, row0), dot(position, row1), dot(position, row2), 1.0);
    gl_Position = EN_MVPMatrix * skinned;
    TextureCoordOut = vec2(a_texCoord.x, 1.0 - a_texCoord.y);
}
)";
// Set during dynamic initialization from the string defined just above, which is built first
// because it comes earlier in this file. The pointer stays valid for that string's lifetime.
const char* const threeDSkinPosition_vert = threeDSkinPosition_vert_source.c_str();

// Shared by the lit vertex shaders. passLighting writes, for each point and spot light, the vector
// from the eye-space vertex to the light's position, plus the normal transformed by
// EN_NormalMatrix. Because the subtraction is done in eye space, the light positions must be given
// in eye space too. Each block is compiled only when its count macro is above 0.
const std::string kLightVertexChunk = R"(
#if (MAX_POINT_LIGHT_NUM > 0)
uniform vec3 u_PointLightSourcePosition[MAX_POINT_LIGHT_NUM];
varying vec3 v_vertexToPointLightDirection[MAX_POINT_LIGHT_NUM];
#endif
#if (MAX_SPOT_LIGHT_NUM > 0)
uniform vec3 u_SpotLightSourcePosition[MAX_SPOT_LIGHT_NUM];
varying vec3 v_vertexToSpotLightDirection[MAX_SPOT_LIGHT_NUM];
#endif

varying vec3 v_normal;
varying vec2 TextureCoordOut;

void passLighting(vec4 ePosition, vec3 normal)
{
#if (MAX_POINT_LIGHT_NUM > 0)
    for (int i = 0; i < MAX_POINT_LIGHT_NUM; ++i)
        v_vertexToPointLightDirection[i] = u_PointLightSourcePosition[i] - ePosition.xyz;
#endif
#if (MAX_SPOT_LIGHT_NUM > 0)
    for (int i = 0; i < MAX_SPOT_LIGHT_NUM; ++i)
        v_vertexToSpotLightDirection[i] = u_SpotLightSourcePosition[i] - ePosition.xyz;
#endif
    v_normal = EN_NormalMatrix * normal;
}
)";

// Moves the vertex to eye space first, because the light vectors are measured there, and then
// projects that eye position with EN_PMatrix.
const std::string threeDPositionNormal_vert_source = kLightVertexChunk + R"(
attribute vec4 a_position;
attribute vec2 a_texCoord;
attribute vec3 a_normal;

void main()
{
    vec4 ePosition = EN_MVMatrix * a_position;
    passLighting(ePosition, a_normal);
    TextureCoordOut = vec2(a_texCoord.x, 1.0 - a_texCoord.y);
    gl_Position = EN_PMatrix * ePosition;
}
)";
// Initialized from the string above in the same way as threeDSkinPosition_vert.
const char* const threeDPositionNormal_vert = threeDPositionNormal_vert_source.c_str();

// Joins both chunks, so TextureCoordOut comes from the light chunk rather than from this main
// part. Normals are skinned with w = 0, so the rows' translation column does not shift them.
const std::string threeDSkinPositionNormal_vert_source = kSkinningChunk + kLightVertexChunk + R"(
attribute vec3 a_position;
attribute vec2 a_texCoord;
attribute vec3 a_normal;

void main()
{
    vec4 row0;
    vec4 row1;
    vec4 row2;
    skinRows(row0, row1, row2);
    vec4 position = vec4(a_position, 1.0);
    vec4 skinned = vec4(dot(position, row0), dot(position, row1), dot(position, row2), 1.0);
    vec4 normal = vec4(a_normal, 0.0);
    vec3 skinnedNormal = vec3(dot(normal, row0), dot(normal, row1), dot(normal, row2));

    vec4 ePosition = EN_MVMatrix * skinned;
    passLighting(ePosition, skinnedNormal);
    TextureCoordOut = vec2(a_texCoord.x, 1.0 - a_texCoord.y);
    gl_Position = EN_PMatrix * ePosition;
}
)";
// Initialized from the string above in the same way as the other concatenated sources.
const char* const threeDSkinPositionNormal_vert = threeDSkinPositionNormal_vert_source.c_str();

// Ambient plus directional, point (range attenuation) and spot (cone) lights.
const std::string kLightFragmentChunk = R"(
#if (MAX_DIRECTIONAL_LIGHT_NUM > 0)
uniform vec3 u_DirLightSourceColor[MAX_DIRECTIONAL_LIGHT_NUM];
uniform vec3 u_DirLightSourceDirection[MAX_DIRECTIONAL_LIGHT_NUM];
#endif
#if (MAX_POINT_LIGHT_NUM > 0)
uniform vec3 u_PointLightSourceColor[MAX_POINT_LIGHT_NUM];
uniform float u_PointLightSourceRangeInverse[MAX_POINT_LIGHT_NUM];
varying vec3 v_vertexToPointLightDirection[MAX_POINT_LIGHT_NUM];
#endif
#if (MAX_SPOT_LIGHT_NUM > 0)
uniform vec3 u_SpotLightSourceColor[MAX_SPOT_LIGHT_NUM];
uniform vec3 u_SpotLightSourceDirection[MAX_SPOT_LIGHT_NUM];
uniform float u_SpotLightSourceInnerAngleCos[MAX_SPOT_LIGHT_NUM];
uniform float u_SpotLightSourceOuterAngleCos[MAX_SPOT_LIGHT_NUM];
uniform float u_SpotLightSourceRangeInverse[MAX_SPOT_LIGHT_NUM];
varying vec3 v_vertexToSpotLightDirection[MAX_SPOT_LIGHT_NUM];
#endif
uniform vec3 u_AmbientLightSourceColor;
uniform vec4 u_color;

varying vec3 v_normal;
varying vec2 TextureCoordOut;

vec3 computeLighting(vec3 normal, vec3 lightDirection, vec3 lightColor, float attenuation)
{
    return lightColor * max(dot(normal, lightDirection), 0.0) * attenuation;
}

vec4 combinedLight()
{
    vec3 normal = normalize(v_normal);
    vec4 combined = vec4(u_AmbientLightSourceColor, 1.0);
#if (MAX_DIRECTIONAL_LIGHT_NUM > 0)
    for (int i = 0; i < MAX_DIRECTIONAL_LIGHT_NUM; ++i)
        combined.rgb += computeLighting(normal, -normalize(u_DirLightSourceDirection[i]), u_DirLightSourceColor[i], 1.0);
#endif
#if (MAX_POINT_LIGHT_NUM > 0)
    for (int i = 0; i < MAX_POINT_LIGHT_NUM; ++i)
    {
        vec3 scaled = v_vertexToPointLightDirection[i] * u_PointLightSourceRangeInverse[i];
        float attenuation = clamp(1.0 - dot(scaled, scaled), 0.0, 1.0);
        combined.rgb += computeLighting(normal, normalize(v_vertexToPointLightDirection[i]),
                                        u_PointLightSourceColor[i], attenuation);
    }
#endif
#if (MAX_SPOT_LIGHT_NUM > 0)
    for (int i = 0; i < MAX_SPOT_LIGHT_NUM; ++i)
    {
        vec3 scaled = v_vertexToSpotLightDirection[i] * u_SpotLightSourceRangeInverse[i];
        float attenuation = clamp(1.0 - dot(scaled, scaled), 0.0, 1.0);
        vec3 toLight = normalize(v_vertexToSpotLightDirection[i]);
        float angleCos = dot(normalize(u_SpotLightSourceDirection[i]), -toLight);
        attenuation *= smoothstep(u_SpotLightSourceOuterAngleCos[i], u_SpotLightSourceInnerAngleCos[i], angleCos);
        combined.rgb += computeLighting(normal, toLight, u_SpotLightSourceColor[i], clamp(attenuation, 0.0, 1.0));
    }
#endif
    return combined;
}
)";

// combinedLight starts at the ambient colour with alpha 1 and adds, for each light, max(N·L, 0) ×
// colour × attenuation. Point and spot attenuation is 1 − |d × rangeInverse|², clamped to 0..1.
// With a range inverse of 0.1, a light 5 units away gives 1 − 0.25 = 0.75, and one 10 or more
// units away gives 0. Spot lights are further scaled by a smoothstep from the outer to the inner
// cone cosine.
const std::string threeDColorNormal_frag_source = kLightFragmentChunk + R"(
void main()
{
    gl_FragColor = u_color * combinedLight();
}
)";
// Alpha stays u_color's alpha because combinedLight always returns alpha 1.
const char* const threeDColorNormal_frag = threeDColorNormal_frag_source.c_str();

// Texture × u_color × light. A 0.5 grey texel with white u_color, ambient 0.2 and one white
// directional light hitting face-on gives 0.5 × (0.2 + 1) = 0.6 per channel.
const std::string threeDColorNormalTexture_frag_source = kLightFragmentChunk + R"(
void main()
{
    gl_FragColor = texture2D(EN_Texture0, TextureCoordOut) * u_color * combinedLight();
}
)";
const char* const threeDColorNormalTexture_frag = threeDColorNormalTexture_frag_source.c_str();

// Positions are only multiplied by EN_PMatrix, so any model-view transform must already be applied
// to them. The vertex colour passes through as ColorOut, and the texture y is flipped.
const char* const threeDParticle_vert = R"(
attribute vec4 a_position;
attribute vec4 a_color;
attribute vec2 a_texCoord;

varying vec2 TextureCoordOut;
varying vec4 ColorOut;

void main()
{
    ColorOut = a_color;
    TextureCoordOut = vec2(a_texCoord.x, 1.0 - a_texCoord.y);
    gl_Position = EN_PMatrix * a_position;
}
)";

// Texture × particle colour × u_color. The variant below drops the texture for untextured
// particles.
const char* const threeDParticleTexture_frag = R"(
varying vec2 TextureCoordOut;
varying vec4 ColorOut;
uniform vec4 u_color;

void main()
{
    gl_FragColor = texture2D(EN_Texture0, TextureCoordOut) * ColorOut * u_color;
}
)";

const char* const threeDParticleColor_frag = R"(
varying vec4 ColorOut;
uniform vec4 u_color;

void main()
{
    gl_FragColor = ColorOut * u_color;
}
)";

// Places the skybox at the far plane: gl_Position has z = w = 1, so the depth after division is 1.
// The cube-map direction is the vertex position rotated by u_cameraRot, so turning the camera
// turns the sampled environment while the geometry stays fixed in clip space.
const char* const threeDSkybox_vert = R"(
uniform mat4 u_cameraRot;
attribute vec3 a_position;

varying vec3 v_reflect;

void main()
{
    v_reflect = (u_cameraRot * vec4(a_position, 1.0)).xyz;
    gl_Position = vec4(a_position.xy, 1.0, 1.0);
}
)";

// Looks up u_Env along the rotated direction and tints the result by u_color.
const char* const threeDSkybox_frag = R"(
uniform samplerCube u_Env;
uniform vec4 u_color;
varying vec3 v_reflect;

void main()
{
    gl_FragColor = textureCube(u_Env, v_reflect) * u_color;
}
)";

// Passes the normal untransformed, so the terrain fragment shader's lighting uses u_lightDir in
// the same space as the mesh normals. That shader scales by max(−L·N, 0) and by the light map when
// one is present. When u_has_alpha is 0 or below, only u_texture0 at the base coordinates is
// drawn. Otherwise four detail textures, each tiled by its u_detailSize, are summed using the
// alpha map channels as weights, so weights (0.5, 0.5, 0, 0) mix textures 0 and 1 evenly.
const char* const threeDTerrain_vert = R"(
attribute vec4 a_position;
attribute vec2 a_texCoord;
attribute vec3 a_normal;

varying vec2 v_texCoord;
varying vec3 v_normal;

void main()
{
    gl_Position = EN_MVPMatrix * a_position;
    v_texCoord = a_texCoord;
    v_normal = a_normal;
}
)";

// Detail textures 0 to 3 weighted by the r, g, b, a channels of the alpha map.
const char* const threeDTerrain_frag = R"(
uniform vec3 u_lightDir;
uniform int u_has_alpha;
uniform int u_has_light_map;
uniform sampler2D u_alphaMap;
uniform sampler2D u_texture0;
uniform sampler2D u_texture1;
uniform sampler2D u_texture2;
uniform sampler2D u_texture3;
uniform sampler2D u_lightMap;
uniform float u_detailSize[4];

varying vec2 v_texCoord;
varying vec3 v_normal;

void main()
{
    vec4 lightColor = vec4(1.0);
    if (u_has_light_map > 0)
        lightColor = texture2D(u_lightMap, v_texCoord);
    float lightFactor = max(dot(-normalize(u_lightDir), normalize(v_normal)), 0.0);

    if (u_has_alpha <= 0)
    {
        gl_FragColor = texture2D(u_texture0, v_texCoord) * lightColor * lightFactor;
        return;
    }
    vec4 weights = texture2D(u_alphaMap, v_texCoord);
    vec4 color = texture2D(u_texture0, v_texCoord * u_detailSize[0]) * weights.r
               + texture2D(u_texture1, v_texCoord * u_detailSize[1]) * weights.g
               + texture2D(u_texture2, v_texCoord * u_detailSize[2]) * weights.b
               + texture2D(u_texture3, v_texCoord * u_detailSize[3]) * weights.a;
    gl_FragColor = vec4(color.rgb * lightColor.rgb * lightFactor, 1.0);
}
)";

// --- camera background ------------------------------------------------------

const char* const cameraClear_vert = R"(
uniform float depth;

attribute vec4 a_position;
attribute vec2 a_texCoord;
attribute vec3 a_color;

varying mediump vec2 v_texCoord;
varying mediump vec3 v_color;

void main()
{
    gl_Position = vec4(a_position.xy, depth, 1.0);
    v_texCoord = a_texCoord;
    v_color = a_color;
}
)";

// Writes the vertex colour as opaque, and the v_texCoord it receives is unused. The matching
// vertex shader places the clip-space quad at the normalized depth given by the depth uniform.
const char* const cameraClear_frag = R"(
varying mediump vec2 v_texCoord;
varying mediump vec3 v_color;

void main()
{
    gl_FragColor = vec4(v_color, 1.0);
}
)";

} // namespace shaders
} // namespace engine
