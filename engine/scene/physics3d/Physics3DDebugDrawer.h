#pragma once

#include "engine/renderer/CustomCommand.h"
#include "engine/scene/DebugVertexBuffer.h"

#include <LinearMath/btIDebugDraw.h>

namespace engine
{

class Renderer;

/// Collects the lines the physics library draws for a world and submits them as one custom command.
class Physics3DDebugDrawer : public btIDebugDraw
{
public:
    Physics3DDebugDrawer();
    ~Physics3DDebugDrawer() override = default;

    void drawLine(const btVector3& from, const btVector3& to, const btVector3& color) override;
    void drawContactPoint(const btVector3& point, const btVector3& normal, btScalar distance, int lifeTime,
                          const btVector3& color) override;
    void reportErrorWarning(const char* warningString) override;
    void draw3dText(const btVector3& location, const char* textString) override;
    void setDebugMode(int debugMode) override { m_debugMode = debugMode; }
    int getDebugMode() const override { return m_debugMode; }

    /// Submits the collected lines to `renderer`; nothing when there are none.
    void draw(Renderer* renderer);
    void clear() { m_buffer.clear(); }
    size_t getVertexCount() const { return m_buffer.size(); }

private:
    void drawImplement();

    DebugVertexBuffer m_buffer;
    CustomCommand m_customCommand;
    int m_debugMode = DBG_DrawWireframe;
};

} // namespace engine
