// The run log: what the log display shows and what log.txt stores.
#pragma once

#include <string>
#include <string_view>

#include "run/run_view.h"

namespace kladr {

// Empties the log and turns it white: first thing of every run.
void ClearLogMessageDisplay(RunView& view);

// Appends one message followed by one empty line (CR LF line ends). An error
// gets the "Ошибка: " prefix and turns the display light red.
void AddLogMessage(RunView& view, std::string_view text, bool isError);

// Replaces every occurrence of a "#NAME#" placeholder, left to right.
std::string ReplacePlaceholder(std::string_view text, std::string_view placeholder,
                               std::string_view value);

}  // namespace kladr
