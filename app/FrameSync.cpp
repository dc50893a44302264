/*
 * Keeps a scripted play repeatable. Before a frame, waitForWorkers blocks until each kind of
 * background worker is idle, checking them in turn. After a frame, mixAudio renders exactly that
 * frame's share of sound into a scratch buffer and carries any fraction of a sample forward.
 */
#include "app/FrameSync.h"

#include "engine/audio/AudioEngine.h"
#include "engine/network/HttpClient.h"
#include "engine/renderer/TextureCache.h"
#include "engine/scene/AsyncTaskPool.h"
#include "engine/scene/Director.h"

#include "game/screens/web/PageReader.h"

#include <cmath>
#include <cstdint>
#include <vector>

bool FrameSync::waitForWorkers(double timeoutSeconds, std::string& busy)
{
    // Workers are checked one after another, each with the full bound, and the first still busy is
    // named.
    if (!engine::network::HttpClient::waitUntilIdle(timeoutSeconds))
    {
        busy = "HTTP worker";
        return false;
    }
    engine::TextureCache* textures = engine::Director::getInstance()->getTextureCache();
    // Steps that have nothing to wait for yet are skipped: the texture wait when there is no
    // texture cache, and the audio wait before the audio engine starts.
    if (textures && !textures->waitUntilDecoded(timeoutSeconds))
    {
        busy = "texture loader";
        return false;
    }
    if (engine::experimental::AudioEngine::getImpl() &&
        !engine::experimental::AudioEngine::waitUntilIdle(timeoutSeconds))
    {
        busy = "audio decoders";
        return false;
    }
    if (!engine::AsyncTaskPool::waitUntilIdle(timeoutSeconds))
    {
        busy = "task pool";
        return false;
    }
    if (!PageReader::waitUntilIdle(timeoutSeconds))
    {
        busy = "page reader";
        return false;
    }
    return true;
}

void FrameSync::mixAudio(double seconds)
{
    using engine::experimental::AudioEngine;
    if (!AudioEngine::getImpl() || seconds <= 0.0)
        return;
    // At 1/64 s a frame, 689.0625 samples give 689 now and carry 0.0625, so 16 frames mix exactly
    // 11025.
    const double exact = seconds * kSampleRate + m_carry;
    const int frames = static_cast<int>(std::floor(exact));
    m_carry = exact - frames;
    if (frames <= 0)
        return;
    // Two values a sample frame. Samples count only when rendering succeeds, though the carry has
    // already moved on.
    std::vector<int16_t> buffer(static_cast<size_t>(frames) * 2);
    if (AudioEngine::renderLoopback(buffer.data(), frames))
        m_mixedSamples += frames;
}
