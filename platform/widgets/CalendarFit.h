#pragma once
// A calendar as large as the names of its locale need. Qt measures a calendar's size with its
// style's default frame and margins; under a look that frames item views differently, the
// pt_BR day names ("dom.") are cut to "do…" and the last week loses its bottom. The fitter
// measures the calendar's own day names, day numbers and month names in its own fonts, with the
// frame its view really has, and keeps the calendar at least that large whenever its locale,
// font or look change.
//
//   kit::FitCalendar(edit->calendarWidget());

class QCalendarWidget;

namespace kit {

// Installs the fitter on the calendar (once; later calls do nothing).
void FitCalendar(QCalendarWidget* calendar);

} // namespace kit
