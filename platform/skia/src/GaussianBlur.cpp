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
                    BlurScratch& scratch)
{
    if (width <= 0 || height <= 0) return;
    const std::vector<float> kx = kernel(std::max(sigmaX, 0.0));
    const std::vector<float> ky = kernel(std::max(sigmaY, 0.0));
    const int rx = int(kx.size() / 2), ry = int(ky.size() / 2);
    const size_t w = size_t(width);
    scratch.values.resize(w * size_t(height));
    scratch.runs.assign(w, 0);
    float* values = scratch.values.data();

    // Horizontal pass into floats. A window whose bytes are all equal gives
    // that byte: `same` counts equal neighbours to the left of the window's
    // right end, so the window is constant when it reaches 2 rx.
    for (int y = 0; y < height; ++y)
    {
        const uint8_t* src = pixels + size_t(y) * size_t(stride);
        float* dst = values + size_t(y) * w;
        int same = 0;
        for (int e = 1; e < std::min(rx, width); ++e) same = src[e] == src[e - 1] ? same + 1 : 0;
        for (int x = 0; x < width; ++x)
        {
            const int e = x + rx;   // right end of the window
            if (e < width && e > 0) same = src[e] == src[e - 1] ? same + 1 : 0;
            if (x - rx >= 0 && e < width && same >= 2 * rx)
            {
                dst[x] = src[x];
                continue;
            }
            const int from = std::max(0, x - rx), to = std::min(width - 1, e);
            float sum = 0;
            for (int t = from; t <= to; ++t) sum += src[t] * kx[size_t(t - x + rx)];
            dst[x] = sum;
        }
    }

    // Vertical pass back into bytes, the same way down each column
    // (`same` per column, for the row at the window's bottom). Rounding each
    // faint tail pixel to 0 would lose a few percent of the total; carrying
    // the rounding error along the row keeps it.
    int32_t* same = scratch.runs.data();
    for (int e = 1; e < std::min(ry, height); ++e)
        for (size_t x = 0; x < w; ++x) same[x] = values[size_t(e) * w + x] == values[size_t(e - 1) * w + x] ? same[x] + 1 : 0;
    for (int y = 0; y < height; ++y)
    {
        const int e = y + ry;
        if (e < height && e > 0)
        {
            const float* row = values + size_t(e) * w;
            const float* above = row - w;
            for (size_t x = 0; x < w; ++x) same[x] = row[x] == above[x] ? same[x] + 1 : 0;
        }
        const bool inside = y - ry >= 0 && e < height;
        const int from = std::max(0, y - ry), to = std::min(height - 1, e);
        uint8_t* dst = pixels + size_t(y) * size_t(stride);
        float carry = 0;
        for (size_t x = 0; x < w; ++x)
        {
            if (inside && same[x] >= 2 * ry)
            {
                // A constant window holds a whole byte value: it stays, and so does the carry.
                dst[x] = uint8_t(values[size_t(y) * w + x]);
                continue;
            }
            float sum = 0;   // summed apart from the carry, so pixels do not wait on each other
            for (int s = from; s <= to; ++s) sum += values[size_t(s) * w + x] * ky[size_t(s - y + ry)];
            const float v = sum + carry;
            const float rounded = std::clamp(std::floor(v + 0.5f), 0.0f, 255.0f);
            carry = v - rounded;
            dst[x] = uint8_t(rounded);
        }
    }
}

} // namespace sk_cairo
