#pragma once
// Answers modal dialogs a test cannot wait for: whenever a dialog of type T runs
// modally, `answer` is called with it (from the event loop, once per showing unless
// the answer leaves it open; then it is called again with the next count).
#include <functional>

#include <wx/timer.h>
#include <wx/toplevel.h>

namespace guitest {

template <typename T>
class CModalAnswerer {
public:
    using Answer = std::function<void(T& dlg, int count)>;

    explicit CModalAnswerer(Answer answer) : m_answer(std::move(answer))
    {
        m_timer.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { Poll(); });
        m_timer.Start(10);
    }
    ~CModalAnswerer() { m_timer.Stop(); }

    int m_nCount = 0;  // answers given

private:
    void Poll()
    {
        if (m_bPending)
            return;
        for (wxWindow* window : wxTopLevelWindows) {
            T* dlg = dynamic_cast<T*>(window);
            if (!dlg || !dlg->IsModal())
                continue;
            m_bPending = true;
            dlg->CallAfter([this, dlg] {
                m_answer(*dlg, m_nCount++);
                m_bPending = false;
            });
            return;
        }
    }

    Answer m_answer;
    bool m_bPending = false;
    wxTimer m_timer;
};

// Clicks a dialog's button as the user does.
inline void ClickButton(wxWindow* dlg, int id)
{
    wxWindow* button = dlg->FindWindow(id);
    if (!button)
        return;
    wxCommandEvent click(wxEVT_BUTTON, id);
    click.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(click);
}

}  // namespace guitest
