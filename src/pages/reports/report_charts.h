#pragma once

#include "reports/chart_data.h"

#include <QImage>
#include <vector>

class QChart;
class QChartView;

namespace korvel {

// IPRAs per responsible organisation by state: stacked bars in the state colours.
QChart* StatesChart(const std::vector<OrganisationStates>& data);

// IPRAs ending in each of the next twelve months.
QChart* MonthsChart(const std::vector<MonthCount>& data);

// A chart as its view shows it, for a PDF or a PNG file.
QImage ChartImage(QChartView* view);

}  // namespace korvel
