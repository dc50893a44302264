/*
 * Builds a GL shader program from vertex and fragment source and sets its uniforms through a cache
 * of the last value sent to each location. The calls go in order. initWithByteArrays compiles and
 * attaches the shaders. link binds the fixed attribute slots, links, lists the active attributes
 * and user uniforms, and drops the shader objects. updateUniforms looks up the built-in "EN_"
 * uniforms, records which ones are used as flags, and points the samplers at texture units 0 to 3.
 * Each draw, setUniformsForBuiltins feeds projection, model-view, time and random values to the
 * built-ins that the flags mark. Every setter compares bytes with the cached value and calls GL
 * only on a change, so the cache is cleared whenever the program object is replaced.
 */
#include "engine/renderer/GLProgram.h"

#include "engine/core/Log.h"
#include "engine/renderer/GLCallLog.h"
#include "engine/renderer/GLStateCache.h"
#include "engine/renderer/RenderContext.h"

#include <cmath>
#include <cstdio>
#include <cstdlib> // Required for: rand()
#include <cstring>

namespace engine
{

const char* const GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR = "ShaderPositionTextureColor";
const char* const GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP = "ShaderPositionTextureColor_noMVP";
const char* const GLProgram::SHADER_NAME_POSITION_TEXTURE_ALPHA_TEST = "ShaderPositionTextureColorAlphaTest";
const char* const GLProgram::SHADER_NAME_POSITION_TEXTURE_ALPHA_TEST_NO_MV = "ShaderPositionTextureColorAlphaTest_NoMV";
const char* const GLProgram::SHADER_NAME_POSITION_COLOR = "ShaderPositionColor";
const char* const GLProgram::SHADER_NAME_POSITION_COLOR_TEXASPOINTSIZE = "ShaderPositionColorTexAsPointsize";
const char* const GLProgram::SHADER_NAME_POSITION_COLOR_NO_MVP = "ShaderPositionColor_noMVP";
const char* const GLProgram::SHADER_NAME_POSITION_TEXTURE = "ShaderPositionTexture";
const char* const GLProgram::SHADER_NAME_POSITION_TEXTURE_U_COLOR = "ShaderPositionTexture_uColor";
const char* const GLProgram::SHADER_NAME_POSITION_TEXTURE_A8_COLOR = "ShaderPositionTextureA8Color";
const char* const GLProgram::SHADER_NAME_POSITION_U_COLOR = "ShaderPosition_uColor";
const char* const GLProgram::SHADER_NAME_POSITION_LENGTH_TEXTURE_COLOR = "ShaderPositionLengthTextureColor";
const char* const GLProgram::SHADER_NAME_LABEL_DISTANCEFIELD_NORMAL = "ShaderLabelDFNormal";
const char* const GLProgram::SHADER_NAME_LABEL_DISTANCEFIELD_GLOW = "ShaderLabelDFGlow";
const char* const GLProgram::SHADER_NAME_POSITION_GRAYSCALE = "ShaderUIGrayScale";
const char* const GLProgram::SHADER_NAME_LABEL_NORMAL = "ShaderLabelNormal";
const char* const GLProgram::SHADER_NAME_LABEL_OUTLINE = "ShaderLabelOutline";
const char* const GLProgram::SHADER_3D_POSITION = "Shader3DPosition";
const char* const GLProgram::SHADER_3D_POSITION_TEXTURE = "Shader3DPositionTexture";
const char* const GLProgram::SHADER_3D_SKINPOSITION_TEXTURE = "Shader3DSkinPositionTexture";
const char* const GLProgram::SHADER_3D_POSITION_NORMAL = "Shader3DPositionNormal";
const char* const GLProgram::SHADER_3D_POSITION_NORMAL_TEXTURE = "Shader3DPositionNormalTexture";
const char* const GLProgram::SHADER_3D_SKINPOSITION_NORMAL_TEXTURE = "Shader3DSkinPositionNormalTexture";
const char* const GLProgram::SHADER_3D_PARTICLE_TEXTURE = "Shader3DParticleTexture";
const char* const GLProgram::SHADER_3D_PARTICLE_COLOR = "Shader3DParticleColor";
const char* const GLProgram::SHADER_3D_SKYBOX = "Shader3DSkybox";
const char* const GLProgram::SHADER_3D_TERRAIN = "Shader3DTerrain";
const char* const GLProgram::SHADER_CAMERA_CLEAR = "ShaderCameraClear";

// Every name here starts with "EN_". parseUniforms skips any uniform with that prefix, so none of
// these, including the alpha-test value, ever becomes a user uniform.
const char* const GLProgram::UNIFORM_NAME_AMBIENT_COLOR = "EN_AmbientColor";
const char* const GLProgram::UNIFORM_NAME_P_MATRIX = "EN_PMatrix";
const char* const GLProgram::UNIFORM_NAME_MV_MATRIX = "EN_MVMatrix";
const char* const GLProgram::UNIFORM_NAME_MVP_MATRIX = "EN_MVPMatrix";
const char* const GLProgram::UNIFORM_NAME_NORMAL_MATRIX = "EN_NormalMatrix";
const char* const GLProgram::UNIFORM_NAME_TIME = "EN_Time";
const char* const GLProgram::UNIFORM_NAME_SIN_TIME = "EN_SinTime";
const char* const GLProgram::UNIFORM_NAME_COS_TIME = "EN_CosTime";
const char* const GLProgram::UNIFORM_NAME_RANDOM01 = "EN_Random01";
const char* const GLProgram::UNIFORM_NAME_SAMPLER0 = "EN_Texture0";
const char* const GLProgram::UNIFORM_NAME_SAMPLER1 = "EN_Texture1";
const char* const GLProgram::UNIFORM_NAME_SAMPLER2 = "EN_Texture2";
const char* const GLProgram::UNIFORM_NAME_SAMPLER3 = "EN_Texture3";
const char* const GLProgram::UNIFORM_NAME_ALPHA_TEST_VALUE = "EN_alpha_value";

// bindPredefinedVertexAttribs binds the first seven names to fixed slots before linking. The blend
// weight and blend index are not bound, so the linker chooses their locations.
const char* const GLProgram::ATTRIBUTE_NAME_POSITION = "a_position";
const char* const GLProgram::ATTRIBUTE_NAME_COLOR = "a_color";
const char* const GLProgram::ATTRIBUTE_NAME_TEX_COORD = "a_texCoord";
const char* const GLProgram::ATTRIBUTE_NAME_TEX_COORD1 = "a_texCoord1";
const char* const GLProgram::ATTRIBUTE_NAME_TEX_COORD2 = "a_texCoord2";
const char* const GLProgram::ATTRIBUTE_NAME_TEX_COORD3 = "a_texCoord3";
const char* const GLProgram::ATTRIBUTE_NAME_NORMAL = "a_normal";
const char* const GLProgram::ATTRIBUTE_NAME_BLEND_WEIGHT = "a_blendWeight";
const char* const GLProgram::ATTRIBUTE_NAME_BLEND_INDEX = "a_blendIndex";

// Prepended to every shader, so sources can use these built-ins without declaring them. The
// ambient colour and alpha-test value are not declared here; a shader that uses them declares them
// itself.
const char* const GLProgram::SHADER_UNIFORMS = "uniform mat4 EN_PMatrix;\n"
                                               "uniform mat4 EN_MVMatrix;\n"
                                               "uniform mat4 EN_MVPMatrix;\n"
                                               "uniform mat3 EN_NormalMatrix;\n"
                                               "uniform vec4 EN_Time;\n"
                                               "uniform vec4 EN_SinTime;\n"
                                               "uniform vec4 EN_CosTime;\n"
                                               "uniform vec4 EN_Random01;\n"
                                               "uniform sampler2D EN_Texture0;\n"
                                               "uniform sampler2D EN_Texture1;\n"
                                               "uniform sampler2D EN_Texture2;\n"
                                               "uniform sampler2D EN_Texture3;\n"
                                               "//EN INCLUDES END\n\n";

namespace
{

// updateUniforms looks up slot i under entry i, so this order has to follow the UNIFORM_
// enumeration.
const char* const kBuiltinUniformNames[GLProgram::UNIFORM_MAX] = {
    GLProgram::UNIFORM_NAME_AMBIENT_COLOR, GLProgram::UNIFORM_NAME_P_MATRIX,      GLProgram::UNIFORM_NAME_MV_MATRIX,
    GLProgram::UNIFORM_NAME_MVP_MATRIX,    GLProgram::UNIFORM_NAME_NORMAL_MATRIX, GLProgram::UNIFORM_NAME_TIME,
    GLProgram::UNIFORM_NAME_SIN_TIME,      GLProgram::UNIFORM_NAME_COS_TIME,      GLProgram::UNIFORM_NAME_RANDOM01,
    GLProgram::UNIFORM_NAME_SAMPLER0,      GLProgram::UNIFORM_NAME_SAMPLER1,      GLProgram::UNIFORM_NAME_SAMPLER2,
    GLProgram::UNIFORM_NAME_SAMPLER3,
};

const char* shaderKind(GLenum type)
{
    // Used only in log text; any type other than vertex is reported as fragment.
    return type == GL_VERTEX_SHADER ? "vertex" : "fragment";
}

std::string shaderInfoLog(GLuint shader)
{
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    if (length <= 0)
        return "";
    // The reported length counts the terminating null. After the read, the string is cut back to
    // its first null, so a length of 12 keeps 11 characters.
    std::string text(static_cast<size_t>(length), '\0');
    glGetShaderInfoLog(shader, length, nullptr, &text[0]);
    text.resize(std::strlen(text.c_str()));
    return text;
}

std::string programInfoLog(GLuint program)
{
    GLint length = 0;
    glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
    if (length <= 0)
        return "";
    // Same sizing and trimming as the shader log.
    std::string text(static_cast<size_t>(length), '\0');
    glGetProgramInfoLog(program, length, nullptr, &text[0]);
    text.resize(std::strlen(text.c_str()));
    return text;
}

} // namespace

GLProgram::GLProgram() = default;

GLProgram::~GLProgram()
{
    // After a successful link the shaders are already deleted and zeroed, so here this only
    // matters for a program that was never linked.
    deleteShaders();
    if (m_program)
        GL::deleteProgram(m_program);
}

// --- building ---------------------------------------------------------------

bool GLProgram::initWithByteArrays(const char* vShaderByteArray, const char* fShaderByteArray)
{
    // No compile-time defines.
    return initWithByteArrays(vShaderByteArray, fShaderByteArray, "");
}

bool GLProgram::initWithByteArrays(const char* vShaderByteArray, const char* fShaderByteArray,
                                   const std::string& compileTimeDefines)
{
    // Building again replaces the old GL objects rather than leaving them alive.
    if (m_program)
    {
        // Built before: start from clean GL objects rather than leak them.
        deleteShaders();
        GL::deleteProgram(m_program);
    }
    m_program = glCreateProgram();

    const std::string defines = convertDefines(compileTimeDefines);

    // A stage with null source keeps 0 here and is then neither attached nor deleted.
    m_vertShader = 0;
    m_fragShader = 0;

    bool compiled = true;
    // A null source skips that stage and still counts as success. The fragment shader is compiled
    // only if the vertex shader succeeded.
    if (vShaderByteArray && !compileShader(&m_vertShader, GL_VERTEX_SHADER, vShaderByteArray, defines))
        compiled = false;
    if (compiled && fShaderByteArray && !compileShader(&m_fragShader, GL_FRAGMENT_SHADER, fShaderByteArray, defines))
        compiled = false;

    // On failure the program name is 0 afterwards, so a following link() warns and returns false.
    if (!compiled)
    {
        deleteShaders();
        GL::deleteProgram(m_program);
        m_program = 0;
        clearUniformCache();
        return false;
    }

    if (m_vertShader)
        glAttachShader(m_program, m_vertShader);
    if (m_fragShader)
        glAttachShader(m_program, m_fragShader);

    // The cached values belonged to the previous program object's locations.
    clearUniformCache();
    return true;
}

std::string GLProgram::convertDefines(const std::string& compileTimeDefines)
{
    if (compileTimeDefines.empty())
        return "";
    // Each ';' starts a new define. "USE_FOG;LIGHTS 2" becomes "#define USE_FOG\n#define LIGHTS
    // 2\n".
    std::string result = "#define ";
    for (char c : compileTimeDefines)
    {
        if (c == ';')
            result += "\n#define ";
        else
            result += c;
    }
    result += "\n";
    return result;
}

std::vector<std::string> GLProgram::composeShaderSource(GLenum type, const char* source,
                                                        const std::string& convertedDefines)
{
    // Vertex shaders get high precision and fragment shaders medium, for both floats and ints.
    const char* precision = type == GL_VERTEX_SHADER ? "precision highp float;\n precision highp int;\n"
                                                     : "precision mediump float;\n precision mediump int;\n";
    // Order: precision, built-in declarations, defines, then the source, so defines can refer to
    // nothing but may steer the source. A null source becomes "".
    return {precision, SHADER_UNIFORMS, convertedDefines, source ? source : ""};
}

bool GLProgram::compileShader(GLuint* shader, GLenum type, const char* source, const std::string& convertedDefines)
{
    // Null source fails and leaves *shader untouched.
    if (!source)
        return false;

    const std::vector<std::string> parts = composeShaderSource(type, source, convertedDefines);
    // The strings point into `parts`, which stays alive until glShaderSource has copied them.
    // Passing null lengths means each piece is read up to its terminating null.
    const GLchar* strings[4] = {parts[0].c_str(), parts[1].c_str(), parts[2].c_str(), parts[3].c_str()};

    *shader = glCreateShader(type);
    glShaderSource(*shader, 4, strings, nullptr);
    glCompileShader(*shader);

    GLint status = GL_FALSE;
    glGetShaderiv(*shader, GL_COMPILE_STATUS, &status);
    if (status == GL_TRUE)
        return true;

    // The failing shader is deleted and its name zeroed, so deleteShaders will not delete it
    // twice.
    logError("GLProgram: %s shader failed to compile: %s", shaderKind(type), shaderInfoLog(*shader).c_str());
    glDeleteShader(*shader);
    *shader = 0;
    return false;
}

void GLProgram::bindAttribLocation(const char* attributeName, GLuint index) const
{
    // GL applies the binding only at the next link.
    glBindAttribLocation(m_program, index, attributeName);
}

GLint GLProgram::getAttribLocation(const char* attributeName) const
{
    // -1 when the name is not an active attribute.
    return glGetAttribLocation(m_program, attributeName);
}

GLint GLProgram::getUniformLocation(const char* name) const
{
    // -1 when the name is not an active uniform.
    return glGetUniformLocation(m_program, name);
}

void GLProgram::bindPredefinedVertexAttribs()
{
    // Fixed slots let vertex layouts use the VERTEX_ATTRIB_ constants without asking each program
    // for its locations.
    static const struct
    {
        const char* name;
        GLuint index;
    } attributes[] = {
        {ATTRIBUTE_NAME_POSITION, VERTEX_ATTRIB_POSITION},     {ATTRIBUTE_NAME_COLOR, VERTEX_ATTRIB_COLOR},
        {ATTRIBUTE_NAME_TEX_COORD, VERTEX_ATTRIB_TEX_COORD},   {ATTRIBUTE_NAME_TEX_COORD1, VERTEX_ATTRIB_TEX_COORD1},
        {ATTRIBUTE_NAME_TEX_COORD2, VERTEX_ATTRIB_TEX_COORD2}, {ATTRIBUTE_NAME_TEX_COORD3, VERTEX_ATTRIB_TEX_COORD3},
        {ATTRIBUTE_NAME_NORMAL, VERTEX_ATTRIB_NORMAL},
    };
    for (const auto& attribute : attributes)
        glBindAttribLocation(m_program, attribute.index, attribute.name);
}

bool GLProgram::link()
{
    // m_program is 0 before the first init and after a failed init or failed link.
    if (!m_program)
    {
        logWarning("GLProgram: link without a program (initWithByteArrays failed or was not called)");
        return false;
    }

    // Bindings must come before glLinkProgram to take effect.
    bindPredefinedVertexAttribs();
    glLinkProgram(m_program);

    GLint status = GL_FALSE;
    glGetProgramiv(m_program, GL_LINK_STATUS, &status);
    if (status != GL_TRUE)
    {
        logError("GLProgram: program failed to link: %s", programInfoLog(m_program).c_str());
        // A failed link destroys the program as well, so the program must be rebuilt from source
        // before it can be linked again.
        deleteShaders();
        GL::deleteProgram(m_program);
        m_program = 0;
        return false;
    }

    parseVertexAttribs();
    parseUniforms();
    // GL keeps the linked code, so the shader objects are no longer needed.
    deleteShaders();
    return true;
}

void GLProgram::parseVertexAttribs()
{
    GLint activeAttributes = 0;
    glGetProgramiv(m_program, GL_ACTIVE_ATTRIBUTES, &activeAttributes);
    if (activeAttributes < 1)
        return;

    GLint maxLength = 0;
    glGetProgramiv(m_program, GL_ACTIVE_ATTRIBUTE_MAX_LENGTH, &maxLength);
    if (maxLength < 1)
        return;

    // maxLength already counts the null. The extra byte, forced to '\0' after each read, keeps the
    // name terminated whatever the driver writes.
    std::vector<GLchar> name(static_cast<size_t>(maxLength) + 1, '\0');
    for (GLint i = 0; i < activeAttributes; ++i)
    {
        VertexAttrib attribute;
        GLsizei length = 0;
        glGetActiveAttrib(m_program, static_cast<GLuint>(i), maxLength, &length, &attribute.size, &attribute.type,
                          name.data());
        name[static_cast<size_t>(maxLength)] = '\0';
        attribute.name = name.data();
        attribute.index = static_cast<GLuint>(glGetAttribLocation(m_program, attribute.name.c_str()));
        // Keyed by name; a name seen again overwrites its entry.
        m_vertexAttribs[attribute.name] = attribute;
    }
}

void GLProgram::parseUniforms()
{
    GLint activeUniforms = 0;
    glGetProgramiv(m_program, GL_ACTIVE_UNIFORMS, &activeUniforms);
    if (activeUniforms < 1)
        return;

    GLint maxLength = 0;
    glGetProgramiv(m_program, GL_ACTIVE_UNIFORM_MAX_LENGTH, &maxLength);
    if (maxLength < 1)
        return;

    std::vector<GLchar> name(static_cast<size_t>(maxLength) + 1, '\0');
    for (GLint i = 0; i < activeUniforms; ++i)
    {
        Uniform uniform;
        GLsizei length = 0;
        glGetActiveUniform(m_program, static_cast<GLuint>(i), maxLength, &length, &uniform.size, &uniform.type,
                           name.data());
        // Same terminating guard as for attributes.
        name[static_cast<size_t>(maxLength)] = '\0';
        uniform.name = name.data();
        // Built-ins and any other "EN_"-prefixed names are left to the built-in lookup.
        if (uniform.name.compare(0, 3, "EN_") == 0)
            continue;

        // Arrays are reported as "u_v[0]"; keep the base name.
        if (maxLength > 3)
        {
            // Cuts everything from the last '[', so "u_v[0]" is stored and looked up as "u_v".
            const size_t bracket = uniform.name.rfind('[');
            if (bracket != std::string::npos)
                uniform.name.erase(bracket);
        }
        // GL resolves the base name of an array to its first element.
        uniform.location = glGetUniformLocation(m_program, uniform.name.c_str());
        // Drains any error left by the lookup so that later code does not see it.
        while (glGetError() != GL_NO_ERROR)
        {
        }
        m_userUniforms[uniform.name] = uniform;
    }
}

void GLProgram::updateUniforms()
{
    for (int slot = 0; slot < UNIFORM_MAX; ++slot)
        m_builtInUniforms[slot] = glGetUniformLocation(m_program, kBuiltinUniformNames[slot]);

    // Bits are cleared as well as set, so calling this again after a relink drops built-ins the
    // new program no longer has.
    auto flag = [this](uint32_t bit, bool found)
    {
        if (found)
            m_flags |= bit;
        else
            m_flags &= ~bit;
    };
    const GLint* loc = m_builtInUniforms;
    flag(FLAG_USES_P, loc[UNIFORM_P_MATRIX] != -1);
    flag(FLAG_USES_MV, loc[UNIFORM_MV_MATRIX] != -1);
    flag(FLAG_USES_MVP, loc[UNIFORM_MVP_MATRIX] != -1);
    flag(FLAG_USES_NORMAL, loc[UNIFORM_NORMAL_MATRIX] != -1);
    // Any one of the three time uniforms turns on all three setters; absent ones have location -1,
    // which the setters skip.
    flag(FLAG_USES_TIME, loc[UNIFORM_TIME] != -1 || loc[UNIFORM_SIN_TIME] != -1 || loc[UNIFORM_COS_TIME] != -1);
    flag(FLAG_USES_RANDOM, loc[UNIFORM_RANDOM01] != -1);

    // glUniform acts on the current program, so the program is made current before the samplers
    // are set.
    use();

    // EN_Texture0 to EN_Texture3 are tied to units 0 to 3. The cache means repeated calls send
    // nothing new.
    for (int unit = 0; unit < 4; ++unit)
    {
        const GLint location = m_builtInUniforms[UNIFORM_SAMPLER0 + unit];
        if (location != -1)
            setUniformLocationWith1i(location, unit);
    }
}

void GLProgram::use()
{
    GL::useProgram(m_program);
}

// --- built-in uniforms ------------------------------------------------------

void GLProgram::setUniformsForBuiltins()
{
    // Both shorter overloads end in the three-argument form; this one also takes the model-view
    // from the current context.
    const RenderContext& context = RenderContext::current();
    setUniformsForBuiltins(context, context.modelView);
}

void GLProgram::setUniformsForBuiltins(const Mat4& modelView)
{
    setUniformsForBuiltins(RenderContext::current(), modelView);
}

void GLProgram::setUniformsForBuiltins(const RenderContext& context, const Mat4& modelView)
{
    const Mat4& projection = context.projection;

    // Each built-in is computed and sent only when its flag is set, so a program without it costs
    // nothing here.
    if (m_flags & FLAG_USES_P)
        setUniformLocationWithMatrix4fv(m_builtInUniforms[UNIFORM_P_MATRIX], projection.m, 1);

    if (m_flags & FLAG_USES_MV)
        setUniformLocationWithMatrix4fv(m_builtInUniforms[UNIFORM_MV_MATRIX], modelView.m, 1);

    if (m_flags & FLAG_USES_MVP)
    {
        // Projection and model-view are composed once on the CPU instead of in the shader.
        Mat4 mvp = projection;
        mvp.multiply(modelView);
        setUniformLocationWithMatrix4fv(m_builtInUniforms[UNIFORM_MVP_MATRIX], mvp.m, 1);
    }

    if (m_flags & FLAG_USES_NORMAL)
    {
        Mat4 mv = modelView;
        // Zeroing the translation does not change the upper-left 3x3, which is all that is kept.
        // The normal matrix is the inverse-transpose of that block; a uniform scale of 2 gives
        // 0.5.
        mv.m[12] = mv.m[13] = mv.m[14] = 0.0f;
        mv.inverse();
        mv.transpose();
        // Picks the upper-left 3x3 column by column, given that translation sits in m[12..14].
        const GLfloat normal[9] = {mv.m[0], mv.m[1], mv.m[2], mv.m[4], mv.m[5], mv.m[6], mv.m[8], mv.m[9], mv.m[10]};
        setUniformLocationWithMatrix3fv(m_builtInUniforms[UNIFORM_NORMAL_MATRIX], normal, 1);
    }

    if (m_flags & FLAG_USES_TIME)
    {
        const float time = context.getTime();
        const float s = std::sin(time);
        const float c = std::cos(time);
        // For time 8: EN_Time is (0.8, 8, 16, 32), EN_SinTime is (1, 2, 4, sin 8) and EN_CosTime
        // is (1, 2, 4, cos 8).
        setUniformLocationWith4f(m_builtInUniforms[UNIFORM_TIME], time / 10.0f, time, time * 2, time * 4);
        setUniformLocationWith4f(m_builtInUniforms[UNIFORM_SIN_TIME], time / 8.0f, time / 4.0f, time / 2.0f, s);
        setUniformLocationWith4f(m_builtInUniforms[UNIFORM_COS_TIME], time / 8.0f, time / 4.0f, time / 2.0f, c);
    }

    if (m_flags & FLAG_USES_RANDOM)
    {
        // rand() is a non-negative int no larger than 2^31 - 1. Dividing by 2^31 keeps each
        // component between 0 and 1. New values differ on almost every call, so this uniform is
        // nearly always sent.
        const float scale = 1.0f / 2147483648.0f;
        const float x = static_cast<float>(std::rand()) * scale;
        const float y = static_cast<float>(std::rand()) * scale;
        const float z = static_cast<float>(std::rand()) * scale;
        const float w = static_cast<float>(std::rand()) * scale;
        setUniformLocationWith4f(m_builtInUniforms[UNIFORM_RANDOM01], x, y, z, w);
    }
}

// --- uniform setters --------------------------------------------------------

bool GLProgram::updateUniformLocation(GLint location, const void* bytes, size_t size)
{
    // Absent uniforms, with location -1, are never sent.
    if (location < 0)
        return false;

    auto found = m_uniformValues.find(location);
    // The first value for a location is always sent.
    if (found == m_uniformValues.end())
    {
        const auto* begin = static_cast<const unsigned char*>(bytes);
        m_uniformValues.emplace(location, std::vector<unsigned char>(begin, begin + size));
        return true;
    }

    std::vector<unsigned char>& cached = found->second;
    // Only the first `size` bytes are compared. An equal value returns false, and the caller skips
    // the GL call.
    if (cached.size() >= size && std::memcmp(cached.data(), bytes, size) == 0)
        return false;

    // The cached buffer grows to the largest size sent and never shrinks.
    if (cached.size() < size)
        cached.resize(size);
    std::memcpy(cached.data(), bytes, size);
    return true;
}

void GLProgram::setUniformLocationWith1i(GLint location, GLint i1)
{
    // The same pattern for every setter: cache check, optional trace, then the GL call only when
    // the value changed.
    if (updateUniformLocation(location, &i1, sizeof(i1)))
    {
        ENGINE_GL_TRACE("glUniform1i(%d)", location);
        glUniform1i(location, i1);
    }
}

void GLProgram::setUniformLocationWith1f(GLint location, GLfloat f1)
{
    if (updateUniformLocation(location, &f1, sizeof(f1)))
    {
        ENGINE_GL_TRACE("glUniform1f(%d)", location);
        glUniform1f(location, f1);
    }
}

void GLProgram::setUniformLocationWith2f(GLint location, GLfloat f1, GLfloat f2)
{
    const GLfloat floats[2] = {f1, f2};
    if (updateUniformLocation(location, floats, sizeof(floats)))
    {
        ENGINE_GL_TRACE("glUniform2f(%d)", location);
        glUniform2f(location, f1, f2);
    }
}

void GLProgram::setUniformLocationWith3f(GLint location, GLfloat f1, GLfloat f2, GLfloat f3)
{
    const GLfloat floats[3] = {f1, f2, f3};
    if (updateUniformLocation(location, floats, sizeof(floats)))
    {
        ENGINE_GL_TRACE("glUniform3f(%d)", location);
        glUniform3f(location, f1, f2, f3);
    }
}

void GLProgram::setUniformLocationWith4f(GLint location, GLfloat f1, GLfloat f2, GLfloat f3, GLfloat f4)
{
    const GLfloat floats[4] = {f1, f2, f3, f4};
    if (updateUniformLocation(location, floats, sizeof(floats)))
    {
        ENGINE_GL_TRACE("glUniform4f(%d)", location);
        glUniform4f(location, f1, f2, f3, f4);
    }
}

void GLProgram::setUniformLocationWith1fv(GLint location, const GLfloat* floats, unsigned int numberOfArrays)
{
    // The byte size is the element width times the array count, so two vec3 values compare 24
    // bytes.
    if (updateUniformLocation(location, floats, sizeof(float) * numberOfArrays))
    {
        ENGINE_GL_TRACE("glUniform1fv(%d)", location);
        glUniform1fv(location, static_cast<GLsizei>(numberOfArrays), floats);
    }
}

void GLProgram::setUniformLocationWith2fv(GLint location, const GLfloat* floats, unsigned int numberOfArrays)
{
    if (updateUniformLocation(location, floats, sizeof(float) * 2 * numberOfArrays))
    {
        ENGINE_GL_TRACE("glUniform2fv(%d)", location);
        glUniform2fv(location, static_cast<GLsizei>(numberOfArrays), floats);
    }
}

void GLProgram::setUniformLocationWith3fv(GLint location, const GLfloat* floats, unsigned int numberOfArrays)
{
    if (updateUniformLocation(location, floats, sizeof(float) * 3 * numberOfArrays))
    {
        ENGINE_GL_TRACE("glUniform3fv(%d)", location);
        glUniform3fv(location, static_cast<GLsizei>(numberOfArrays), floats);
    }
}

void GLProgram::setUniformLocationWith4fv(GLint location, const GLfloat* floats, unsigned int numberOfArrays)
{
    if (updateUniformLocation(location, floats, sizeof(float) * 4 * numberOfArrays))
    {
        ENGINE_GL_TRACE("glUniform4fv(%d)", location);
        glUniform4fv(location, static_cast<GLsizei>(numberOfArrays), floats);
    }
}

void GLProgram::setUniformLocationWithMatrix3fv(GLint location, const GLfloat* matrixArray,
                                                unsigned int numberOfMatrices)
{
    // Nine floats per 3x3 matrix, sent untransposed.
    if (updateUniformLocation(location, matrixArray, sizeof(float) * 9 * numberOfMatrices))
    {
        ENGINE_GL_TRACE("glUniformMatrix3fv(%d)", location);
        glUniformMatrix3fv(location, static_cast<GLsizei>(numberOfMatrices), GL_FALSE, matrixArray);
    }
}

void GLProgram::setUniformLocationWithMatrix4fv(GLint location, const GLfloat* matrixArray,
                                                unsigned int numberOfMatrices)
{
    // Sixteen floats per 4x4 matrix, sent untransposed.
    if (updateUniformLocation(location, matrixArray, sizeof(float) * 16 * numberOfMatrices))
    {
        ENGINE_GL_TRACE("glUniformMatrix4fv(%d)", location);
        glUniformMatrix4fv(location, static_cast<GLsizei>(numberOfMatrices), GL_FALSE, matrixArray);
    }
}

// --- lookups and lifetime ---------------------------------------------------

Uniform* GLProgram::getUniform(const std::string& name)
{
    auto found = m_userUniforms.find(name);
    // Null for names that link did not list, including every "EN_" uniform.
    return found == m_userUniforms.end() ? nullptr : &found->second;
}

VertexAttrib* GLProgram::getVertexAttrib(const std::string& name)
{
    auto found = m_vertexAttribs.find(name);
    // Null for names that are not active attributes.
    return found == m_vertexAttribs.end() ? nullptr : &found->second;
}

GLint GLProgram::getBuiltinUniformLocation(int slot) const
{
    // Out-of-range slots answer -1, the same as an absent uniform.
    return slot >= 0 && slot < UNIFORM_MAX ? m_builtInUniforms[slot] : -1;
}

void GLProgram::reset()
{
    // Forgets the GL names without deleting the objects, so neither the destructor nor a later
    // init will delete them.
    m_vertShader = 0;
    m_fragShader = 0;
    m_program = 0;
    for (GLint& location : m_builtInUniforms)
        location = 0;
    clearUniformCache();
}

void GLProgram::deleteShaders()
{
    // Zeroing afterwards makes a second call do nothing.
    if (m_vertShader)
        glDeleteShader(m_vertShader);
    if (m_fragShader)
        glDeleteShader(m_fragShader);
    m_vertShader = 0;
    m_fragShader = 0;
}

void GLProgram::clearUniformCache()
{
    m_uniformValues.clear();
}

std::string GLProgram::getDescription() const
{
    char text[128];
    // The object's address and the three GL names; the 128-byte buffer truncates anything longer.
    std::snprintf(text, sizeof(text), "<GLProgram = %08zX | Program = %i, VertexShader = %i, FragmentShader = %i>",
                  reinterpret_cast<size_t>(this), m_program, m_vertShader, m_fragShader);
    return text;
}

} // namespace engine
