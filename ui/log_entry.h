// What a window's log display shows for one message of the run.
#pragma once

#include <string>
#include <string_view>

namespace kladr::ui {

// The message followed by an empty line, every line break as CR LF (a lone CR
// or LF inside the message is completed: the Windows edit control breaks lines
// only at CR LF). UTF-8 in and out.
std::string LogEntryText(std::string_view message);

}  // namespace kladr::ui
