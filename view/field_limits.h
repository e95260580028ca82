#pragma once
// The longest text a dialog's text field takes: enough for a machine's name, an operator's or an
// amount, short enough that a record line and a report's header stay readable.

inline constexpr int TEXT_FIELD_MAX_LENGTH = 120; ///< characters
