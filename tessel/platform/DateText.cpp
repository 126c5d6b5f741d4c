/*
 * Converts between DATE values and US-style text. A DATE counts days from 30 December 1899 and
 * holds the time of day in its fraction. formatDate() splits the number into day and seconds and
 * works out the calendar date; parseDate() scans a date, a time or both and joins them into one
 * number. Both pass through a day count based on 1970, and epochDays() shifts between the two
 * counts. formatDate() does no range check of its own; isDateInRange() is the test for that.
 */
#include "DateText.h"

#include <cmath>

namespace platform::detail {

namespace {

constexpr long firstDay = -657434; // 1 January 100
constexpr long lastDay = 2958465;  // 31 December 9999
constexpr long secondsPerDay = 86400;

// Days since 1 January 1970 of a date in the proleptic Gregorian calendar.
long daysFromCivil(long year, unsigned month, unsigned day)
{
    // Years are counted from March, so that a leap day falls at the end; January and February
    // belong to the year before.
    year -= month <= 2;
    const long era = (year >= 0 ? year : year - 399) / 400;
    const unsigned yearOfEra = unsigned(year - era * 400);
    // Gives 0 for 1 March and 306 for 1 January.
    const unsigned dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // An era is 400 years, or 146097 days. 30 December 1899 comes out as -25569.
    return era * 146097 + long(dayOfEra) - 719468;
}

struct Civil
{
    long year;
    unsigned month;
    unsigned day;
};

Civil civilFromDays(long days)
{
    days += 719468;
    const long era = (days >= 0 ? days : days - 146096) / 146097;
    const unsigned dayOfEra = unsigned(days - era * 146097);
    // Takes the leap days out before dividing by 365, so the last day of a leap year does not
    // spill into the next one.
    const unsigned yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const unsigned dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const unsigned shiftedMonth = (5 * dayOfYear + 2) / 153;
    const unsigned day = dayOfYear - (153 * shiftedMonth + 2) / 5 + 1;
    const unsigned month = shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9;
    // January and February get back the year that the March-based count took away.
    return {long(yearOfEra) + era * 400 + (month <= 2), month, day};
}

long epochDays()
{
    return daysFromCivil(1899, 12, 30);
}

unsigned daysInMonth(long year, unsigned month)
{
    static const unsigned days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : days[month - 1];
}

std::string twoDigits(long value)
{
    return (value < 10 ? "0" : "") + std::to_string(value);
}

std::string timeText(long seconds)
{
    const long hours = seconds / 3600;
    // Hour 0 shows as 12 AM and hour 12 as 12 PM.
    const long hour12 = hours % 12 == 0 ? 12 : hours % 12;
    return std::to_string(hour12) + ":" + twoDigits(seconds / 60 % 60) + ":" +
           twoDigits(seconds % 60) + (hours < 12 ? " AM" : " PM");
}

// Reads the text as a sequence of numbers, separators and AM/PM.
class DateScanner
{
public:
    DateScanner(const OLECHAR* text, UINT length)
        : m_text(text)
        , m_end(0)
    {
        // The text ends at `length` or at the first zero character, whichever comes first; null
        // text counts as empty.
        while (text && m_end < length && text[m_end] != 0)
            ++m_end;
        skipSpace();
    }

    bool atEnd() const { return m_at == m_end; }
    OLECHAR peek() const { return atEnd() ? 0 : m_text[m_at]; }
    bool take(OLECHAR c)
    {
        if (peek() != c)
            return false;
        ++m_at;
        return true;
    }
    void skipSpace()
    {
        while (!atEnd() && (m_text[m_at] == u' ' || m_text[m_at] == u'\t'))
            ++m_at;
    }
    // A run of at most four digits; `digits` tells how many.
    bool number(long& value, int& digits)
    {
        value = 0;
        digits = 0;
        // Goes on to a fifth digit so that a longer run is refused: `12345` fails instead of being
        // read as 1234 with a 5 left over.
        while (!atEnd() && m_text[m_at] >= u'0' && m_text[m_at] <= u'9' && digits < 5) {
            value = value * 10 + (m_text[m_at++] - u'0');
            ++digits;
        }
        return digits > 0 && digits < 5;
    }
    // "AM" or "PM" in any case: 0, 12, or -1 when neither follows.
    int meridiem()
    {
        // Checks the second letter before moving, so other text stays unread and makes parseDate()
        // fail.
        if (m_end - m_at < 2 || (m_text[m_at + 1] != u'M' && m_text[m_at + 1] != u'm'))
            return -1;
        const OLECHAR c = m_text[m_at];
        const int offset = (c == u'A' || c == u'a') ? 0 : (c == u'P' || c == u'p') ? 12 : -1;
        if (offset >= 0)
            m_at += 2;
        return offset;
    }
    std::size_t position() const { return m_at; }
    void rewind(std::size_t position) { m_at = UINT(position); }

private:
    const OLECHAR* m_text;
    UINT m_end;
    UINT m_at = 0;
};

long fullYear(long year, int digits)
{
    if (digits > 2)
        return year;
    // Two-digit years split at 30: 29 means 2029 and 30 means 1930.
    return year < 30 ? 2000 + year : 1900 + year;
}

// A date of three numbers with '/' or '-' between them, as day count since the epoch.
bool readDay(DateScanner& scanner, long& days)
{
    long first = 0, second = 0, third = 0;
    int firstDigits = 0, secondDigits = 0, thirdDigits = 0;
    if (!scanner.number(first, firstDigits))
        return false;
    const OLECHAR separator = scanner.peek();
    // The same separator must stand in both places, so `3/5-2024` is refused.
    if ((separator != u'/' && separator != u'-') || !scanner.take(separator) ||
        !scanner.number(second, secondDigits) || !scanner.take(separator) ||
        !scanner.number(third, thirdDigits) || secondDigits > 2)
        return false;
    long year = 0, month = 0, day = 0;
    // A first number of three or four digits is the year: `2024-3-5` is 5 March, and so is
    // `3/5/2024`.
    if (firstDigits > 2) {
        year = first, month = second, day = third;
        if (thirdDigits > 2)
            return false;
    } else {
        month = first, day = second, year = fullYear(third, thirdDigits);
    }
    // The month is checked before daysInMonth() uses it as an index.
    if (year < 100 || year > 9999 || month < 1 || month > 12 || day < 1 ||
        unsigned(day) > daysInMonth(year, unsigned(month)))
        return false;
    days = daysFromCivil(year, unsigned(month), unsigned(day)) - epochDays();
    return true;
}

// "h:mm[:ss] [AM|PM]" as seconds since midnight.
bool readTime(DateScanner& scanner, long& seconds)
{
    long hours = 0, minutes = 0, secs = 0;
    int digits = 0;
    if (!scanner.number(hours, digits) || digits > 2 || !scanner.take(u':') ||
        !scanner.number(minutes, digits) || digits != 2)
        return false;
    if (scanner.take(u':') && (!scanner.number(secs, digits) || digits != 2))
        return false;
    scanner.skipSpace();
    const int meridiem = scanner.meridiem();
    if (meridiem >= 0) {
        if (hours < 1 || hours > 12)
            return false;
        // 12 AM becomes 0, 12 PM becomes 12 and 1 PM becomes 13.
        hours = hours % 12 + meridiem;
    }
    if (hours > 23 || minutes > 59 || secs > 59)
        return false;
    seconds = (hours * 60 + minutes) * 60 + secs;
    return true;
}

} // namespace

bool isDateInRange(double date)
{
    // The limits reach almost a day past both ends because the fraction points away from zero:
    // -657434.5 is noon on the first day.
    return date > double(firstDay - 1) && date < double(lastDay + 1);
}

std::string formatDate(DATE date)
{
    long day = long(std::trunc(date));
    // The fraction counts forward from midnight even in negative dates, hence the absolute value:
    // -1.25 is 6 AM on 29 December 1899.
    long seconds = std::lround(std::fabs(date - double(day)) * double(secondsPerDay));
    // Rounding can reach a full day: 1.999999 gives 86400 seconds, which becomes midnight of day
    // 2.
    if (seconds >= secondsPerDay) {
        seconds -= secondsPerDay;
        ++day;
    }
    // Day 0 stands for a time without a date, so 0.5 gives `12:00:00 PM` alone.
    if (day == 0)
        return timeText(seconds);
    const Civil civil = civilFromDays(day + epochDays());
    std::string text = std::to_string(civil.month) + "/" + std::to_string(civil.day) + "/" +
                       std::to_string(civil.year);
    return seconds ? text + " " + timeText(seconds) : text;
}

HRESULT parseDate(const OLECHAR* text, UINT length, DATE& date)
{
    DateScanner scanner(text, length);
    long days = 0;
    long seconds = 0;
    const std::size_t start = scanner.position();
    const bool hasDay = readDay(scanner, days);
    // In `10:30` readDay() has already taken the 10, so the time must be read from the start
    // again. `days` is still 0 then.
    if (!hasDay)
        scanner.rewind(start);
    scanner.skipSpace();
    const bool hasTime = !scanner.atEnd() && readTime(scanner, seconds);
    scanner.skipSpace();
    // Leftover text refuses the whole input, and `date` keeps its old value.
    if ((!hasDay && !hasTime) || !scanner.atEnd())
        return DISP_E_TYPEMISMATCH;
    const double time = double(seconds) / double(secondsPerDay);
    // Before day 0 the time is subtracted, to match formatDate(): `12/29/1899 6:00 AM` gives
    // -1.25.
    date = double(days) + (days < 0 ? -time : time);
    return S_OK;
}

} // namespace platform::detail
