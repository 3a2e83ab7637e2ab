#pragma once

#include <cmath>

/**
    The converter's quantiser curves: µ-law (µ = 255) and A-law (A = 87.6), as telephone
    codecs compand, in their continuous forms. The quantiser's grid is laid over the
    compressed value, so its steps are fine near zero and coarse near full scale: quiet
    signals keep more of their detail at a given bit depth.

    Both curves map ±1 to ±1 and are odd and monotonic; the expansion is the exact inverse.
    Values beyond ±1 (the input gain allows them) follow the same formulas. Only logf and
    expf are used, which the Windows build takes from the same source as Linux: both give
    the same samples.
*/
struct CompandingCurve
{
    enum class Shape { linear, muLaw, aLaw };

    static constexpr float mu = 255.0f;
    static constexpr float a = 87.6f;

    static float compress (Shape shape, float x) noexcept
    {
        const auto magnitude = std::abs (x);

        switch (shape)
        {
            case Shape::muLaw:
                return std::copysign (logf (1.0f + mu * magnitude) / logf (1.0f + mu), x);

            case Shape::aLaw:
            {
                const auto scale = 1.0f + logf (a);
                const auto y = magnitude < 1.0f / a ? a * magnitude / scale
                                                    : (1.0f + logf (a * magnitude)) / scale;
                return std::copysign (y, x);
            }

            case Shape::linear:
            default:
                return x;
        }
    }

    static float expand (Shape shape, float y) noexcept
    {
        const auto magnitude = std::abs (y);

        switch (shape)
        {
            case Shape::muLaw:
                return std::copysign ((expf (magnitude * logf (1.0f + mu)) - 1.0f) / mu, y);

            case Shape::aLaw:
            {
                const auto scale = 1.0f + logf (a);
                const auto x = magnitude < 1.0f / scale ? magnitude * scale / a
                                                        : expf (magnitude * scale - 1.0f) / a;
                return std::copysign (x, y);
            }

            case Shape::linear:
            default:
                return y;
        }
    }

    /** How fast the expansion rises where it gives x: d expand / dy at y = compress (x). */
    static float expansionSlope (Shape shape, float x) noexcept
    {
        const auto magnitude = std::abs (x);

        switch (shape)
        {
            case Shape::muLaw:
                return (1.0f + mu * magnitude) * logf (1.0f + mu) / mu;

            case Shape::aLaw:
            {
                const auto scale = 1.0f + logf (a);
                return magnitude < 1.0f / a ? scale / a : scale * magnitude;
            }

            case Shape::linear:
            default:
                return 1.0f;
        }
    }
};
