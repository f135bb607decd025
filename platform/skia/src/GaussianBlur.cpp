#include "GaussianBlur.h"

#include <algorithm>
#include <cmath>

namespace sk_cairo
{
namespace
{

constexpr double kMinSigma = 0.05;

std::vector<float> kernel(double sigma)
{
    const int reach = gaussianReach(sigma);
    if (reach == 0) return {1.0f};   // too narrow to spread: the identity
    std::vector<float> k(size_t(2 * reach + 1));
    double sum = 0;
    for (int i = -reach; i <= reach; ++i)
    {
        const double w = std::exp(-double(i) * i / (2 * sigma * sigma));
        k[size_t(i + reach)] = float(w);
        sum += w;
    }
    for (float& w : k) w = float(w / sum);
    return k;
}

} // namespace

int gaussianReach(double sigma) { return sigma < kMinSigma ? 0 : int(std::ceil(3 * sigma)); }

void gaussianBlurA8(uint8_t* pixels, int width, int height, int stride, double sigmaX, double sigmaY,
                    std::vector<float>& scratch)
{
    if (width <= 0 || height <= 0) return;
    scratch.assign(size_t(width) * size_t(height), 0.0f);
    const std::vector<float> kx = kernel(std::max(sigmaX, 0.0));
    const std::vector<float> ky = kernel(std::max(sigmaY, 0.0));
    const int rx = int(kx.size() / 2), ry = int(ky.size() / 2);

    // Horizontal pass into floats: scatter each non-zero pixel (masks are mostly empty).
    for (int y = 0; y < height; ++y)
    {
        const uint8_t* src = pixels + size_t(y) * size_t(stride);
        float* dst = scratch.data() + size_t(y) * size_t(width);
        for (int x = 0; x < width; ++x)
        {
            if (!src[x]) continue;
            const float v = src[x];
            const int from = std::max(0, x - rx), to = std::min(width - 1, x + rx);
            for (int t = from; t <= to; ++t) dst[t] += v * kx[size_t(t - x + rx)];
        }
    }
    // Vertical pass back into bytes, one column strip at a time through a row buffer.
    std::vector<float> acc(static_cast<size_t>(width));
    for (int y = 0; y < height; ++y)
    {
        std::fill(acc.begin(), acc.end(), 0.0f);
        const int from = std::max(0, y - ry), to = std::min(height - 1, y + ry);
        for (int s = from; s <= to; ++s)
        {
            const float w = ky[size_t(s - y + ry)];
            const float* row = scratch.data() + size_t(s) * size_t(width);
            for (int x = 0; x < width; ++x) acc[size_t(x)] += row[x] * w;
        }
        // Rounding each faint tail pixel to 0 would lose a few percent of the
        // total; carrying the rounding error along the row keeps it.
        uint8_t* dst = pixels + size_t(y) * size_t(stride);
        float carry = 0;
        for (int x = 0; x < width; ++x)
        {
            const float v = acc[size_t(x)] + carry;
            const float out = std::clamp(std::round(v), 0.0f, 255.0f);
            carry = v - out;
            dst[x] = uint8_t(out);
        }
    }
}

} // namespace sk_cairo
