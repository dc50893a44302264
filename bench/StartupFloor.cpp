// The floor under the game's start-up: what any program pays to show one frame with the game's GL set-up,
// and nothing of the game. It opens the same off-screen EGL context as the headless game (surfaceless
// platform, RGBA 8888 pbuffer with depth 24 and stencil 8, GL ES 2), compiles and links six programs, uploads
// four 2048 x 2048 RGBA textures (the preloaded sheets' size) and draws one frame with them, then reads a
// pixel back so the frame is really drawn.
//
// usage: startup_floor [WIDTH HEIGHT]     (default 640 1136, the hd phone)
// Prints "startup_floor: frame drawn at MS ms" (from exec, by the process's start time) and the peak
// resident memory "startup_floor: VmHWM KB kB". Compare with `game --headless --exit-at-scene TitleScene`.
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES2/gl2.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace
{

/// Milliseconds since the process was started (the kernel's start time, in clock ticks since boot).
double msSinceExec()
{
    std::ifstream statFile("/proc/self/stat");
    std::string stat((std::istreambuf_iterator<char>(statFile)), std::istreambuf_iterator<char>());
    // Field 22 (starttime); the command name in parentheses may hold blanks, so count after the last ')'.
    std::istringstream fields(stat.substr(stat.rfind(')') + 2));
    std::string field;
    for (int i = 3; i <= 22; ++i)
        fields >> field;
    const double startSeconds = std::strtod(field.c_str(), nullptr) / double(sysconf(_SC_CLK_TCK));
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    return (double(now.tv_sec) + double(now.tv_nsec) * 1e-9 - startSeconds) * 1000.0;
}

std::string statusLine(const char* key)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
    {
        if (line.rfind(key, 0) == 0)
            return line;
    }
    return std::string();
}

EGLDisplay openDisplay()
{
    const char* extensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (extensions && std::strstr(extensions, "EGL_MESA_platform_surfaceless"))
    {
        auto getPlatformDisplay =
            reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
        if (getPlatformDisplay)
        {
            EGLDisplay display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
            if (display != EGL_NO_DISPLAY && eglInitialize(display, nullptr, nullptr))
                return display;
        }
    }
    EGLDisplay display = eglGetDisplay(EGL_DEFAULT_DISPLAY);
    if (display != EGL_NO_DISPLAY && eglInitialize(display, nullptr, nullptr))
        return display;
    return EGL_NO_DISPLAY;
}

GLuint compile(GLenum type, const std::string& source)
{
    GLuint shader = glCreateShader(type);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok)
    {
        std::fprintf(stderr, "startup_floor: a shader did not compile\n");
        std::exit(1);
    }
    return shader;
}

/// Six programs of the kinds a 2D frame uses: textured and tinted, with variations so none is a duplicate.
GLuint buildProgram(int variant)
{
    const std::string vertex = "attribute vec4 a_position; attribute vec2 a_texCoord; attribute vec4 a_color;\n"
                               "uniform mat4 u_mvp; varying vec2 v_texCoord; varying vec4 v_color;\n"
                               "void main() { gl_Position = u_mvp * a_position; v_texCoord = a_texCoord;"
                               " v_color = a_color; }\n";
    static const char* const bodies[] = {
        "gl_FragColor = v_color * texture2D(u_texture, v_texCoord);",
        "gl_FragColor = v_color;",
        "gl_FragColor = vec4(v_color.rgb, v_color.a * texture2D(u_texture, v_texCoord).a);",
        "vec4 c = texture2D(u_texture, v_texCoord); float g = dot(c.rgb, vec3(0.299, 0.587, 0.114));"
        " gl_FragColor = v_color * vec4(g, g, g, c.a);",
        "vec4 c = v_color * texture2D(u_texture, v_texCoord); if (c.a <= 0.1) discard; gl_FragColor = c;",
        "gl_FragColor = texture2D(u_texture, v_texCoord) + vec4(v_color.rgb * 0.5, 0.0);",
    };
    const std::string fragment = std::string("precision mediump float; uniform sampler2D u_texture;\n"
                                             "varying vec2 v_texCoord; varying vec4 v_color;\nvoid main() { ") +
                                 bodies[variant] + " }\n";
    GLuint program = glCreateProgram();
    glAttachShader(program, compile(GL_VERTEX_SHADER, vertex));
    glAttachShader(program, compile(GL_FRAGMENT_SHADER, fragment));
    glBindAttribLocation(program, 0, "a_position");
    glBindAttribLocation(program, 1, "a_texCoord");
    glBindAttribLocation(program, 2, "a_color");
    glLinkProgram(program);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok)
    {
        std::fprintf(stderr, "startup_floor: a program did not link\n");
        std::exit(1);
    }
    return program;
}

} // namespace

int main(int argc, char** argv)
{
    const int width = argc > 2 ? std::atoi(argv[1]) : 640;
    const int height = argc > 2 ? std::atoi(argv[2]) : 1136;

    EGLDisplay display = openDisplay();
    const EGLint configAttributes[] = {EGL_SURFACE_TYPE,
                                       EGL_PBUFFER_BIT,
                                       EGL_RENDERABLE_TYPE,
                                       EGL_OPENGL_ES2_BIT,
                                       EGL_RED_SIZE,
                                       8,
                                       EGL_GREEN_SIZE,
                                       8,
                                       EGL_BLUE_SIZE,
                                       8,
                                       EGL_ALPHA_SIZE,
                                       8,
                                       EGL_DEPTH_SIZE,
                                       24,
                                       EGL_STENCIL_SIZE,
                                       8,
                                       EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    if (display == EGL_NO_DISPLAY || !eglChooseConfig(display, configAttributes, &config, 1, &count) || count < 1)
    {
        std::fprintf(stderr, "startup_floor: no EGL display or config\n");
        return 1;
    }
    const EGLint surfaceAttributes[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
    EGLSurface surface = eglCreatePbufferSurface(display, config, surfaceAttributes);
    eglBindAPI(EGL_OPENGL_ES_API);
    const EGLint contextAttributes[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
    EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttributes);
    if (surface == EGL_NO_SURFACE || context == EGL_NO_CONTEXT || !eglMakeCurrent(display, surface, surface, context))
    {
        std::fprintf(stderr, "startup_floor: no GL ES 2 context\n");
        return 1;
    }
    const double contextMs = msSinceExec();

    std::vector<GLuint> programs;
    for (int i = 0; i < 6; ++i)
        programs.push_back(buildProgram(i));
    const double programsMs = msSinceExec();

    // Four sheets' worth of pixels, each a different pattern, uploaded and then freed as the game does.
    const int side = 2048;
    std::vector<GLuint> textures(4);
    glGenTextures(4, textures.data());
    for (int t = 0; t < 4; ++t)
    {
        std::vector<unsigned char> pixels(size_t(side) * side * 4);
        for (size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = static_cast<unsigned char>((i * (t + 3)) >> 4);
        glBindTexture(GL_TEXTURE_2D, textures[t]);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, side, side, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    }
    const double texturesMs = msSinceExec();

    // One frame: clear colour and depth, and a quad with each texture through its own program.
    glViewport(0, 0, width, height);
    glClearColor(0.f, 0.f, 0.f, 1.f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    const float quad[] = {-1, -1, 0, 0, 1, 1, 1, 1, 1, -1, 1, 0, 1, 1, 1, 1,
                          -1, 1,  0, 1, 1, 1, 1, 1, 1, 1,  1, 1, 1, 1, 1, 1};
    const float identity[] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 8 * sizeof(float), quad);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 8 * sizeof(float), quad + 2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, 8 * sizeof(float), quad + 4);
    for (int t = 0; t < 4; ++t)
    {
        glUseProgram(programs[size_t(t)]);
        glUniformMatrix4fv(glGetUniformLocation(programs[size_t(t)], "u_mvp"), 1, GL_FALSE, identity);
        glBindTexture(GL_TEXTURE_2D, textures[size_t(t)]);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    }
    unsigned char pixel[4] = {};
    glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    eglSwapBuffers(display, surface);
    const double frameMs = msSinceExec();
    if (glGetError() != GL_NO_ERROR)
    {
        std::fprintf(stderr, "startup_floor: a GL error in the frame\n");
        return 1;
    }

    std::printf("startup_floor: context at %.0f ms, programs at %.0f ms, textures at %.0f ms\n", contextMs, programsMs,
                texturesMs);
    std::printf("startup_floor: frame drawn at %.0f ms\n", frameMs);
    std::printf("startup_floor: %s\n", statusLine("VmHWM").c_str());
    std::fflush(stdout);
    // Like the game at --exit-at-scene: gone without tearing the context down.
    std::_Exit(0);
}
