#include "cli/console_observer.h"

#include <string>

#include "cli/console.h"
#include "cli/stop_signals.h"
#include "cli/translation.h"

namespace kladr::cli {
namespace {

// The byte offset of character (code point) `index` of a UTF-8 text; its size
// when the text is shorter.
size_t OffsetOfCharacter(const std::string& text, size_t index) {
  size_t characters = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
    if (characters++ == index) return i;
  }
  return text.size();
}

size_t CharacterCount(const std::string& text) {
  size_t characters = 0;
  for (const char c : text) characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return characters;
}

// A text of at most `width` characters: a longer one loses its middle, so
// that both what is done and the file it is done to (at the end) stay in view.
std::string MiddleCut(const std::string& text, size_t width) {
  const size_t count = CharacterCount(text);
  if (count <= width) return text;
  if (width == 0) return {};
  const size_t head = (width - 1) / 2, tail = width - 1 - head;
  return text.substr(0, OffsetOfCharacter(text, head)) + "…" + text.substr(OffsetOfCharacter(text, count - tail));
}

// The log keeps CR LF (log.txt is a Windows text); the terminal gets LF.
std::string WithLfLineEnds(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    out += text[i];
  }
  return out;
}

}  // namespace

int PercentOf(int minimum, int maximum, int position) {
  if (maximum <= minimum) return 100;
  const long long done = static_cast<long long>(position) - minimum;
  const long long range = static_cast<long long>(maximum) - minimum;
  if (done <= 0) return 0;
  if (done >= range) return 100;
  return static_cast<int>(done * 100 / range);
}

ConsoleObserver::ConsoleObserver(std::FILE* out, std::FILE* progress, bool showProgress, bool overwrite)
    : out_(out), progress_(progress), showProgress_(showProgress), overwrite_(overwrite) {}

ConsoleObserver::~ConsoleObserver() { EraseProgress(); }

void ConsoleObserver::OnLogMessage(std::string_view text, bool isError) {
  if (isError && errors_++ == 0) {
    constexpr std::string_view kPrefix = "Ошибка: ";
    std::string_view line = text.substr(0, text.find("\r\n"));
    if (line.starts_with(kPrefix)) line.remove_prefix(kPrefix.size());
    firstError_ = line;
  }
  if (isError) RunStartsErrorLine();
  EraseProgress();
  // One empty line follows every message, as in the log.
  const std::string printed = WithLfLineEnds(text) + "\n\n";
  // Once the output is closed (kladr-pack | head) the printed log stops; the
  // run and the log in the package go on.
  if (!outClosed_ &&
      (!WriteText(out_, printed) || std::fflush(out_) != 0))
    outClosed_ = true;
  if (isError) RunPrintedErrorLine();
  NoteStopSentMeanwhile();
  DrawProgress();
}

bool ConsoleObserver::StopRequested() { return StopSignal() != 0; }

void ConsoleObserver::OnCurrentAction(std::string_view text) {
  action_ = text;
  DrawProgress();
}

void ConsoleObserver::OnProgressRange(ProgressBar bar, int minimum, int maximum) {
  BarOf(bar).minimum = minimum;
  BarOf(bar).maximum = maximum;
}

void ConsoleObserver::OnProgressPosition(ProgressBar bar, int position) {
  BarOf(bar).position = position;
  DrawProgress();
}

bool ConsoleObserver::ConfirmOverwrite(std::string_view question) {
  EraseProgress();
  WriteText(out_, "Предупреждение: " + std::string(question) + " " +
                      (overwrite_ ? "Да (--overwrite)" : "Нет (без --overwrite)") + "\n");
  std::fflush(out_);
  return overwrite_;
}

std::string ConsoleObserver::OutcomeLine(RunOutcome outcome, bool outIsTerminal) const {
  switch (outcome) {
    case RunOutcome::kCompleted: return TrFormat("kladr-pack: package complete: %s\n", {packagePath_});
    case RunOutcome::kCompletedWithMismatch:
      return TrFormat("kladr-pack: package complete with warnings, a control value differs (see the log): %s\n",
                      {packagePath_});
    case RunOutcome::kCompletedAheadOfClock:
      return TrFormat(
          "kladr-pack: package complete with warnings, the update moment lies more than a day ahead of the "
          "computer's clock (see the log): %s\n",
          {packagePath_});
    case RunOutcome::kDeclined: return {};
    case RunOutcome::kStopped: break;
  }
  if (outIsTerminal) return {};  // the log's error lines are on the same screen
  std::string line = TrFormat("kladr-pack: stopped: %s", {firstError_.empty() ? Tr("an error") : firstError_});
  if (errors_ > 1) line += TrFormat(" (and %s more in the log)", {std::to_string(errors_ - 1)});
  return line + "\n";
}

void ConsoleObserver::Finish() {
  EraseProgress();
  action_.clear();
}

void ConsoleObserver::DrawProgress() {
  if (!showProgress_ || action_.empty()) return;
  // The figures first, at fixed widths, so that they stay in place while the
  // action changes: the whole run, then the current step.
  char figures[32];
  std::snprintf(figures, sizeof figures, "[%3d%%] [%3d%%] ",
                PercentOf(overall_.minimum, overall_.maximum, overall_.position),
                PercentOf(current_.minimum, current_.maximum, current_.position));
  // One column stays free so that the cursor never moves to the next line: a
  // line that wrapped could no longer be erased.
  const size_t room = static_cast<size_t>(TerminalColumns(progress_)) - 1;
  const size_t fixed = CharacterCount(figures);
  const std::string action = MiddleCut(action_, room > fixed ? room - fixed : 0);
  ReplaceLine(progress_, figures + action);
  progressShown_ = true;
}

void ConsoleObserver::EraseProgress() {
  if (!progressShown_) return;
  ReplaceLine(progress_, "");
  progressShown_ = false;
}

}  // namespace kladr::cli
