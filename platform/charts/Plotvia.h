#pragma once
// The chart component of the modelling views.
class CPlotvia;
