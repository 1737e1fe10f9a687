#pragma once

// The value axis of a report chart. Reports mostly count, and counts step by whole numbers on
// their axis (0, 1, 2 … or 0, 5, 10 …), never by halves or quarters the chart library would pick.

#include "plugins/report/cube/cubeviewmodel.h"

#include <optional>
#include <vector>

struct TChartScale {
    double Min = 0;
    double Max = 0;
    double Step = 1;
};

// The axis for the series when every value is a whole number: from zero (or the lowest value
// below it) to the highest, in steps of 1, 2, 5, 10, 20, 50 … giving at most ten of them. None
// when a value has a fraction or there is none: the library's own scale serves then.
std::optional<TChartScale> WholeNumberScale(const std::vector<TChartSeriesData>& Series);
