#include "engine/renderer/Texture2D.h"

namespace engine
{

namespace
{

// GL enums spelled out: the PVRTC and BGRA ones live in extension headers.
constexpr uint32_t kGlBgra = 0x80E1;
constexpr uint32_t kGlRgba = 0x1908;
constexpr uint32_t kGlRgb = 0x1907;
constexpr uint32_t kGlAlpha = 0x1906;
constexpr uint32_t kGlLuminance = 0x1909;
constexpr uint32_t kGlLuminanceAlpha = 0x190A;
constexpr uint32_t kGlUnsignedByte = 0x1401;
constexpr uint32_t kGlUnsignedShort4444 = 0x8033;
constexpr uint32_t kGlUnsignedShort5551 = 0x8034;
constexpr uint32_t kGlUnsignedShort565 = 0x8363;
constexpr uint32_t kGlPvrtcRgb2 = 0x8C01;
constexpr uint32_t kGlPvrtcRgba2 = 0x8C03;
constexpr uint32_t kGlPvrtcRgb4 = 0x8C00;
constexpr uint32_t kGlPvrtcRgba4 = 0x8C02;
constexpr uint32_t kNoGlEnum = 0xFFFFFFFF;

using PF = Texture2D::PixelFormat;

} // namespace

const Texture2D::PixelFormatInfoMap& Texture2D::getPixelFormatInfoMap()
{
    static const PixelFormatInfoMap infoMap{
        {PF::BGRA8888, {kGlBgra, kGlBgra, kGlUnsignedByte, 32, false, true}},
        {PF::RGBA8888, {kGlRgba, kGlRgba, kGlUnsignedByte, 32, false, true}},
        {PF::RGBA4444, {kGlRgba, kGlRgba, kGlUnsignedShort4444, 16, false, true}},
        {PF::RGBA5551, {kGlRgba, kGlRgba, kGlUnsignedShort5551, 16, false, true}},
        {PF::RGB565, {kGlRgb, kGlRgb, kGlUnsignedShort565, 16, false, false}},
        {PF::RGB888, {kGlRgb, kGlRgb, kGlUnsignedByte, 24, false, false}},
        {PF::A8, {kGlAlpha, kGlAlpha, kGlUnsignedByte, 8, false, false}},
        {PF::I8, {kGlLuminance, kGlLuminance, kGlUnsignedByte, 8, false, false}},
        {PF::AI88, {kGlLuminanceAlpha, kGlLuminanceAlpha, kGlUnsignedByte, 16, false, true}},
        {PF::PVRTC2, {kGlPvrtcRgb2, kNoGlEnum, kNoGlEnum, 2, true, false}},
        {PF::PVRTC2A, {kGlPvrtcRgba2, kNoGlEnum, kNoGlEnum, 2, true, true}},
        {PF::PVRTC4, {kGlPvrtcRgb4, kNoGlEnum, kNoGlEnum, 4, true, false}},
        {PF::PVRTC4A, {kGlPvrtcRgba4, kNoGlEnum, kNoGlEnum, 4, true, true}},
    };
    return infoMap;
}

const Texture2D::PixelFormatInfo* Texture2D::findPixelFormatInfo(PixelFormat format)
{
    const auto& infoMap = getPixelFormatInfoMap();
    auto found = infoMap.find(format);
    return found == infoMap.end() ? nullptr : &found->second;
}

} // namespace engine
