#pragma once
// Fills a closed outline of the editor's geometry (miter limit 4).
#include "Schedules/ScheduleEditorGeometry.h"

#include <cairomm/context.h>
#include <gdkmm/rgba.h>

#include <vector>

void FillOutline(const Cairo::RefPtr<Cairo::Context>& cairo, const std::vector<CEditorPoint>& outline,
                 const Gdk::RGBA& colour);
