/*
 * Shows copy progress as one terminal line redrawn in place. Add adds up bytes and redraws only
 * when 0.1 seconds have passed since the last draw, using the given clock. Finish draws a last
 * time and ends the line; after Finish, both methods do nothing.
 */
#include "host/CopyProgress.h"

#include <algorithm>
#include <cstdio>

namespace host {

namespace {
constexpr double kRedrawSeconds = 0.1;
constexpr double kMiB = 1024.0 * 1024.0;
} // namespace

double CopyProgress::SteadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

CopyProgress::CopyProgress(std::ostream& terminal, std::string name, uint64_t total, Clock clock)
    : terminal_(terminal), name_(std::move(name)), total_(total), clock_(std::move(clock)), start_(clock_()) {}

void CopyProgress::Add(uint64_t bytes) {
    if (finished_) return;
    done_ += bytes;
    // Limits redraws to about ten a second however often Add is called.
    if (clock_() - drawn_ >= kRedrawSeconds) Draw();
}

void CopyProgress::Finish() {
    if (finished_) return;
    Draw();
    terminal_ << '\n' << std::flush;
    finished_ = true;
}

void CopyProgress::Draw() {
    const double now = clock_();
    drawn_ = now;
    // Capping done at total keeps the figure at or below 100; an empty total shows 100.
    const unsigned percent =
        total_ == 0 ? 100 : static_cast<unsigned>(std::min<uint64_t>(done_, total_) * 100 / total_);
    const double seconds = now - start_;
    char text[512];
    // The rate is left out when no time has passed, which avoids dividing by zero.
    if (seconds > 0) {
        // The carriage return and the erase-to-end-of-line code overwrite the previous line, even
        // if it was longer.
        std::snprintf(text, sizeof text, "\rStaging %s: %3u%% of %.1f MiB, %.1f MiB/s\033[K", name_.c_str(), percent,
                      static_cast<double>(total_) / kMiB, static_cast<double>(done_) / kMiB / seconds);
    } else {
        std::snprintf(text, sizeof text, "\rStaging %s: %3u%% of %.1f MiB\033[K", name_.c_str(), percent,
                      static_cast<double>(total_) / kMiB);
    }
    terminal_ << text << std::flush;
}

} // namespace host
