#pragma once

#include "engine/core/Mat4.h"
#include "engine/core/Ref.h"

#include <GLES2/gl2.h>

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine
{

struct RenderContext;

/// An active vertex attribute of a linked program.
struct VertexAttrib
{
    GLuint index = 0;
    GLint size = 0;
    GLenum type = 0;
    std::string name;
};

/// An active user uniform of a linked program (arrays under their base name).
struct Uniform
{
    GLint location = -1;
    GLint size = 0;
    GLenum type = 0;
    std::string name;
};

/// One GL program object built from a vertex and a fragment shader.
///
/// Every shader is compiled after a precision line and a header declaring the
/// built-in uniforms ("EN_PMatrix", "EN_MVPMatrix", "EN_Time", "EN_Texture0",
/// ...); the attribute names of the vertex layout ("a_position", "a_color",
/// ...) are bound to fixed indices before linking, so all programs share one
/// vertex layout. Every uniform sent goes through a per-location value cache,
/// so re-sending an unchanged value costs a byte comparison, not a GL call.
///
/// Build: `initWithByteArrays`, optional `bindAttribLocation`, `link`,
/// `updateUniforms`. A shader that does not compile or a program that does
/// not link is logged with its info log, its GL objects are deleted and the
/// step returns false. Engine thread only.
class GLProgram : public Ref
{
public:
    /// Fixed attribute indices; bit i of the attribute flags is index i.
    enum
    {
        VERTEX_ATTRIB_POSITION,
        VERTEX_ATTRIB_COLOR,
        VERTEX_ATTRIB_TEX_COORD,
        VERTEX_ATTRIB_TEX_COORD1,
        VERTEX_ATTRIB_TEX_COORD2,
        VERTEX_ATTRIB_TEX_COORD3,
        VERTEX_ATTRIB_NORMAL,
        VERTEX_ATTRIB_BLEND_WEIGHT,
        VERTEX_ATTRIB_BLEND_INDEX,
        VERTEX_ATTRIB_MAX,
    };

    /// Slots of the built-in uniforms.
    enum
    {
        UNIFORM_AMBIENT_COLOR,
        UNIFORM_P_MATRIX,
        UNIFORM_MV_MATRIX,
        UNIFORM_MVP_MATRIX,
        UNIFORM_NORMAL_MATRIX,
        UNIFORM_TIME,
        UNIFORM_SIN_TIME,
        UNIFORM_COS_TIME,
        UNIFORM_RANDOM01,
        UNIFORM_SAMPLER0,
        UNIFORM_SAMPLER1,
        UNIFORM_SAMPLER2,
        UNIFORM_SAMPLER3,
        UNIFORM_MAX,
    };

    /// Bits of `getUniformFlags`: the built-in uniforms the program uses.
    enum : uint32_t
    {
        FLAG_USES_TIME = 1,
        FLAG_USES_NORMAL = 2,
        FLAG_USES_MVP = 4,
        FLAG_USES_MV = 8,
        FLAG_USES_P = 16,
        FLAG_USES_RANDOM = 32,
    };

    // Names of the built-in programs of GLProgramCache.
    static const char* const SHADER_NAME_POSITION_TEXTURE_COLOR;
    static const char* const SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP;
    static const char* const SHADER_NAME_POSITION_TEXTURE_ALPHA_TEST;
    static const char* const SHADER_NAME_POSITION_TEXTURE_ALPHA_TEST_NO_MV;
    static const char* const SHADER_NAME_POSITION_COLOR;
    static const char* const SHADER_NAME_POSITION_COLOR_TEXASPOINTSIZE;
    static const char* const SHADER_NAME_POSITION_COLOR_NO_MVP;
    static const char* const SHADER_NAME_POSITION_TEXTURE;
    static const char* const SHADER_NAME_POSITION_TEXTURE_U_COLOR;
    static const char* const SHADER_NAME_POSITION_TEXTURE_A8_COLOR;
    static const char* const SHADER_NAME_POSITION_U_COLOR;
    static const char* const SHADER_NAME_POSITION_LENGTH_TEXTURE_COLOR;
    static const char* const SHADER_NAME_LABEL_DISTANCEFIELD_NORMAL;
    static const char* const SHADER_NAME_LABEL_DISTANCEFIELD_GLOW;
    static const char* const SHADER_NAME_POSITION_GRAYSCALE;
    static const char* const SHADER_NAME_LABEL_NORMAL;
    static const char* const SHADER_NAME_LABEL_OUTLINE;
    static const char* const SHADER_3D_POSITION;
    static const char* const SHADER_3D_POSITION_TEXTURE;
    static const char* const SHADER_3D_SKINPOSITION_TEXTURE;
    static const char* const SHADER_3D_POSITION_NORMAL;
    static const char* const SHADER_3D_POSITION_NORMAL_TEXTURE;
    static const char* const SHADER_3D_SKINPOSITION_NORMAL_TEXTURE;
    static const char* const SHADER_3D_PARTICLE_TEXTURE;
    static const char* const SHADER_3D_PARTICLE_COLOR;
    static const char* const SHADER_3D_SKYBOX;
    static const char* const SHADER_3D_TERRAIN;
    static const char* const SHADER_CAMERA_CLEAR;

    // Built-in uniform names, by slot.
    static const char* const UNIFORM_NAME_AMBIENT_COLOR;
    static const char* const UNIFORM_NAME_P_MATRIX;
    static const char* const UNIFORM_NAME_MV_MATRIX;
    static const char* const UNIFORM_NAME_MVP_MATRIX;
    static const char* const UNIFORM_NAME_NORMAL_MATRIX;
    static const char* const UNIFORM_NAME_TIME;
    static const char* const UNIFORM_NAME_SIN_TIME;
    static const char* const UNIFORM_NAME_COS_TIME;
    static const char* const UNIFORM_NAME_RANDOM01;
    static const char* const UNIFORM_NAME_SAMPLER0;
    static const char* const UNIFORM_NAME_SAMPLER1;
    static const char* const UNIFORM_NAME_SAMPLER2;
    static const char* const UNIFORM_NAME_SAMPLER3;
    static const char* const UNIFORM_NAME_ALPHA_TEST_VALUE;

    // Attribute names, by index.
    static const char* const ATTRIBUTE_NAME_POSITION;
    static const char* const ATTRIBUTE_NAME_COLOR;
    static const char* const ATTRIBUTE_NAME_TEX_COORD;
    static const char* const ATTRIBUTE_NAME_TEX_COORD1;
    static const char* const ATTRIBUTE_NAME_TEX_COORD2;
    static const char* const ATTRIBUTE_NAME_TEX_COORD3;
    static const char* const ATTRIBUTE_NAME_NORMAL;
    static const char* const ATTRIBUTE_NAME_BLEND_WEIGHT;
    static const char* const ATTRIBUTE_NAME_BLEND_INDEX;

    /// The header of built-in uniform declarations put before every shader.
    static const char* const SHADER_UNIFORMS;

    GLProgram();
    ~GLProgram() override;

    /// Creates the program and compiles and attaches the given shaders
    /// (either may be null). `compileTimeDefines` is a ';'-separated list of
    /// macros ("A;B=2"). False, with the GL objects deleted, when a shader
    /// does not compile.
    bool initWithByteArrays(const char* vShaderByteArray, const char* fShaderByteArray);
    bool initWithByteArrays(const char* vShaderByteArray, const char* fShaderByteArray,
                            const std::string& compileTimeDefines);

    /// Binds the attribute names to their indices, links and records the
    /// active attributes and user uniforms. False, with the program deleted,
    /// when linking fails.
    bool link();
    /// Looks up the built-in uniforms, sets the usage flags and points the
    /// samplers "EN_Texture0" to "EN_Texture3" at units 0 to 3.
    void updateUniforms();
    /// Makes the program current through the state cache.
    void use();

    /// Sends the built-in uniforms the program uses, with `modelView` as the
    /// model-view matrix and the context's projection and time. The program
    /// must be current.
    void setUniformsForBuiltins(const RenderContext& context, const Mat4& modelView);
    /// The same in the current render context.
    void setUniformsForBuiltins(const Mat4& modelView);
    /// The same with the current render context's model-view.
    void setUniformsForBuiltins();

    GLint getUniformLocation(const char* name) const;
    void bindAttribLocation(const char* attributeName, GLuint index) const;
    GLint getAttribLocation(const char* attributeName) const;

    /// The recorded user uniform or attribute, or null.
    Uniform* getUniform(const std::string& name);
    VertexAttrib* getVertexAttrib(const std::string& name);
    const std::unordered_map<std::string, Uniform>& getUserUniforms() const { return m_userUniforms; }
    const std::unordered_map<std::string, VertexAttrib>& getVertexAttribs() const { return m_vertexAttribs; }

    // Uniform setters: each sends only when the value differs from the last
    // one sent to that location. A location of -1 sends nothing.
    void setUniformLocationWith1i(GLint location, GLint i1);
    void setUniformLocationWith1f(GLint location, GLfloat f1);
    void setUniformLocationWith2f(GLint location, GLfloat f1, GLfloat f2);
    void setUniformLocationWith3f(GLint location, GLfloat f1, GLfloat f2, GLfloat f3);
    void setUniformLocationWith4f(GLint location, GLfloat f1, GLfloat f2, GLfloat f3, GLfloat f4);
    void setUniformLocationWith1fv(GLint location, const GLfloat* floats, unsigned int numberOfArrays);
    void setUniformLocationWith2fv(GLint location, const GLfloat* floats, unsigned int numberOfArrays);
    void setUniformLocationWith3fv(GLint location, const GLfloat* floats, unsigned int numberOfArrays);
    void setUniformLocationWith4fv(GLint location, const GLfloat* floats, unsigned int numberOfArrays);
    void setUniformLocationWithMatrix3fv(GLint location, const GLfloat* matrixArray, unsigned int numberOfMatrices);
    void setUniformLocationWithMatrix4fv(GLint location, const GLfloat* matrixArray, unsigned int numberOfMatrices);

    /// Records `bytes` as the value of `location` and tells whether it must
    /// be sent: false for a negative location or an unchanged value.
    bool updateUniformLocation(GLint location, const void* bytes, size_t size);

    /// Forgets the GL names, the built-in locations (back to 0) and the
    /// cached uniform values, so the program can be rebuilt in place. The GL
    /// objects are not deleted (after a context loss they are gone already).
    void reset();

    virtual std::string getDescription() const;

    GLuint getProgram() const { return m_program; }
    GLuint getVertShader() const { return m_vertShader; }
    GLuint getFragShader() const { return m_fragShader; }
    GLint getBuiltinUniformLocation(int slot) const;
    uint32_t getUniformFlags() const { return m_flags; }

    /// The four-part source a shader is compiled from; exposed for tests.
    static std::vector<std::string> composeShaderSource(GLenum type, const char* source,
                                                        const std::string& convertedDefines);
    /// "A;B" -> "#define A\n#define B\n"; empty stays empty.
    static std::string convertDefines(const std::string& compileTimeDefines);

private:
    bool compileShader(GLuint* shader, GLenum type, const char* source, const std::string& convertedDefines);
    void bindPredefinedVertexAttribs();
    void parseVertexAttribs();
    void parseUniforms();
    void deleteShaders();
    void clearUniformCache();

    GLuint m_program = 0;
    GLuint m_vertShader = 0;
    GLuint m_fragShader = 0;
    GLint m_builtInUniforms[UNIFORM_MAX] = {};
    uint32_t m_flags = 0;
    std::unordered_map<std::string, Uniform> m_userUniforms;
    std::unordered_map<std::string, VertexAttrib> m_vertexAttribs;
    std::unordered_map<GLint, std::vector<unsigned char>> m_uniformValues;
};

} // namespace engine
