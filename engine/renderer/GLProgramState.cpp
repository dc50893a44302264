/*
 * Holds the values a program state sends for each user uniform and vertex attribute, and sends
 * them to GL. `init` makes one UniformValue per user uniform, keyed by GL location with a
 * name-to-location index, and one VertexAttribValue per attribute name. The setters change those
 * values by name. Every apply path first runs updateUniformsAndAttributes, which, only while the
 * dirty flag is set, repoints each value at the program's current Uniform or VertexAttrib record
 * and rebuilds the enabled-attribute bitmask. `apply` then uses the program, sets built-in
 * uniforms, enables and points attributes, and sends user uniforms, in that order.
 */
#include "engine/renderer/GLProgramState.h"

#include "engine/core/Log.h"
#include "engine/renderer/GLProgramCache.h"
#include "engine/renderer/GLProgramStateCache.h"
#include "engine/renderer/GLStateCache.h"
#include "engine/renderer/RenderContext.h"

#include <cstring>

namespace engine
{

// --- UniformValue -----------------------------------------------------------

UniformValue::UniformValue(Uniform* uniform, GLProgram* program) : m_uniform(uniform), m_program(program) {}

// Dispatches first on how the value was set (callback, borrowed float array or stored value), then
// on the uniform's GL type. For example, a VALUE on a GL_FLOAT_VEC3 uniform goes to
// setUniformLocationWith3f with the three stored floats.
void UniformValue::apply()
{
    // Default-constructed values have neither pointer, so they send nothing.
    if (!m_uniform || !m_program)
        return;

    const GLint location = m_uniform->location;
    switch (m_type)
    {
    case Type::CALLBACK_FN:
        if (m_callback)
            m_callback(m_program, m_uniform);
        break;

    // The last argument is the element count given to setFloatv, not a float count. Two elements
    // on a GL_FLOAT_VEC3 uniform read 6 floats from the pointer.
    case Type::POINTER:
        switch (m_uniform->type)
        {
        case GL_FLOAT:
            m_program->setUniformLocationWith1fv(location, m_value.floatv.pointer, m_value.floatv.size);
            break;
        case GL_FLOAT_VEC2:
            m_program->setUniformLocationWith2fv(location, m_value.floatv.pointer, m_value.floatv.size);
            break;
        case GL_FLOAT_VEC3:
            m_program->setUniformLocationWith3fv(location, m_value.floatv.pointer, m_value.floatv.size);
            break;
        case GL_FLOAT_VEC4:
            m_program->setUniformLocationWith4fv(location, m_value.floatv.pointer, m_value.floatv.size);
            break;
        default:
            break;
        }
        break;

    // The union member read is chosen by the uniform's GL type, not by which setter last wrote it.
    case Type::VALUE:
        switch (m_uniform->type)
        {
        case GL_INT:
            m_program->setUniformLocationWith1i(location, m_value.intValue);
            break;
        case GL_FLOAT:
            m_program->setUniformLocationWith1f(location, m_value.floatValue);
            break;
        case GL_FLOAT_VEC2:
            m_program->setUniformLocationWith2f(location, m_value.v2Value[0], m_value.v2Value[1]);
            break;
        case GL_FLOAT_VEC3:
            m_program->setUniformLocationWith3f(location, m_value.v3Value[0], m_value.v3Value[1], m_value.v3Value[2]);
            break;
        case GL_FLOAT_VEC4:
            m_program->setUniformLocationWith4f(location, m_value.v4Value[0], m_value.v4Value[1], m_value.v4Value[2],
                                                m_value.v4Value[3]);
            break;
        case GL_FLOAT_MAT4:
            m_program->setUniformLocationWithMatrix4fv(location, m_value.matrixValue, 1);
            break;
        // A sampler needs both steps: the uniform gets the unit index, and the texture is bound on
        // that same unit.
        case GL_SAMPLER_2D:
            m_program->setUniformLocationWith1i(location, static_cast<GLint>(m_value.tex.textureUnit));
            GL::bindTexture2DN(m_value.tex.textureUnit, m_value.tex.textureId);
            break;
        case GL_SAMPLER_CUBE:
            m_program->setUniformLocationWith1i(location, static_cast<GLint>(m_value.tex.textureUnit));
            GL::bindTextureN(m_value.tex.textureUnit, m_value.tex.textureId, GL_TEXTURE_CUBE_MAP);
            break;
        default:
            break;
        }
        break;
    }
}

void UniformValue::setInt(int value)
{
    m_value.intValue = value;
    m_type = Type::VALUE;
}

void UniformValue::setFloat(float value)
{
    m_value.floatValue = value;
    m_type = Type::VALUE;
}

void UniformValue::setVec2(float x, float y)
{
    m_value.v2Value[0] = x;
    m_value.v2Value[1] = y;
    m_type = Type::VALUE;
}

void UniformValue::setVec3(float x, float y, float z)
{
    m_value.v3Value[0] = x;
    m_value.v3Value[1] = y;
    m_value.v3Value[2] = z;
    m_type = Type::VALUE;
}

void UniformValue::setVec4(float x, float y, float z, float w)
{
    m_value.v4Value[0] = x;
    m_value.v4Value[1] = y;
    m_value.v4Value[2] = z;
    m_value.v4Value[3] = w;
    m_type = Type::VALUE;
}

void UniformValue::setMat4(const Mat4& value)
{
    std::memcpy(m_value.matrixValue, value.m, sizeof(m_value.matrixValue));
    m_type = Type::VALUE;
}

void UniformValue::setTexture(GLuint textureName, GLuint textureUnit)
{
    m_value.tex.textureId = textureName;
    m_value.tex.textureUnit = textureUnit;
    m_type = Type::VALUE;
}

// Only the pointer is stored, so changes to the array show up at the next apply.
void UniformValue::setFloatv(const float* pointer, unsigned int count)
{
    m_value.floatv.pointer = pointer;
    m_value.floatv.size = count;
    m_type = Type::POINTER;
}

void UniformValue::setCallback(std::function<void(GLProgram*, Uniform*)> callback)
{
    m_callback = std::move(callback);
    m_type = Type::CALLBACK_FN;
}

// --- VertexAttribValue ------------------------------------------------------

void VertexAttribValue::apply()
{
    // Attributes never given a pointer or callback stay disabled, matching their missing bit in
    // the flags.
    if (!m_enabled || !m_attribute)
        return;
    if (m_useCallback)
    {
        if (m_callback)
            m_callback(m_attribute);
        return;
    }
    glVertexAttribPointer(m_attribute->index, m_pointer.size, m_pointer.type, m_pointer.normalized, m_pointer.stride,
                          m_pointer.pointer);
}

void VertexAttribValue::setPointer(GLint size, GLenum type, GLboolean normalized, GLsizei stride, const void* pointer)
{
    m_pointer.size = size;
    m_pointer.type = type;
    m_pointer.normalized = normalized;
    m_pointer.stride = stride;
    m_pointer.pointer = pointer;
    m_useCallback = false;
    m_enabled = true;
}

void VertexAttribValue::setCallback(std::function<void(VertexAttrib*)> callback)
{
    m_callback = std::move(callback);
    m_useCallback = true;
    m_enabled = true;
}

// --- GLProgramState ---------------------------------------------------------

GLProgramState* GLProgramState::getOrCreateWithGLProgramName(const std::string& name)
{
    GLProgramCache* programs = GLProgramCache::getInstance();
    GLProgram* program = programs ? programs->getGLProgram(name) : nullptr;
    if (!program)
        return nullptr;
    return getOrCreateWithGLProgram(program);
}

GLProgramState* GLProgramState::getOrCreateWithGLProgram(GLProgram* program)
{
    GLProgramStateCache* cache = GLProgramStateCache::getInstance();
    return cache ? cache->getGLProgramState(program) : nullptr;
}

// Uniform values are keyed by GL location, and m_uniformsByName maps names to those keys. The
// dirty flag starts true, so the first apply resolves the records and the flags.
bool GLProgramState::init(GLProgram* program)
{
    // The RefPtr takes a reference to the program. The UniformValues borrow the same raw pointer,
    // which stays valid while this state holds it.
    m_glprogram.reset(program);

    for (const auto& entry : program->getVertexAttribs())
        m_attributes[entry.first] = VertexAttribValue(program->getVertexAttrib(entry.first));

    for (const auto& entry : program->getUserUniforms())
    {
        Uniform* uniform = program->getUniform(entry.first);
        m_uniforms[uniform->location] = UniformValue(uniform, program);
        m_uniformsByName[entry.first] = uniform->location;
    }
    return true;
}

// Once the flag is clear, each later call costs only this test.
void GLProgramState::updateUniformsAndAttributes()
{
    if (!m_uniformAttributeValueDirty || !m_glprogram)
        return;

    // Looks each uniform up again by name, so every value points at the record the program
    // currently returns for that name.
    for (const auto& entry : m_uniformsByName)
    {
        auto found = m_uniforms.find(entry.second);
        if (found != m_uniforms.end())
            found->second.setUniform(m_glprogram->getUniform(entry.first));
    }

    // Rebuilt from zero: bit n is set for each enabled attribute with GL index n. For example,
    // enabled attributes at indices 0 and 2 give 0b101 = 5.
    m_vertexAttribsFlags = 0;
    for (auto& entry : m_attributes)
    {
        VertexAttrib* attribute = m_glprogram->getVertexAttrib(entry.first);
        entry.second.setVertexAttrib(attribute);
        if (attribute && entry.second.isEnabled())
            m_vertexAttribsFlags |= 1u << attribute->index;
    }

    m_uniformAttributeValueDirty = false;
}

void GLProgramState::apply(const Mat4& modelView)
{
    apply(RenderContext::current(), modelView);
}

void GLProgramState::apply(const RenderContext& context, const Mat4& modelView)
{
    applyGLProgram(context, modelView);
    applyAttributes(true);
    applyUniforms();
}

void GLProgramState::applyGLProgram(const Mat4& modelView)
{
    applyGLProgram(RenderContext::current(), modelView);
}

void GLProgramState::applyGLProgram(const RenderContext& context, const Mat4& modelView)
{
    updateUniformsAndAttributes();
    if (!m_glprogram)
        return;
    m_glprogram->use();
    m_glprogram->setUniformsForBuiltins(context, modelView);
}

void GLProgramState::applyAttributes(bool applyAttribFlags)
{
    updateUniformsAndAttributes();
    // With no enabled attribute, even GL::enableVertexAttribs is skipped.
    if (m_vertexAttribsFlags == 0)
        return;
    if (applyAttribFlags)
        GL::enableVertexAttribs(m_vertexAttribsFlags);
    for (auto& entry : m_attributes)
        entry.second.apply();
}

void GLProgramState::applyUniforms()
{
    updateUniformsAndAttributes();
    for (auto& entry : m_uniforms)
        entry.second.apply();
}

void GLProgramState::setVertexAttribPointer(const std::string& name, GLint size, GLenum type, GLboolean normalized,
                                            GLsizei stride, const void* pointer)
{
    auto found = m_attributes.find(name);
    if (found == m_attributes.end())
        return;
    found->second.setPointer(size, type, normalized, stride, pointer);
    // The enabled-attribute flags include it from now on.
    m_uniformAttributeValueDirty = true;
}

UniformValue* GLProgramState::getUniformValue(const std::string& name)
{
    // Pending updates are resolved first, so the returned value points at the program's current
    // Uniform.
    updateUniformsAndAttributes();
    auto byName = m_uniformsByName.find(name);
    if (byName == m_uniformsByName.end())
        return nullptr;
    auto found = m_uniforms.find(byName->second);
    return found == m_uniforms.end() ? nullptr : &found->second;
}

void GLProgramState::setUniformInt(const std::string& name, int value)
{
    if (UniformValue* v = getUniformValue(name))
        v->setInt(value);
}

void GLProgramState::setUniformFloat(const std::string& name, float value)
{
    if (UniformValue* v = getUniformValue(name))
        v->setFloat(value);
}

void GLProgramState::setUniformVec2(const std::string& name, float x, float y)
{
    if (UniformValue* v = getUniformValue(name))
        v->setVec2(x, y);
}

void GLProgramState::setUniformVec3(const std::string& name, float x, float y, float z)
{
    if (UniformValue* v = getUniformValue(name))
        v->setVec3(x, y, z);
}

void GLProgramState::setUniformVec4(const std::string& name, float x, float y, float z, float w)
{
    if (UniformValue* v = getUniformValue(name))
        v->setVec4(x, y, z, w);
}

void GLProgramState::setUniformMat4(const std::string& name, const Mat4& value)
{
    if (UniformValue* v = getUniformValue(name))
        v->setMat4(value);
}

void GLProgramState::setUniformTexture(const std::string& name, GLuint textureName)
{
    UniformValue* v = getUniformValue(name);
    if (!v)
        return;
    // Each sampler name keeps the unit it got on its first call, and later calls bind the new
    // texture on that same unit. Units go out as 1, 2, 3, ... in first-call order and are never
    // handed back.
    auto unit = m_boundTextureUnits.find(name);
    if (unit == m_boundTextureUnits.end())
    {
        // The counter starts at 1 and stops at GL::MAX_ACTIVE_TEXTURE. With a limit of 8, units 1
        // to 7 go to seven samplers, and an eighth new name only logs a warning.
        if (m_textureUnitIndex >= GL::MAX_ACTIVE_TEXTURE)
        {
            logWarning("GLProgramState: no texture unit left for sampler '%s'", name.c_str());
            return;
        }
        unit = m_boundTextureUnits.emplace(name, m_textureUnitIndex++).first;
    }
    v->setTexture(textureName, unit->second);
}

void GLProgramState::setUniformCallback(const std::string& name, std::function<void(GLProgram*, Uniform*)> callback)
{
    if (UniformValue* v = getUniformValue(name))
        v->setCallback(std::move(callback));
}

} // namespace engine
