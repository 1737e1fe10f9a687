/*
 * Finds the extremes of all points in one pass, then tries 1, 2 and 5 times growing powers of ten
 * until the span fits.
 */
#include "plugins/report/cube/chartscale.h"

#include <algorithm>
#include <cmath>

std::optional<TChartScale> WholeNumberScale(const std::vector<TChartSeriesData>& Series)
{
    bool any = false;
    // Starting both at zero keeps zero on the axis.
    double low = 0, high = 0;
    for (const TChartSeriesData& data : Series)
        for (const auto& point : data.Points) {
            const double value = point.second;
            if (!std::isfinite(value) || value != std::floor(value))
                return std::nullopt;
            any = true;
            low = std::min(low, value);
            high = std::max(high, value);
        }
    if (!any)
        return std::nullopt;
    constexpr int kMostSteps = 10;
    double step = 1;
    for (double decade = 1;; decade *= 10) {
        const auto fits = [&](double candidate) { return (high - low) / candidate <= kMostSteps; };
        if (fits(decade) || fits(2 * decade) || fits(5 * decade)) {
            step = fits(decade) ? decade : fits(2 * decade) ? 2 * decade : 5 * decade;
            break;
        }
    }
    // Rounds both ends outward: values from -3 to 23 take step 5 and run from -5 to 25.
    TChartScale scale {std::floor(low / step) * step, std::ceil(high / step) * step, step};
    // All values zero would give an empty axis; it becomes 0 to 1.
    if (scale.Max == scale.Min)
        scale.Max = scale.Min + step;
    return scale;
}
