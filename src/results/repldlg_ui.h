#pragma once
// "Replace Confirmation" (dialog 105): asked before one field of one shortcut is
// changed while prompting is on.  It shows the shortcut's file line, the field's value
// now and the proposed new value in a results list and offers eight answers; the answer about the current
// change ends the dialog with wxID_OK (replace) or wxID_CANCEL (skip), the answers
// about later changes are written into the run's confirmation state by whoever asked
// (ApplyReplAnswer, with the shortcut's folder for the rest-in-folder answers).
#include <string>

#include "controls/resizingdlg_ui.h"
#include "shortcut/confirmstate.h"

class CSearchListBox;
class wxButton;

class CReplDlg : public CResizingDialog {
public:
    static constexpr unsigned IDD = 105;
    static constexpr int IDC_LIST = 1002;
    static constexpr int IDC_REPLACE = 1025;
    static constexpr int IDC_REPL_REST_OF_FILE = 1026;
    static constexpr int IDC_SKIP = 1027;
    static constexpr int IDC_SKIP_REST_OF_FILE = 1028;
    static constexpr int IDC_SKIP_REST_IN_DIR = 1029;
    static constexpr int IDC_REPL_ALL = 1030;
    static constexpr int IDC_REPL_REST_IN_DIR = 1031;
    // Button 2 of the template, "&Cancel Remaining".
    static constexpr int IDC_CANCEL_REMAINING = wxID_CANCEL;

    CReplDlg(const std::wstring& prompt, wxWindow* pParent);

    // Shows the dialog; wxID_OK when the current change is to be made.
    int DoModal();

    // The answer a button gives, or false for an id that is no answer.
    static bool AnswerOf(int id, EReplAnswer& answer);

    std::wstring m_strPrompt;
    std::wstring m_strFile;     // set by the caller before the dialog is shown
    std::wstring m_strCurrent;  // the field's value now, a result line like the prompt; may be empty
    EReplAnswer m_answer = EReplAnswer::CancelRemaining;
    CSearchListBox* m_list = nullptr;
    wxButton* m_btnReplace = nullptr;

protected:
    void CreateControls() override;
    void OnInitDialog() override;

private:
    void OnAnswer(wxCommandEvent& event);
    void OnCharHook(wxKeyEvent& event);
};
