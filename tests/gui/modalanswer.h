#pragma once
// Answers a modal dialog from inside its own loop: once a dialog of type T is shown
// modally, `act` runs on it, then the dialog ends with `code` (unless `act` ended it).
// A test sets one up before the command that opens the dialog.
#include <wx/dialog.h>
#include <wx/timer.h>
#include <wx/toplevel.h>

#include <functional>

namespace guitest {

template <typename T>
class CModalAnswer {
public:
    explicit CModalAnswer(std::function<void(T&)> act, int code = wxID_OK) : m_act(std::move(act)), m_code(code)
    {
        m_timer.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { Poll(); });
        m_timer.Start(20);
    }
    ~CModalAnswer() { m_timer.Stop(); }
    int Seen() const { return m_nSeen; }

private:
    void Poll()
    {
        for (wxWindow* window : wxTopLevelWindows) {
            T* dialog = dynamic_cast<T*>(window);
            if (!dialog || !dialog->IsModal() || dialog == m_pBusy)
                continue;
            ++m_nSeen;
            m_pBusy = dialog;
            m_act(*dialog);
            if (dialog->IsModal())
                dialog->EndModal(m_code);
            m_pBusy = nullptr;
            return;
        }
    }

    std::function<void(T&)> m_act;
    int m_code;
    int m_nSeen = 0;
    T* m_pBusy = nullptr;
    wxTimer m_timer;
};

}  // namespace guitest
