/*
 * Holds one accelerometer sample: three axis readings and a timestamp, all zero by default.
 * Copying and assignment transfer only those four fields, and a copy's Ref base is freshly
 * default-constructed.
 */
#pragma once

#include "engine/core/Ref.h"

namespace engine
{

/// One accelerometer sample as the device delivered it.
class Acceleration : public Ref
{
public:
    Acceleration() = default;
    Acceleration(const Acceleration& other) : Ref(), x(other.x), y(other.y), z(other.z), timestamp(other.timestamp) {}
    Acceleration& operator=(const Acceleration& other)
    {
        x = other.x;
        y = other.y;
        z = other.z;
        timestamp = other.timestamp;
        return *this;
    }
    ~Acceleration() override = default;

    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    double timestamp = 0.0;
};

} // namespace engine
