// The "Info" page and the timetable of the setup window.
#include "app/setupform.h"

void TSetupForm::ClockChange() {}

void TSetupForm::FillTimetable() {}

void TSetupForm::FillPeriods() {}

void TSetupForm::DateEdit1AcceptDate() {}
