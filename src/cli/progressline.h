#pragma once
// The console runner's progress on a terminal: one line on standard error, drawn
// over itself ("\r", then the text, then erase to the end of the line): first the
// files found while walking, then the files done of the total with the rate and the
// time left.  It is taken away before anything else is written to the terminal and
// when the run ends, so it never stays among the report's lines.
#include <chrono>
#include <optional>
#include <string>

class CProgressLine {
public:
    using Clock = std::chrono::steady_clock;

    // Draws on file descriptor `fd` (a terminal).
    explicit CProgressLine(int fd) : m_fd(fd) {}
    ~CProgressLine() { Hide(); }
    CProgressLine(const CProgressLine&) = delete;
    CProgressLine& operator=(const CProgressLine&) = delete;

    void Walking(long files, long folders, Clock::time_point now = Clock::now());
    void Processing(long done, long total, Clock::time_point now = Clock::now());
    // Takes the line away (nothing when it is not shown).
    void Hide();
    bool Shown() const { return m_bShown; }

    // The texts; `rate` in files per second, 0 while it is not known yet.
    static std::string WalkingText(long files, long folders);
    static std::string ProcessingText(long done, long total, double rate);

private:
    enum class EPhase { None, Walking, Processing };
    void Draw(EPhase phase, const std::string& text, Clock::time_point now);
    int Width() const;

    int m_fd;
    EPhase m_phase = EPhase::None;
    bool m_bShown = false;
    std::optional<Clock::time_point> m_lastDraw;
    std::optional<Clock::time_point> m_processStart;
    long m_nProcessStartDone = 0;
};
