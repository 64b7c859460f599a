#include "cli/progressline.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdio>

namespace {

// A line drawn more often than this only flickers.
constexpr std::chrono::milliseconds kRedrawInterval(100);

// 12345678 as "12 345 678": long counts are read at a glance.
std::string Grouped(long n)
{
    std::string digits = std::to_string(n < 0 ? 0 : n);
    std::string out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out += ' ';
        out += digits[i];
    }
    return out;
}

std::string Duration(double seconds)
{
    const long s = static_cast<long>(seconds + 0.5);
    char buf[32];
    if (s >= 3600)
        std::snprintf(buf, sizeof buf, "%ld:%02ld:%02ld", s / 3600, s / 60 % 60, s % 60);
    else
        std::snprintf(buf, sizeof buf, "%ld:%02ld", s / 60, s % 60);
    return buf;
}

void WriteAll(int fd, const std::string& text)
{
    const char* p = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n <= 0)
            return;  // a terminal that went away takes no progress
        p += n;
        left -= static_cast<std::size_t>(n);
    }
}

} // namespace

std::string CProgressLine::WalkingText(long files, long folders)
{
    return "Searching: " + Grouped(files) + (files == 1 ? " file" : " files") + " found in " + Grouped(folders) +
           (folders == 1 ? " folder" : " folders");
}

std::string CProgressLine::ProcessingText(long done, long total, double rate)
{
    std::string text = "Processing: " + Grouped(done) + " of " + Grouped(total) + " files";
    if (total > 0)
        text += " (" + std::to_string(done * 100 / total) + "%)";
    if (rate > 0)
        text += ", " + Grouped(static_cast<long>(rate + 0.5)) + " files/s, " + Duration((total - done) / rate) +
                " left";
    return text;
}

void CProgressLine::Walking(long files, long folders, Clock::time_point now)
{
    Draw(EPhase::Walking, WalkingText(files, folders), now);
}

void CProgressLine::Processing(long done, long total, Clock::time_point now)
{
    if (!m_processStart) {
        m_processStart = now;
        m_nProcessStartDone = done;
    }
    // A rate needs a little time behind it to mean anything.
    const double elapsed = std::chrono::duration<double>(now - *m_processStart).count();
    const double rate = elapsed >= 0.5 && done > m_nProcessStartDone ? (done - m_nProcessStartDone) / elapsed : 0;
    Draw(EPhase::Processing, ProcessingText(done, total, rate), now);
}

void CProgressLine::Draw(EPhase phase, const std::string& text, Clock::time_point now)
{
    // A new phase shows at once; within one, the line changes at most every interval.
    if (phase == m_phase && m_lastDraw && now - *m_lastDraw < kRedrawInterval)
        return;
    if (phase != m_phase && phase == EPhase::Walking)
        m_processStart.reset();
    m_phase = phase;
    m_lastDraw = now;
    std::string shown = text;
    const int width = Width();
    // A line as wide as the terminal would wrap, and "\r" goes back to its second row only.
    if (width > 1 && shown.size() >= static_cast<std::size_t>(width))
        shown.resize(static_cast<std::size_t>(width - 1));
    WriteAll(m_fd, "\r" + shown + "\x1b[K");
    m_bShown = true;
}

void CProgressLine::Hide()
{
    if (!m_bShown)
        return;
    WriteAll(m_fd, "\r\x1b[K");
    m_bShown = false;
}

int CProgressLine::Width() const
{
    winsize size{};
    if (::ioctl(m_fd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0)
        return size.ws_col;
    return 80;
}
