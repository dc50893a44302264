// The peers' bouncing-sprites workload (bench-peers/bunny_common.h) written
// straight against GL ES 2 in an SDL window, with nothing of the engine but
// its image decoder: the floor the engine's sprite frame is measured against
// on the same context. Each word after N adds one thing the engine's frame
// does, so that the gap between this floor and the engine splits into named
// parts:
//   depth  the surface has a 24-bit depth and 8-bit stencil buffer
//   clears the frame clears colour and depth, then colour, depth and stencil
//          (the Director's and the default frame buffer's clears)
//   brush  a full-screen quad writes depth 1 with colour writes off (a
//          camera's depth brush)
//   v24    24-byte vertices with a z, 16-bit indices, at most 16384 quads
//          per draw, each draw's vertices in freshly specified storage
//   premul premultiplied texture, blend (ONE, ONE_MINUS_SRC_ALPHA)
//   camera the default 3D camera's view-projection (60 degrees, eye at
//          height / 1.1566) instead of an orthographic one
// With none of them: 20-byte vertices, 32-bit indices, one buffer orphaned
// per frame and one draw, like the peers' GL 3.3 "rawgl stream".
//
// usage: raw_stream_bunnymark N [tiny] [depth] [clears] [brush] [v24] [premul] [camera]
// Env: BUNNY_PNG, BENCH_WARMUP / BENCH_SECONDS (2 / 10).
// Prints "rawes2 VARIANT N frames seconds ms_per_frame", VARIANT naming the
// words given ("stream" alone).
#include "engine/core/Mat4.h"
#include "engine/core/Vec3.h"
#include "engine/renderer/Image.h"
#include "engine/renderer/Renderer.h"

#include <GLES2/gl2.h>
#include <SDL2/SDL.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// The peers' shared workload, used as it stands.
#include "bunny_common.h"

namespace
{

// Twenty bytes per vertex: position x and y at offset 0, texture u and v at offset 8 and packed
// colour at offset 16, the offsets the 20-byte draw passes to glVertexAttribPointer.
struct Vertex20
{
    float x, y, u, v;
    uint32_t rgba;
};

// Twenty-four bytes per vertex: position with z at offset 0, packed colour at 12 and texture
// coordinates at 16, the order the v24 draw's attribute offsets follow.
struct Vertex24
{
    float x, y, z;
    uint32_t rgba;
    float u, v;
};

// Each v24 draw covers at most this many quads, so its largest vertex index is 4 * 16383 + 3 =
// 65535, which still fits the 16-bit indices.
constexpr int kQuadsPerDraw = 16384;

double nowSeconds()
{
    return static_cast<double>(SDL_GetPerformanceCounter()) / static_cast<double>(SDL_GetPerformanceFrequency());
}

// Compile failure is fatal: the info log goes to stderr and the process exits with status 1, so
// later GL calls never see a broken shader.
GLuint compile(GLenum type, const char* source)
{
    const GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok)
    {
        char log[1024] = "";
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        std::fprintf(stderr, "shader: %s\n", log);
        std::exit(1);
    }
    return shader;
}

// Binding the attribute names before glLinkProgram fixes position at 0, texture coordinates at 1
// and colour at 2, the locations every glVertexAttribPointer and glEnableVertexAttribArray call
// below uses by number.
GLuint link(const char* vertex, const char* fragment)
{
    const GLuint program = glCreateProgram();
    glAttachShader(program, compile(GL_VERTEX_SHADER, vertex));
    glAttachShader(program, compile(GL_FRAGMENT_SHADER, fragment));
    glBindAttribLocation(program, 0, "a_position");
    glBindAttribLocation(program, 1, "a_texCoord");
    glBindAttribLocation(program, 2, "a_color");
    glLinkProgram(program);
    return program;
}

// Red in the lowest byte, then green, blue and an opaque 255, so on a little-endian machine the
// bytes lie in memory as r, g, b, a for the normalized GL_UNSIGNED_BYTE colour attribute.
uint32_t packColor(const Bunny& b)
{
    return static_cast<uint32_t>(b.r) | (static_cast<uint32_t>(b.g) << 8) | (static_cast<uint32_t>(b.b) << 16) |
           (255u << 24);
}

} // namespace

int main(int argc, char** argv)
{
    // Without a count the run stops with status 2 before any window opens.
    if (argc < 2)
    {
        std::fprintf(stderr, "usage: %s N [tiny] [depth] [clears] [brush] [v24] [premul] [camera]\n", argv[0]);
        return 2;
    }
    // atoi gives 0 for a count that is not a number, which runs the loop with no bunnies and no
    // draws.
    const int n = std::atoi(argv[1]);
    bool tiny = false, depth = false, clears = false, brush = false, v24 = false, premul = false, camera = false;
    std::string variant;
    // Flags only ever turn on, so repeating a word changes nothing but the variant name; unknown
    // words set no flag yet still appear in the name.
    for (int i = 2; i < argc; ++i)
    {
        const std::string word = argv[i];
        tiny = tiny || word == "tiny";
        depth = depth || word == "depth";
        clears = clears || word == "clears";
        brush = brush || word == "brush";
        v24 = v24 || word == "v24";
        premul = premul || word == "premul";
        camera = camera || word == "camera";
        // The variant joins words in the order given, e.g. "depth v24 tiny" gives "depth+v24" and
        // then "depth+v24-tiny2px"; "tiny" alone gives "stream-tiny2px".
        if (word != "tiny")
            variant += (variant.empty() ? "" : "+") + word;
    }
    if (variant.empty())
        variant = "stream";
    if (tiny)
        variant += "-tiny2px";
    const char* png = std::getenv("BUNNY_PNG") ? std::getenv("BUNNY_PNG") : "bunny.png";

    // As the engine's renderer does: the driver's per-frame bins stay in the
    // heap instead of being faulted in again every frame.
    engine::Renderer::keepFreedHeap();
    if (SDL_Init(SDL_INIT_VIDEO) != 0)
    {
        std::fprintf(stderr, "SDL: %s\n", SDL_GetError());
        return 1;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    // Without the depth word the surface has no depth or stencil buffer at all, so the clears and
    // brush words only exercise the calls.
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, depth ? 24 : 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, depth ? 8 : 0);
    SDL_Window* window = SDL_CreateWindow("raw GL ES 2 bunnymark", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                          BM_SCREEN_W, BM_SCREEN_H, SDL_WINDOW_OPENGL);
    SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
    if (!window || !context)
    {
        std::fprintf(stderr, "SDL: %s\n", SDL_GetError());
        return 1;
    }
    // A swap interval of 0 unties swaps from the display refresh, so a frame's time is the work
    // and not a wait for vertical sync.
    SDL_GL_SetSwapInterval(0);

    engine::Image image;
    // A file that does not decode, or decodes to a zero width, ends the run with status 1.
    if (!image.initWithImageFile(png) || image.getWidth() <= 0)
    {
        std::fprintf(stderr, "cannot load %s\n", png);
        return 1;
    }
    std::vector<unsigned char> pixels(image.getData(), image.getData() + image.getDataLen());
    // Premultiplying scales each colour byte by alpha / 255 in integer arithmetic, e.g. red 200
    // with alpha 128 becomes 200 * 128 / 255 = 100; the i + 3 bound skips any trailing partial
    // pixel.
    if (premul && !image.hasPremultipliedAlpha())
    {
        for (size_t i = 0; i + 3 < pixels.size(); i += 4)
        {
            for (int c = 0; c < 3; ++c)
                pixels[i + c] = static_cast<unsigned char>(pixels[i + c] * pixels[i + 3] / 255);
        }
    }
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, image.getWidth(), image.getHeight(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 pixels.data());
    // Nearest filtering with no mipmap filter keeps the single-level texture complete, and
    // clamping to the edge is what GL ES 2 allows for a texture whose sides are not powers of two.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // The tiny word shrinks each quad to 2 x 2 pixels; the same size goes to the shared workload's
    // set-up and update as the sprite's size.
    const float sw = tiny ? 2.0f : static_cast<float>(image.getWidth());
    const float sh = tiny ? 2.0f : static_cast<float>(image.getHeight());

    // The vertex shader reads a_position.xyz, so the 20-byte path's two-component positions arrive
    // with z at 0.
    const GLuint sprites = link("uniform mat4 u_viewProjection;\n"
                                "attribute vec4 a_position; attribute vec2 a_texCoord; attribute vec4 a_color;\n"
                                "varying vec2 v_texCoord; varying vec4 v_color;\n"
                                "void main() { v_texCoord = a_texCoord; v_color = a_color;\n"
                                "  gl_Position = u_viewProjection * vec4(a_position.xyz, 1.0); }\n",
                                "precision mediump float; uniform sampler2D u_texture;\n"
                                "varying vec2 v_texCoord; varying vec4 v_color;\n"
                                "void main() { gl_FragColor = v_color * texture2D(u_texture, v_texCoord); }\n");
    // The depth-only program puts every vertex at depth 1 in clip space, so the brush writes the
    // far value wherever it covers.
    const GLuint depthOnly = link("attribute vec4 a_position;\n"
                                  "void main() { gl_Position = vec4(a_position.xy, 1.0, 1.0); }\n",
                                  "precision mediump float;\n"
                                  "void main() { gl_FragColor = vec4(0.0, 0.0, 0.0, 1.0); }\n");
    // The sprite program stays current for the whole loop except inside the brush, and its
    // uniforms set once below persist across those switches.
    glUseProgram(sprites);
    // What the Director's 2D and 3D projections give a scene's default camera.
    const float width = BM_SCREEN_W;
    const float height = BM_SCREEN_H;
    engine::Mat4 viewProjection;
    if (camera)
    {
        // Eye height, near plane 10 and far plane zEye + height / 2 follow the Director's 3D
        // projection, with the eye looking straight down at the screen's centre.
        const float zEye = height / 1.1566f;
        engine::Mat4 perspective;
        engine::Mat4 view;
        engine::Mat4::createPerspective(60, width / height, 10, zEye + height / 2, &perspective);
        engine::Mat4::createLookAt(engine::Vec3(width / 2, height / 2, zEye), engine::Vec3(width / 2, height / 2, 0),
                                   engine::Vec3(0, 1, 0), &view);
        viewProjection = perspective * view;
    }
    else
    {
        // The orthographic projection maps 0..width and 0..height straight onto the viewport, with
        // z from -1024 to 1024.
        engine::Mat4::createOrthographicOffCenter(0, width, 0, height, -1024, 1024, &viewProjection);
    }
    glUniformMatrix4fv(glGetUniformLocation(sprites, "u_viewProjection"), 1, GL_FALSE, viewProjection.m);
    glUniform1i(glGetUniformLocation(sprites, "u_texture"), 0);

    std::vector<Bunny> bunnies(static_cast<size_t>(n));
    bm_init(bunnies.data(), n, sw, sh);
    // At least one quad is sized even when n is 0, so the buffers and index data are never empty.
    const size_t quads = static_cast<size_t>(n > 0 ? n : 1);
    std::vector<Vertex20> vertices20(v24 ? 0 : 4 * quads);
    std::vector<Vertex24> vertices24(v24 ? 4 * quads : 0);
    GLuint buffers[2] = {0, 0};
    glGenBuffers(2, buffers);
    glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
    if (v24)
    {
        // One index buffer serves every v24 draw: each draw's vertices are respecified from offset
        // 0, so the same 98304 indices apply to each chunk.
        std::vector<uint16_t> indices(6 * kQuadsPerDraw);
        for (int q = 0; q < kQuadsPerDraw; ++q)
        {
            const auto k = static_cast<uint16_t>(4 * q);
            // With vertices in top-left, bottom-left, top-right, bottom-right order, the two
            // triangles are (tl, bl, tr) and (br, tr, bl).
            const uint16_t quad[6] = {k,
                                      static_cast<uint16_t>(k + 1),
                                      static_cast<uint16_t>(k + 2),
                                      static_cast<uint16_t>(k + 3),
                                      static_cast<uint16_t>(k + 2),
                                      static_cast<uint16_t>(k + 1)};
            std::memcpy(&indices[6 * static_cast<size_t>(q)], quad, sizeof quad);
        }
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * 2), indices.data(),
                     GL_STATIC_DRAW);
    }
    else
    {
        // The 20-byte path indexes every quad at once with 32-bit indices, which in GL ES 2
        // depends on the OES_element_index_uint extension.
        std::vector<uint32_t> indices(6 * quads);
        for (uint32_t q = 0; q < quads; ++q)
        {
            const uint32_t k = 4 * q;
            const uint32_t quad[6] = {k, k + 1, k + 2, k + 3, k + 2, k + 1};
            std::memcpy(&indices[6 * static_cast<size_t>(q)], quad, sizeof quad);
        }
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * 4), indices.data(),
                     GL_STATIC_DRAW);
    }
    // A triangle strip in clip coordinates through the four corners, covering the whole viewport.
    const float fullScreen[8] = {-1, 1, -1, -1, 1, 1, 1, -1};

    glEnable(GL_BLEND);
    // Premultiplied colours already carry alpha, so the source factor is one; straight colours are
    // scaled by their alpha.
    if (premul)
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    else
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glViewport(0, 0, BM_SCREEN_W, BM_SCREEN_H);
    glClearColor(40 / 255.0f, 40 / 255.0f, 40 / 255.0f, 1.0f);
    // All three attributes are enabled once; the brush disables texture coordinates and colour
    // around its own draw and enables them again.
    for (GLuint a = 0; a < 3; ++a)
        glEnableVertexAttribArray(a);

    BmTimer timer;
    bm_timer_init(&timer, nowSeconds());
    for (;;)
    {
        SDL_Event event;
        while (SDL_PollEvent(&event))
        {
            // Closing the window ends the run with status 1 and no report.
            if (event.type == SDL_QUIT)
                return 1;
        }
        bm_update(bunnies.data(), n, sw, sh);
        // The peers count y down from the top; GL counts up.
        for (int i = 0; i < n; ++i)
        {
            const Bunny& b = bunnies[static_cast<size_t>(i)];
            const float x0 = b.x, x1 = b.x + sw;
            // Flipping the peers' top-down y: a bunny at y 0 gets y1 = BM_SCREEN_H, its top edge
            // on the window's top, and y0 one sprite height lower.
            const float y1 = BM_SCREEN_H - b.y, y0 = y1 - sh;
            const uint32_t c = packColor(b);
            if (v24)
            {
                Vertex24* q = &vertices24[4 * static_cast<size_t>(i)];
                q[0] = {x0, y1, 0, c, 0, 0}; // top left
                q[1] = {x0, y0, 0, c, 0, 1}; // bottom left
                q[2] = {x1, y1, 0, c, 1, 0}; // top right
                q[3] = {x1, y0, 0, c, 1, 1}; // bottom right
            }
            else
            {
                Vertex20* q = &vertices20[4 * static_cast<size_t>(i)];
                q[0] = {x0, y1, 0, 0, c};
                q[1] = {x0, y0, 0, 1, c};
                q[2] = {x1, y1, 1, 0, c};
                q[3] = {x1, y0, 1, 1, c};
            }
        }

        if (clears)
        {
            // glClear honours the depth mask, so it is opened for each clear and closed again
            // afterwards, leaving the sprites unable to write depth.
            glDepthMask(GL_TRUE);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            glDepthMask(GL_FALSE);
            glDepthMask(GL_TRUE);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
            glDepthMask(GL_FALSE);
        }
        else
        {
            glClear(GL_COLOR_BUFFER_BIT);
        }
        if (brush)
        {
            glUseProgram(depthOnly);
            glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
            glDepthMask(GL_TRUE);
            glEnable(GL_DEPTH_TEST);
            // GL_ALWAYS with the depth test on makes every covered fragment pass and write depth
            // 1; the test is switched off again before the sprites draw.
            glDepthFunc(GL_ALWAYS);
            // With no array buffer bound, the pointer below is read from client memory; buffers[0]
            // is bound again afterwards so the sprite attribute offsets refer to it.
            glBindBuffer(GL_ARRAY_BUFFER, 0);
            glDisableVertexAttribArray(1);
            glDisableVertexAttribArray(2);
            glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, fullScreen);
            glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
            glEnableVertexAttribArray(1);
            glEnableVertexAttribArray(2);
            glDisable(GL_DEPTH_TEST);
            glDepthMask(GL_FALSE);
            glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
            glUseProgram(sprites);
            glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
        }

        if (n > 0 && v24)
        {
            // Quads go out in chunks, e.g. n = 40000 gives draws of 16384, 16384 and 7232 quads.
            for (int first = 0; first < n; first += kQuadsPerDraw)
            {
                const int count = std::min(kQuadsPerDraw, n - first);
                const auto bytes = static_cast<GLsizeiptr>(sizeof(Vertex24) * 4 * static_cast<size_t>(count));
                // A null glBufferData gives each draw fresh storage before the copy, and the
                // attribute pointers are set again for it.
                glBufferData(GL_ARRAY_BUFFER, bytes, nullptr, GL_DYNAMIC_DRAW);
                glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, &vertices24[4 * static_cast<size_t>(first)]);
                glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex24), nullptr);
                glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex24),
                                      reinterpret_cast<const void*>(12));
                glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex24), reinterpret_cast<const void*>(16));
                glDrawElements(GL_TRIANGLES, 6 * count, GL_UNSIGNED_SHORT, nullptr);
            }
        }
        else if (n > 0)
        {
            const auto bytes = static_cast<GLsizeiptr>(sizeof(Vertex20) * vertices20.size());
            // The whole vertex array is orphaned and refilled once per frame and drawn with a
            // single call, as the peers' stream variant does.
            glBufferData(GL_ARRAY_BUFFER, bytes, nullptr, GL_STREAM_DRAW);
            glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, vertices20.data());
            glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex20), nullptr);
            glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex20), reinterpret_cast<const void*>(8));
            glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex20), reinterpret_cast<const void*>(16));
            glDrawElements(GL_TRIANGLES, 6 * n, GL_UNSIGNED_INT, nullptr);
        }
        SDL_GL_SwapWindow(window);
        // The shared timer decides, from the time after each swap, when the run has lasted long
        // enough.
        if (bm_frame_done(&timer, nowSeconds()))
            break;
    }
    bm_report(&timer, "rawes2", variant.c_str(), n);

    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
