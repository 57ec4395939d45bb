/*
 * Runs a frame through a per-channel lookup on the GPU. setGamma computes the 256 entries on the
 * CPU and marks them as not uploaded, so it needs no context; apply builds the GL objects on first
 * use, uploads changed entries, resizes the output texture if needed and draws. After release the
 * next apply rebuilds from the kept entries.
 */
#include "platform/gfx/detail/GammaRamp.h"

#include "platform/gfx/detail/GlCore.h"

#include <cmath>

namespace gfx::detail {
namespace {

// One triangle without vertex data: ids 0, 1 and 2 land on (-1, -1), (3, -1) and (-1, 3), which
// covers the whole viewport.
const char* kVertex = R"(
void main()
{
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

// A channel arrives as 0 to 1, so times 255 plus 0.5 recovers its byte as the ramp index; alpha
// bypasses the ramp.
const char* kFragment = R"(
uniform sampler2D uFrame;
uniform sampler2D uRamp;
out vec4 fragColor;
void main()
{
    vec4 c = texelFetch(uFrame, ivec2(gl_FragCoord.xy), 0);
    ivec3 i = ivec3(c.rgb * 255.0 + 0.5);
    fragColor = vec4(texelFetch(uRamp, ivec2(i.r, 0), 0).r, texelFetch(uRamp, ivec2(i.g, 0), 0).r,
                     texelFetch(uRamp, ivec2(i.b, 0), 0).r, c.a);
}
)";

} // namespace

GammaRamp::~GammaRamp() = default;

std::array<std::uint8_t, 256> GammaRamp::table(float gamma)
{
    std::array<std::uint8_t, 256> t{};
    // Gamma 2 lifts entry 64 to 255 * sqrt(64 / 255) = 127.7, stored as 128; the ends 0 and 255
    // stay put.
    for (int i = 0; i < 256; ++i)
        t[std::size_t(i)] = std::uint8_t(std::lround(255.0 * std::pow(i / 255.0, 1.0 / double(gamma))));
    return t;
}

void GammaRamp::setGamma(float gamma)
{
    // The negated test also turns away NaN, for which the comparison is false.
    if (!(gamma > 0.0f) || !std::isfinite(gamma))
        return;
    entries_ = table(gamma);
    // Compared by entries, not by value: a gamma of 1.0001 rounds to the same bytes and counts as
    // identity too.
    identity_ = entries_ == table(1.0f);
    uploaded_ = false;
}

bool GammaRamp::build()
{
    const GLuint vs = GlCore::compileShader(GL_VERTEX_SHADER, "#version 330 core\n", kVertex);
    const GLuint fs = GlCore::compileShader(GL_FRAGMENT_SHADER, "#version 330 core\n", kFragment);
    if (vs && fs) {
        program_ = glCreateProgram();
        glAttachShader(program_, vs);
        glAttachShader(program_, fs);
        glLinkProgram(program_);
    }
    // Deleting an attached shader only flags it until the program goes; a 0 is ignored.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    if (program_)
        glGetProgramiv(program_, GL_LINK_STATUS, &ok);
    if (!ok) {
        release();
        return false;
    }
    glUseProgram(program_);
    glUniform1i(glGetUniformLocation(program_, "uFrame"), 0);
    glUniform1i(glGetUniformLocation(program_, "uRamp"), 1);
    glGenVertexArrays(1, &vao_);
    glGenFramebuffers(1, &fbo_);
    glGenTextures(1, &rampTexture_);
    glBindTexture(GL_TEXTURE_2D, rampTexture_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, 256, 1, 0, GL_RED, GL_UNSIGNED_BYTE, nullptr);
    // The default minifying filter expects mip levels, so the chain has to end at level 0 for the
    // texture to be complete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    uploaded_ = false;
    return true;
}

GLuint GammaRamp::apply(GLuint source, int width, int height)
{
    if (!program_ && !build())
        return 0;
    if (!uploaded_) {
        glBindTexture(GL_TEXTURE_2D, rampTexture_);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 256, 1, GL_RED, GL_UNSIGNED_BYTE, entries_.data());
        uploaded_ = true;
    }
    if (!shown_ || shownWidth_ != width || shownHeight_ != height) {
        glDeleteTextures(1, &shown_);
        glGenTextures(1, &shown_);
        glBindTexture(GL_TEXTURE_2D, shown_);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        // The framebuffer is attached only here, so a new shown texture has to be attached along
        // with its creation.
        glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, shown_, 0);
        shownWidth_ = width;
        shownHeight_ = height;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glViewport(0, 0, width, height);
    // State left from other drawing would clip, test, blend or mask this pass. Nothing is restored
    // afterwards, so later drawing has to set its own.
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glUseProgram(program_);
    glBindVertexArray(vao_);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, rampTexture_);
    // A bound sampler object would override the texture's own parameters.
    glBindSampler(1, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, source);
    glBindSampler(0, 0);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return shown_;
}

void GammaRamp::release()
{
    glDeleteProgram(program_);
    glDeleteVertexArrays(1, &vao_);
    glDeleteFramebuffers(1, &fbo_);
    glDeleteTextures(1, &rampTexture_);
    glDeleteTextures(1, &shown_);
    program_ = vao_ = fbo_ = rampTexture_ = shown_ = 0;
    shownWidth_ = shownHeight_ = 0;
    uploaded_ = false;
}

} // namespace gfx::detail
