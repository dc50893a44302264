/*
 * Gathers the line segments the physics library reports into a vertex buffer and draws them later
 * from a custom command. drawLine and drawContactPoint append pairs of vertices, and draw queues
 * the command. When the renderer runs the command, drawImplement uploads the buffer and draws it
 * as GL_LINES with depth testing on. Only clear empties the buffer.
 */
#include "engine/scene/physics3d/Physics3DDebugDrawer.h"

#include "engine/core/Log.h"
#include "engine/renderer/GLStateCache.h"
#include "engine/renderer/RenderContext.h"
#include "engine/renderer/RenderState.h"
#include "engine/renderer/Renderer.h"

#include <GLES2/gl2.h>

namespace engine
{

Physics3DDebugDrawer::Physics3DDebugDrawer()
{
    // The command calls drawImplement at render time, after draw has queued it, so the buffer has
    // to stay unchanged until then.
    m_customCommand.func = [this] { drawImplement(); };
}

void Physics3DDebugDrawer::drawLine(const btVector3& from, const btVector3& to, const btVector3& color)
{
    const float r = color.x();
    const float g = color.y();
    const float b = color.z();
    m_buffer.add(DebugVertex{from.x(), from.y(), from.z(), r, g, b, 1.0f});
    m_buffer.add(DebugVertex{to.x(), to.y(), to.z(), r, g, b, 1.0f});
}

void Physics3DDebugDrawer::drawContactPoint(const btVector3& point, const btVector3& normal, btScalar distance, int,
                                            const btVector3& color)
{
    // A contact is drawn as a line from the point along its normal, scaled by the contact
    // distance; lifeTime is ignored.
    drawLine(point, point + normal * distance, color);
}

void Physics3DDebugDrawer::reportErrorWarning(const char* warningString)
{
    logWarning("Physics3D: %s", warningString);
}

void Physics3DDebugDrawer::draw3dText(const btVector3&, const char*) {}

void Physics3DDebugDrawer::draw(Renderer* renderer)
{
    if (!renderer || m_buffer.size() == 0)
        return;
    // The identity transform is passed because the vertices already carry the library's world
    // coordinates.
    m_customCommand.init(0.0f, Mat4::IDENTITY, 0);
    renderer->addCommand(&m_customCommand);
}

void Physics3DDebugDrawer::drawImplement()
{
    glEnable(GL_DEPTH_TEST);
    GL::blendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    if (m_buffer.bind(GL_STREAM_DRAW))
    {
        const GLsizei count = GLsizei(m_buffer.size());
        glDrawArrays(GL_LINES, 0, count);
        if (Renderer* renderer = RenderContext::current().renderer)
        {
            renderer->addDrawnBatches(1);
            renderer->addDrawnVertices(count);
        }
        m_buffer.unbind();
    }
    // Depth testing is switched off again, and the default state block is told so, keeping its
    // record in line with the GL state.
    glDisable(GL_DEPTH_TEST);
    if (RenderState::StateBlock::_defaultState)
        RenderState::StateBlock::_defaultState->setDepthTest(false);
}

} // namespace engine
