/*
 * Builds a layer filled with one colour. initWithColor copies the colour into the node's real and
 * displayed colour and opacity, updateColor turns the displayed values into four float colours,
 * one per corner, and setContentSize places the four corners of the quad. Each frame, draw queues
 * a custom command and then transforms the corners by the node's model-view matrix on the CPU,
 * dividing by w. onDraw, run by the renderer, hands those points and colours to GL as client-side
 * arrays and draws one 4-vertex triangle strip with a program that applies no model-view matrix of
 * its own.
 */
#include "engine/scene/LayerColor.h"

#include "engine/core/Create.h"
#include "engine/core/StringUtils.h"
#include "engine/core/Vec4.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramState.h"
#include "engine/renderer/GLStateCache.h"
#include "engine/renderer/RenderContext.h"
#include "engine/renderer/Renderer.h"
#include "engine/scene/Director.h"

#include <GLES2/gl2.h>

#include <new>

namespace engine
{

LayerColor* LayerColor::create()
{
    auto* layer = new (std::nothrow) LayerColor();
    // A failed allocation short-circuits to false, so init is never called on a null layer.
    return finishCreate(layer, layer && layer->init());
}

LayerColor* LayerColor::create(const Color4B& color)
{
    auto* layer = new (std::nothrow) LayerColor();
    if (!layer)
        return nullptr;
    // initWithColor returns true on every path shown, so success is passed to finishCreate as a
    // constant.
    layer->initWithColor(color);
    return finishCreate(layer, true);
}

LayerColor* LayerColor::create(const Color4B& color, float width, float height)
{
    auto* layer = new (std::nothrow) LayerColor();
    if (!layer)
        return nullptr;
    layer->initWithColor(color, width, height);
    return finishCreate(layer, true);
}

LayerColor::LayerColor() = default;
LayerColor::~LayerColor() = default;

std::string LayerColor::getDescription() const
{
    return StringUtils::format("<LayerColor | Tag = %d>", m_tag);
}

bool LayerColor::init()
{
    const Size size = Director::getInstance()->getWinSize();
    // Alpha 0: the default layer draws nothing visible until its colour or opacity is changed.
    return initWithColor(Color4B(0, 0, 0, 0), size.width, size.height);
}

bool LayerColor::initWithColor(const Color4B& color)
{
    const Size size = Director::getInstance()->getWinSize();
    return initWithColor(color, size.width, size.height);
}

bool LayerColor::initWithColor(const Color4B& color, float width, float height)
{
    // The window size that Layer::init gives is replaced by the setContentSize below, which takes
    // the requested width and height.
    Layer::init();
    m_blendFunc = BlendFunc::ALPHA_NON_PREMULTIPLIED;
    m_displayedColor = m_realColor = Color3B(color.r, color.g, color.b);
    m_displayedOpacity = m_realOpacity = color.a;
    // Zeroed first because setContentSize writes only the components that depend on the size:
    // vertex 0 stays at (0, 0), and vertex 1's y and vertex 2's x stay 0.
    for (Vec2& vertex : m_squareVertices)
        vertex = Vec2::ZERO;
    // This uses the displayed colour and opacity just stored; a subclass override runs here too,
    // so its own fields must already be set.
    updateColor();
    setContentSize(Size(width, height));
    // This program takes positions that are already transformed, which is why draw transforms the
    // corners itself.
    setGLProgramState(GLProgramState::getOrCreateWithGLProgramName(GLProgram::SHADER_NAME_POSITION_COLOR_NO_MVP));
    return true;
}

void LayerColor::setContentSize(const Size& size)
{
    // Strip order: for a size of 100 x 50 this gives (0,0), (100,0), (0,50), (100,50). Writing the
    // corners before the base call keeps them right even when Node::setContentSize returns early
    // on an unchanged size.
    m_squareVertices[1].x = size.width;
    m_squareVertices[2].y = size.height;
    m_squareVertices[3] = Vec2(size.width, size.height);
    Layer::setContentSize(size);
}

void LayerColor::updateColor()
{
    // Displayed (cascaded) channels are scaled to 0..1, e.g. 255 gives 1.0 and 128 gives about
    // 0.502.
    const Color4F color(m_displayedColor.r / 255.0f, m_displayedColor.g / 255.0f, m_displayedColor.b / 255.0f,
                        m_displayedOpacity / 255.0f);
    for (Color4F& vertexColor : m_squareColors)
        vertexColor = color;
}

void LayerColor::draw(Renderer* renderer, const Mat4& transform, uint32_t flags)
{
    m_customCommand.init(m_globalZOrder, transform, flags);
    // The lambda copies the matrix and flags, so the command does not depend on the caller's
    // reference once draw returns.
    m_customCommand.func = [this, transform, flags]() { onDraw(transform, flags); };
    renderer->addCommand(&m_customCommand);

    for (int i = 0; i < 4; ++i)
    {
        // Each corner gets the node's z and w = 1 and goes through m_modelViewTransform; the
        // division by w leaves an affine result unchanged, e.g. (100, 50) stays (100, 50) under
        // the identity.
        Vec4 position(m_squareVertices[i].x, m_squareVertices[i].y, m_positionZ, 1.0f);
        m_modelViewTransform.transformVector(&position);
        m_noMVPVertices[i] = Vec3(position.x / position.w, position.y / position.w, position.z / position.w);
    }
}

void LayerColor::onDraw(const Mat4& transform, uint32_t)
{
    GLProgram* program = getGLProgram();
    // With no program, nothing is drawn and nothing is counted.
    if (!program)
        return;
    // Custom command bodies run inside the renderer's pass: its context is current.
    const RenderContext& context = RenderContext::current();
    program->use();
    program->setUniformsForBuiltins(context, transform);

    // With no VAO and no array buffer bound, the attribute pointers below are read as addresses in
    // memory: the member arrays themselves.
    GL::bindVAO(0);
    GL::enableVertexAttribs(GL::VERTEX_ATTRIB_FLAG_POSITION | GL::VERTEX_ATTRIB_FLAG_COLOR);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    // Stride 0 means tightly packed: 3 floats per position and, below, 4 floats per colour.
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 3, GL_FLOAT, GL_FALSE, 0, m_noMVPVertices);
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_COLOR, 4, GL_FLOAT, GL_FALSE, 0, m_squareColors);
    GL::blendFunc(m_blendFunc.src, m_blendFunc.dst);
    // Four strip vertices give two triangles, corners (0,1,2) and (1,2,3), which together cover
    // the rectangle.
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);

    // The batch and vertex counters are updated only when the current context has a renderer.
    if (Renderer* renderer = context.renderer)
    {
        renderer->addDrawnBatches(1);
        renderer->addDrawnVertices(4);
    }
}

} // namespace engine
