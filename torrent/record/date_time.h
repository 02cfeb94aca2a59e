#pragma once
// The record's date type, apart from the record so that the date rules need nothing else of it.

// OLE Automation date: days since 1899-12-30 plus the time of day as a fraction.
using DateTime = double;
inline constexpr DateTime kEmptyDateTime = -657434.0;  // 0100-01-01 00:00:00
