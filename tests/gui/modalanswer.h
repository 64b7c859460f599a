#pragma once
// Answers modal dialogs a test cannot wait for.
//
// CModalAnswerer: whenever a dialog of type T runs modally, `answer` is called with it
// (from the event loop, once per showing unless the answer leaves it open; then it is
// called again with the next count).
//
// CModalAnswer: once a dialog of type T is shown modally, `act` runs on it from inside
// its own loop, then the dialog ends with `code` (unless `act` ended it).
#include <functional>

#include <gtest/gtest.h>

#include <wx/dialog.h>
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

// Clicks a dialog's button as the user does: its command goes to the button, then up.
inline void ClickButton(wxWindow* parent, int id)
{
    wxWindow* button = parent->FindWindow(id);
    ASSERT_NE(button, nullptr) << id;
    wxCommandEvent event(wxEVT_BUTTON, id);
    event.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(event);
}

}  // namespace guitest
