#pragma once

// The chart page of a report: one series per chosen measure over the summary's rows, as bars,
// lines, areas or pies. The chart library draws flat; "3D" is shown as an approximation: shaded
// bars and areas with a drop shadow, and pies over a darker copy of themselves set a little lower.

#include "plugins/report/cube/cubeviewmodel.h"

#include <QtCharts/QChartView>

#include <vector>

enum class TChartKind { Bar, Line, Area, Pie };

class TCubeChart : public QChartView {
    Q_OBJECT
public:
    explicit TCubeChart(QWidget* Parent = nullptr);

    void Draw(const std::vector<TChartSeriesData>& Series, TChartKind Kind, bool ThreeD, bool ShowMarks);
    // The series that show data, without the copies that give depth.
    QList<QAbstractSeries*> DataSeries() const;
};
