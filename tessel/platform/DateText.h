#pragma once

// Dates as OLE Automation reads and writes them in locale 0x0409; not exported.

#include "OleAuto.h"

#include <string>

namespace platform::detail {

// The DATE values that name a day from 1 January 100 to 31 December 9999.
bool isDateInRange(double date);

// "1/1/2000", "12:00:00 PM" (the day 30 December 1899 is left out) or "12/29/1899 6:00:00 AM";
// the time is rounded to the second. `date` must be in range.
std::string formatDate(DATE date);

// Reads a date ("M/D/YYYY", "YYYY-MM-DD", "M-D-YYYY", two-digit years as 1930 to 2029), a time
// ("h:mm", "h:mm:ss", either with AM or PM) or a date then a time, up to the first NUL, with
// white space around. DISP_E_TYPEMISMATCH for anything else, a plain number included.
HRESULT parseDate(const OLECHAR* text, UINT length, DATE& date);

} // namespace platform::detail
