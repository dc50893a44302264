#pragma once

#include "engine/core/Mat4.h"
#include "engine/core/Ref.h"
#include "engine/core/RefPtr.h"
#include "engine/renderer/GLProgram.h"

#include <GLES2/gl2.h>
#include <sys/types.h> // Required for: ssize_t

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>

namespace engine
{

struct RenderContext;

class Node;

/// The value a program state sends for one user uniform.
class UniformValue
{
public:
    enum class Type : int32_t
    {
        VALUE = 0,
        POINTER = 1,
        CALLBACK_FN = 2,
    };

    UniformValue() = default;
    /// `uniform` and `program` are borrowed; the program state keeps the program alive.
    UniformValue(Uniform* uniform, GLProgram* program);

    /// Sends the value through the program's cached setters (by kind and
    /// the uniform's GL type); combinations without a setter send nothing.
    void apply();

    void setInt(int value);
    void setFloat(float value);
    void setVec2(float x, float y);
    void setVec3(float x, float y, float z);
    void setVec4(float x, float y, float z, float w);
    /// 16 floats, column-major.
    void setMat4(const Mat4& value);
    /// A sampler: binds `textureName` on `textureUnit` and points the sampler there.
    void setTexture(GLuint textureName, GLuint textureUnit);
    /// Float arrays read from `pointer` at every apply; the memory must
    /// outlive the state. `count` elements of the uniform's type.
    void setFloatv(const float* pointer, unsigned int count);
    void setCallback(std::function<void(GLProgram*, Uniform*)> callback);

    Type getType() const { return m_type; }
    const Uniform* getUniform() const { return m_uniform; }
    void setUniform(Uniform* uniform) { m_uniform = uniform; }

private:
    Uniform* m_uniform = nullptr;
    GLProgram* m_program = nullptr;
    Type m_type = Type::VALUE;
    union
    {
        int intValue;
        float floatValue;
        float v2Value[2];
        float v3Value[3];
        float v4Value[4];
        float matrixValue[16];
        struct
        {
            GLuint textureId;
            GLuint textureUnit;
        } tex;
        struct
        {
            const float* pointer;
            unsigned int size;
        } floatv;
    } m_value = {};
    std::function<void(GLProgram*, Uniform*)> m_callback;
};

/// The pointer set-up a program state sends for one vertex attribute.
class VertexAttribValue
{
public:
    VertexAttribValue() = default;
    explicit VertexAttribValue(VertexAttrib* attribute) : m_attribute(attribute) {}

    /// Nothing when disabled; else the callback or glVertexAttribPointer.
    void apply();

    void setPointer(GLint size, GLenum type, GLboolean normalized, GLsizei stride, const void* pointer);
    void setCallback(std::function<void(VertexAttrib*)> callback);

    bool isEnabled() const { return m_enabled; }
    const VertexAttrib* getVertexAttrib() const { return m_attribute; }
    void setVertexAttrib(VertexAttrib* attribute) { m_attribute = attribute; }

private:
    VertexAttrib* m_attribute = nullptr;
    bool m_useCallback = false;
    bool m_enabled = false;
    struct
    {
        GLint size = 0;
        GLenum type = 0;
        GLboolean normalized = GL_FALSE;
        GLsizei stride = 0;
        const void* pointer = nullptr;
    } m_pointer;
    std::function<void(VertexAttrib*)> m_callback;
};

/// A GL program with values for its user uniforms and vertex attributes.
///
/// States are shared: GLProgramStateCache keeps one per program, so every
/// node drawn with a built-in program uses the same state and its commands
/// batch. Every user uniform gets a zero value at creation, so a state whose
/// program has user uniforms always reports them in `getUniformCount` (and
/// such commands never batch). Engine thread only.
class GLProgramState : public Ref
{
public:
    /// The shared state of the cached built-in program `name`; null when there is none.
    static GLProgramState* getOrCreateWithGLProgramName(const std::string& name);
    /// The shared state of `program`.
    static GLProgramState* getOrCreateWithGLProgram(GLProgram* program);

    GLProgramState() = default;
    ~GLProgramState() override = default;

    /// Retains `program` and gives each of its attributes and user uniforms a value.
    bool init(GLProgram* program);

    /// Program, built-in uniforms with `modelView` in `context`, attributes
    /// (enabled) and uniforms.
    void apply(const RenderContext& context, const Mat4& modelView);
    /// The same in the current render context.
    void apply(const Mat4& modelView);
    /// Program and built-in uniforms only.
    void applyGLProgram(const RenderContext& context, const Mat4& modelView);
    void applyGLProgram(const Mat4& modelView);
    /// Enables (when asked) and points the enabled attributes; nothing when none are.
    void applyAttributes(bool applyAttribFlags = true);
    void applyUniforms();

    GLProgram* getGLProgram() const { return m_glprogram.get(); }
    uint32_t getVertexAttribsFlags() const { return m_vertexAttribsFlags; }
    ssize_t getVertexAttribCount() const { return static_cast<ssize_t>(m_attributes.size()); }
    ssize_t getUniformCount() const { return static_cast<ssize_t>(m_uniforms.size()); }

    /// The value of the named user uniform, or null.
    UniformValue* getUniformValue(const std::string& name);

    // Setters of user uniforms by name; names the program lacks change nothing.
    void setUniformInt(const std::string& name, int value);
    void setUniformFloat(const std::string& name, float value);
    void setUniformVec2(const std::string& name, float x, float y);
    void setUniformVec3(const std::string& name, float x, float y, float z);
    void setUniformVec4(const std::string& name, float x, float y, float z, float w);
    void setUniformMat4(const std::string& name, const Mat4& value);
    /// Binds `textureName` for the named sampler on a texture unit of its
    /// own (from 1 up; unit 0 belongs to the node's texture).
    void setUniformTexture(const std::string& name, GLuint textureName);
    void setUniformCallback(const std::string& name, std::function<void(GLProgram*, Uniform*)> callback);

    /// Points the named attribute of the program at `pointer` (an offset into
    /// the bound array buffer, or client memory that must outlive the state)
    /// and enables it. Names the program lacks change nothing. States shared
    /// through the cache are used by every node of their program: give them
    /// no pointers.
    void setVertexAttribPointer(const std::string& name, GLint size, GLenum type, GLboolean normalized, GLsizei stride,
                                const void* pointer);

    /// The node this state was last given to (not retained).
    void setNodeBinding(Node* node) { m_nodeBinding = node; }
    Node* getNodeBinding() const { return m_nodeBinding; }

private:
    void updateUniformsAndAttributes();

    bool m_uniformAttributeValueDirty = true;
    std::unordered_map<std::string, GLint> m_uniformsByName;
    std::unordered_map<GLint, UniformValue> m_uniforms;
    std::unordered_map<std::string, VertexAttribValue> m_attributes;
    std::unordered_map<std::string, GLuint> m_boundTextureUnits;
    uint32_t m_vertexAttribsFlags = 0;
    RefPtr<GLProgram> m_glprogram;
    Node* m_nodeBinding = nullptr;
    GLuint m_textureUnitIndex = 1;
};

} // namespace engine
