// When a long run lets the window serve its pending messages: the run
// session's pacing (ui/message_pacer.h), which both windows share.
#pragma once

#include "ui/message_pacer.h"

namespace kladr::win32 {

using MessagePacer = ui::MessagePacer;

}  // namespace kladr::win32
