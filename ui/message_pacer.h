// Decides when a long run lets the window serve its pending events: on every
// 20th breath, the first time on the 21st. Serving the queue costs a few
// microseconds; every 20th breath keeps the window live without slowing the
// record loops. The count lives as long as the window, across runs, so that
// short runs still breathe now and then.
#pragma once

namespace kladr::ui {

class MessagePacer {
 public:
  static constexpr int kCallsPerPump = 20;

  // Called once per breath; true when the pending events are to be served now.
  bool Tick() {
    bool pump = false;
    if (calls_ == kCallsPerPump) {
      pump = true;
      calls_ = 0;
    }
    ++calls_;
    return pump;
  }

 private:
  int calls_ = 0;
};

}  // namespace kladr::ui
