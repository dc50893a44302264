/*
 * Binds a mesh's vertex and index buffers to a program's attributes, either by recording them once
 * in a vertex-array object or by repeating the buffer binds and pointer calls on each bind.
 * setVertexAttribPointer collects per-attribute set-ups keyed by name and marks the recording
 * stale, the next bind records it again, and unbind and the destructor clear the array-object
 * binding.
 */
#include "engine/renderer/VertexAttribBinding.h"

#include "engine/core/Create.h"
#include "engine/core/Log.h"
#include "engine/renderer/Configuration.h"
#include "engine/renderer/GLExtensions.h"
#include "engine/renderer/GLStateCache.h"

#include <new>

namespace engine
{

namespace
{
// Also false when there is no Configuration instance, which sends bind down the path without array
// objects.
bool vertexArraysSupported()
{
    Configuration* configuration = Configuration::getInstance();
    return configuration && configuration->supportsShareableVAO();
}
} // namespace

VertexAttribBinding* VertexAttribBinding::create(VertexBuffer* vertices, IndexBuffer* indices, GLProgram* program)
{
    if (!vertices || !program)
    {
        logWarning("VertexAttribBinding: a binding needs a vertex buffer and a program");
        return nullptr;
    }
    auto* binding = new (std::nothrow) VertexAttribBinding();
    if (!binding)
        return nullptr;
    binding->m_vertices.reset(vertices);
    binding->m_indices.reset(indices);
    binding->m_program.reset(program);
    return finishCreate(binding, true);
}

VertexAttribBinding::~VertexAttribBinding()
{
    releaseVAO();
}

void VertexAttribBinding::releaseVAO()
{
    if (!m_vao)
        return;
    glext::deleteVertexArrays(1, &m_vao);
    m_vao = 0;
    // GL fell back to array 0 if it was bound; the cache must not keep the old name.
    GL::bindVAO(0);
}

void VertexAttribBinding::setVertexAttribPointer(const std::string& name, GLint size, GLenum type, GLboolean normalized,
                                                 intptr_t offset)
{
    VertexAttrib* attribute = m_program->getVertexAttrib(name);
    if (!attribute)
        return;
    // There is one entry per attribute name, so setting a name again replaces its pointer set-up;
    // its bit in the enable mask is the program's index for that input.
    VertexAttribValue& value = m_attributes[name];
    value.setVertexAttrib(attribute);
    value.setPointer(size, type, normalized, static_cast<GLsizei>(m_vertices->getSizePerVertex()),
                     reinterpret_cast<const void*>(offset));
    m_vertexAttribsFlags |= 1u << attribute->index;
    m_vaoDirty = true;
}

void VertexAttribBinding::bindBuffersAndPointers()
{
    // The array buffer is bound before the entries apply their pointers, so those pointers refer
    // to this mesh's buffer.
    glBindBuffer(GL_ARRAY_BUFFER, m_vertices->getVBO());
    for (auto& entry : m_attributes)
        entry.second.apply();
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_indices ? m_indices->getVBO() : 0);
}

void VertexAttribBinding::bind()
{
    if (vertexArraysSupported())
    {
        if (m_vaoDirty)
        {
            // Recording starts from a new array object, whose arrays all start disabled, so only
            // the flagged attributes end up enabled in it.
            releaseVAO();
            glext::genVertexArrays(1, &m_vao);
            GL::bindVAO(m_vao);
            // Recorded into the array object, so enabled directly rather than
            // through the cache (which tracks array 0).
            for (GLuint i = 0; i < 16; ++i)
            {
                if (m_vertexAttribsFlags & (1u << i))
                    glEnableVertexAttribArray(i);
            }
            bindBuffersAndPointers();
            m_vaoDirty = false;
        }
        GL::bindVAO(m_vao);
        return;
    }
    // Array 0 first: the element buffer binding belongs to the bound array object.
    GL::bindVAO(0);
    GL::enableVertexAttribs(m_vertexAttribsFlags);
    bindBuffersAndPointers();
}

void VertexAttribBinding::unbind()
{
    if (m_vao)
    {
        GL::bindVAO(0);
        return;
    }
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

} // namespace engine
