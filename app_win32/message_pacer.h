// Decides when a long run lets the window serve its pending messages: on every
// 20th call, the first time on the 21st. The count lives as long as the window,
// across runs, so that short runs still breathe now and then.
#pragma once

namespace kladr::win32 {

class MessagePacer {
 public:
  static constexpr int kCallsPerPump = 20;

  // Called once per record; true when the pending messages are to be served now.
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

}  // namespace kladr::win32
