/*
 * Turns lists of labelled points into Qt Charts series on one chart view. Draw clears the chart on
 * each call and builds it again, so no series or axis is carried over from the previous drawing.
 * Bars, lines and areas share a category axis and a value axis, whose range ScaleValues settles
 * last; pies have no axes and stand side by side. In 3D a pie also gets a second series marked by
 * its object name, which DataSeries leaves out and Draw hides from the legend.
 */
#include "plugins/report/cubechart.h"

#include "plugins/report/cube/chartscale.h"

#include <QtCharts/QAreaSeries>
#include <QtCharts/QBarCategoryAxis>
#include <QtCharts/QBarSeries>
#include <QtCharts/QBarSet>
#include <QtCharts/QLegend>
#include <QtCharts/QLegendMarker>
#include <QtCharts/QLineSeries>
#include <QtCharts/QPieSeries>
#include <QtCharts/QValueAxis>

#include <QLinearGradient>

#include <algorithm>

namespace {

constexpr const char* kDepth = "Depth";

QBrush Shaded(const QColor& Color)
{
    // In ObjectMode the coordinates 0 to 1 span the shape being painted, so one brush fits bars,
    // areas and slices of any size.
    QLinearGradient gradient(0, 0, 1, 0);
    gradient.setCoordinateMode(QGradient::ObjectMode);
    gradient.setColorAt(0, Color.lighter(140));
    gradient.setColorAt(1, Color.darker(130));
    return gradient;
}

// Counts get whole-number ticks; anything else the library's scale. Shown values sit above their
// bars and points, so the highest one gets room below the top of the plot, where the library
// would hide it or set it into its bar.
void ScaleValues(QValueAxis* Axis, const std::vector<TChartSeriesData>& Series, bool ShowMarks)
{
    const std::optional<TChartScale> scale = WholeNumberScale(Series);
    if (!scale) {
        // Widens the range the axis already has, so the caller must have given it one: 0 to 80
        // becomes 0 to 90.
        if (ShowMarks)
            Axis->setMax(Axis->max() + (Axis->max() - Axis->min()) / 8);
        return;
    }
    // One more step makes the room for the values: with Max 10 and Step 2 the axis ends at 12.
    Axis->setRange(scale->Min, scale->Max + (ShowMarks ? scale->Step : 0));
    // Dynamic ticks are counted from the anchor, here 0, so they fall on multiples of the step
    // wherever the range begins or ends.
    Axis->setTickType(QValueAxis::TicksDynamic);
    Axis->setTickAnchor(0);
    Axis->setTickInterval(scale->Step);
    Axis->setLabelFormat("%d");
}

QStringList Labels(const TChartSeriesData& Series)
{
    QStringList labels;
    for (const auto& point : Series.Points)
        labels << QString::fromStdString(point.first);
    return labels;
}

} // namespace

TCubeChart::TCubeChart(QWidget* Parent)
    : QChartView(Parent)
{
    setRenderHint(QPainter::Antialiasing);
    chart()->legend()->setAlignment(Qt::AlignBottom);
}

QList<QAbstractSeries*> TCubeChart::DataSeries() const
{
    QList<QAbstractSeries*> shown;
    for (QAbstractSeries* s : chart()->series())
        if (s->objectName() != kDepth)
            shown << s;
    return shown;
}

void TCubeChart::Draw(const std::vector<TChartSeriesData>& Series, TChartKind Kind, bool ThreeD, bool ShowMarks)
{
    QChart* c = chart();
    c->removeAllSeries();
    // removeAllSeries deletes the series, but removeAxis hands the axis back to the caller, who
    // must delete it.
    for (QAbstractAxis* axis : c->axes()) {
        c->removeAxis(axis);
        delete axis;
    }
    c->setTitle({});
    c->setDropShadowEnabled(ThreeD);
    if (Series.empty())
        return;

    auto* categories = new QBarCategoryAxis;
    // The first series names the categories for the whole chart, so the series are expected to
    // cover the same rows in the same order.
    categories->append(Labels(Series.front()));
    auto* values = new QValueAxis;
    // Qt attaches an axis only when both it and the series belong to the chart, so call this after
    // addSeries and addAxis.
    const auto axes = [&](QAbstractSeries* s) {
        s->attachAxis(categories);
        s->attachAxis(values);
    };

    switch (Kind) {
    case TChartKind::Bar: {
        auto* bars = new QBarSeries;
        for (const TChartSeriesData& data : Series) {
            auto* set = new QBarSet(QString::fromStdString(data.Title));
            for (const auto& point : data.Points)
                *set << point.second;
            bars->append(set);
        }
        bars->setLabelsVisible(ShowMarks);
        bars->setLabelsPosition(QAbstractBarSeries::LabelsOutsideEnd);
        c->addSeries(bars);
        // The chart's theme gives the sets their colours in addSeries; shading any earlier would
        // start from the wrong colour.
        if (ThreeD)
            for (QBarSet* set : bars->barSets())
                set->setBrush(Shaded(set->color()));
        c->addAxis(categories, Qt::AlignBottom);
        c->addAxis(values, Qt::AlignLeft);
        // Above the bars, on the chart's background: the library's white would vanish there.
        for (QBarSet* set : bars->barSets())
            set->setLabelColor(values->labelsColor());
        // Attaching comes before ScaleValues, which may only widen the range that the axis takes
        // from the bars.
        axes(bars);
        ScaleValues(values, Series, ShowMarks);
        break;
    }
    case TChartKind::Line:
    case TChartKind::Area: {
        c->addAxis(categories, Qt::AlignBottom);
        c->addAxis(values, Qt::AlignLeft);
        // Starting both at 0 keeps the zero line in the range, even when the values are all
        // positive or all negative.
        double low = 0, high = 0;
        for (const TChartSeriesData& data : Series) {
            auto* line = new QLineSeries;
            line->setName(QString::fromStdString(data.Title));
            for (std::size_t i = 0; i < data.Points.size(); ++i) {
                // The point's index is its x value, which places it over the category with the
                // same index.
                line->append(static_cast<double>(i), data.Points[i].second);
                low = std::min(low, data.Points[i].second);
                high = std::max(high, data.Points[i].second);
            }
            QXYSeries* shown = line;
            if (Kind == TChartKind::Area) {
                auto* area = new QAreaSeries(line);
                area->setName(line->name());
                area->setPointLabelsVisible(ShowMarks);
                area->setPointLabelsFormat("@yPoint");
                c->addSeries(area);
                if (ThreeD)
                    area->setBrush(Shaded(area->color()));
                axes(area);
                continue;
            }
            shown->setPointLabelsVisible(ShowMarks);
            shown->setPointLabelsFormat("@yPoint");
            shown->setPointsVisible(true);
            c->addSeries(shown);
            if (ThreeD) {
                QPen pen = shown->pen();
                pen.setWidth(3);
                shown->setPen(pen);
            }
            axes(shown);
        }
        // A highest value of 50 gives a top of 55. When the values are all 0 the range becomes 0
        // to 1 instead of an empty one. ScaleValues replaces this range if it finds a whole-number
        // scale.
        values->setRange(low, high > low ? high * 1.1 : low + 1);
        ScaleValues(values, Series, ShowMarks);
        break;
    }
    case TChartKind::Pie: {
        // These axes were not added to the chart, so nothing else would delete them.
        delete categories;
        delete values;
        const int count = static_cast<int>(Series.size());
        for (int i = 0; i < count; ++i) {
            const TChartSeriesData& data = Series[static_cast<std::size_t>(i)];
            // The plot is cut into equal strips with a pie in the middle of each: two pies have
            // centres 0.25 and 0.75 and size 0.4.
            const double centre = (i + 0.5) / count;
            const double size = 0.8 / count;
            QPieSeries* depth = nullptr;
            if (ThreeD) {
                depth = new QPieSeries;
                depth->setObjectName(kDepth);
                depth->setHorizontalPosition(centre);
                depth->setVerticalPosition(0.53);
                depth->setPieSize(size);
            }
            auto* pie = new QPieSeries;
            pie->setName(QString::fromStdString(data.Title));
            pie->setHorizontalPosition(centre);
            pie->setPieSize(size);
            for (const auto& point : data.Points) {
                pie->append(QString::fromStdString(point.first), point.second);
                if (depth)
                    depth->append(QString(), point.second);
            }
            // The copy is added first so that the pie is drawn over it.
            if (depth)
                c->addSeries(depth);
            c->addSeries(pie);
            const QList<QPieSlice*> slices = pie->slices();
            for (int k = 0; k < slices.size(); ++k) {
                QPieSlice* slice = slices[k];
                // Percentages are shares of the whole pie, so the labels wait until the points are
                // all in; a value of 1 in a total of 4 reads "25.0%" after its name.
                slice->setLabel(QString("%1 %2%").arg(slice->label()).arg(slice->percentage() * 100, 0, 'f', 1));
                slice->setLabelVisible(ShowMarks);
                if (depth) {
                    // Both series received the same points in the same order, so index k means the
                    // same slice in each.
                    depth->slices()[k]->setBrush(slice->color().darker(160));
                    depth->slices()[k]->setPen(Qt::NoPen);
                    slice->setBrush(Shaded(slice->color()));
                }
            }
        }
        if (ThreeD)
            for (QLegendMarker* marker : c->legend()->markers())
                if (marker->series()->objectName() == kDepth)
                    marker->setVisible(false);
        break;
    }
    }
}
