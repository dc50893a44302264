/*
 * Declares the built-in shader sources defined in BuiltinShaders.cpp as external constant C
 * strings. Because that file includes this header, these extern declarations give its
 * namespace-scope const definitions external linkage. The helper chunks defined there are not
 * declared here and stay internal to that file.
 */
#pragma once

namespace engine
{
namespace shaders
{

// GLSL ES 1.00 sources of the built-in programs (GLProgramCache). Each is
// compiled after GLProgram's precision line and built-in uniform header.
// Inputs use the attribute names of GLProgram (a_position, a_color,
// a_texCoord, a_normal, ...).

extern const char* const positionTextureColor_vert;
extern const char* const positionTextureColor_frag;
// Projects with EN_PMatrix only, for vertices the renderer has already moved by the model-view.
extern const char* const positionTextureColor_noMVP_vert;
extern const char* const positionTextureColorAlphaTest_frag;
extern const char* const positionColor_vert;
extern const char* const positionColor_frag;
extern const char* const positionColorTextureAsPointsize_vert;
extern const char* const positionTexture_vert;
extern const char* const positionTexture_frag;
extern const char* const positionTexture_uColor_frag;
extern const char* const positionTextureA8Color_frag;
extern const char* const position_uColor_vert;
extern const char* const positionColorLengthTexture_vert;
extern const char* const positionColorLengthTexture_frag;
extern const char* const labelDistanceFieldNormal_frag;
extern const char* const labelDistanceFieldGlow_frag;
extern const char* const positionGrayScale_frag;
extern const char* const labelNormal_frag;
extern const char* const labelOutline_frag;
extern const char* const threeDPosition_vert;
extern const char* const threeDColor_frag;
extern const char* const threeDColorTexture_frag;
// Both skinned vertex shaders, this one and threeDSkinPositionNormal_vert, also read a_blendWeight
// and a_blendIndex.
extern const char* const threeDSkinPosition_vert;
extern const char* const threeDPositionNormal_vert;
extern const char* const threeDColorNormal_frag;
extern const char* const threeDColorNormalTexture_frag;
extern const char* const threeDSkinPositionNormal_vert;
extern const char* const threeDParticle_vert;
extern const char* const threeDParticleTexture_frag;
extern const char* const threeDParticleColor_frag;
extern const char* const threeDSkybox_vert;
extern const char* const threeDSkybox_frag;
extern const char* const threeDTerrain_vert;
extern const char* const threeDTerrain_frag;
// Reads a float uniform named depth.
extern const char* const cameraClear_vert;
extern const char* const cameraClear_frag;

} // namespace shaders
} // namespace engine
