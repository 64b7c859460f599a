/*
 * Builds and runs the replace confirmation from one table of answer buttons. The constructor
 * registers each button to move on resize, CreateControls creates the buttons at their dialog-unit
 * positions, and AnswerOf maps a clicked id back to its answer. OnInitDialog fills the list from
 * fields the caller sets before DoModal. Every answer ends the dialog through OnAnswer.
 */
#include "results/repldlg_ui.h"

#include <wx/button.h>
#include <wx/translation.h>

#include "app/helpbook_ui.h"
#include "app/messageids.h"
#include "app/messages.h"
#include "controls/dialogmnemonics_ui.h"
#include "results/markup.h"
#include "results/resultslist_ui.h"

namespace {

// One answer button: its control id, its untranslated label, its position and the answer it gives.
struct CAnswerButton {
    int id;
    const char* label;
    int x, y;  // dialog units; every button is 95 x 14
    EReplAnswer answer;
};

// The buttons of dialog 105 in tab order.
const CAnswerButton kButtons[] = {
    {CReplDlg::IDC_REPLACE, wxTRANSLATE("&Replace This"), 4, 84, EReplAnswer::ReplaceThis},
    {CReplDlg::IDC_REPL_REST_OF_FILE, wxTRANSLATE("Repl. Re&st In File"), 110, 84, EReplAnswer::ReplRestOfFile},
    {CReplDlg::IDC_REPL_REST_IN_DIR, wxTRANSLATE("Repl. Rest In &Dir"), 215, 84, EReplAnswer::ReplRestInDir},
    {CReplDlg::IDC_REPL_ALL, wxTRANSLATE("Repl. &All Remaining"), 110, 103, EReplAnswer::ReplAll},
    {CReplDlg::IDC_SKIP, wxTRANSLATE("S&kip This"), 4, 122, EReplAnswer::SkipThis},
    {CReplDlg::IDC_SKIP_REST_OF_FILE, wxTRANSLATE("Skip Rest of &File"), 110, 122, EReplAnswer::SkipRestOfFile},
    {CReplDlg::IDC_SKIP_REST_IN_DIR, wxTRANSLATE("Skip Res&t in Dir."), 215, 122, EReplAnswer::SkipRestInDir},
    {CReplDlg::IDC_CANCEL_REMAINING, wxTRANSLATE("&Cancel Remaining"), 110, 141, EReplAnswer::CancelRemaining},
};

// The list's own colours, whatever the user chose for the main window's list.
constexpr std::uint32_t kFoundColor = 255;       // red
constexpr std::uint32_t kFileColor = 16711680;  // blue

// The four replace answers make the current change; every other answer skips it.
bool MakesTheChange(EReplAnswer answer)
{
    return answer == EReplAnswer::ReplaceThis || answer == EReplAnswer::ReplRestOfFile ||
           answer == EReplAnswer::ReplRestInDir || answer == EReplAnswer::ReplAll;
}

} // namespace

CReplDlg::CReplDlg(const std::wstring& prompt, wxWindow* pParent) : CResizingDialog(IDD, pParent), m_strPrompt(prompt)
{
    m_bSizeGrip = 1;
    // The list grows in both directions with the dialog, while the buttons only move down, so they
    // stay below it.
    AddControl(IDC_LIST, SizeX | SizeY);
    for (const CAnswerButton& button : kButtons)
        AddControl(static_cast<unsigned>(button.id), MoveY);
}

bool CReplDlg::AnswerOf(int id, EReplAnswer& answer)
{
    for (const CAnswerButton& button : kButtons)
        if (button.id == id) {
            answer = button.answer;
            return true;
        }
    return false;
}

int CReplDlg::DoModal() { return CResizingDialog::DoModal(wxGetTranslation("Replace Confirmation")); }

void CReplDlg::CreateControls()
{
    const wxRect list = DluRect(4, 4, 306, 77);
    m_list = new CSearchListBox(this, IDC_LIST, list.GetPosition(), list.GetSize(), wxBORDER_SUNKEN);
    m_list->SetTree(false, false);
    m_list->SetColors(kFoundColor, kFileColor);
    for (const CAnswerButton& button : kButtons) {
        const wxRect rect = DluRect(button.x, button.y, 95, 14);
        auto* btn = new wxButton(this, button.id, wxGetTranslation(button.label), rect.GetPosition(), rect.GetSize());
        // m_btnReplace is found through the table; SetDefault and OnInitDialog need the table to
        // hold IDC_REPLACE.
        if (button.id == IDC_REPLACE)
            m_btnReplace = btn;
    }
    m_btnReplace->SetDefault();
    // Escape and the close box answer as "&Cancel Remaining" does.
    SetEscapeId(IDC_CANCEL_REMAINING);
    Bind(wxEVT_BUTTON, &CReplDlg::OnAnswer, this);
    Bind(wxEVT_CHAR_HOOK, &CReplDlg::OnCharHook, this);
    BindHelpTopic(this, help::kReplaceConfirm);
    EnableDialogMnemonics(this);
    SetClientSize(ConvertDialogToPixels(wxSize(314, 158)));
}

void CReplDlg::OnInitDialog()
{
    m_list->SetupItemMetrics();
    if (!m_strFile.empty()) {
        // The message text plus MARK_FILE makes a file line, drawn in kFileColor; m_strFile is
        // cleared once shown.
        std::wstring fileLine = LoadMessage(msg::kProcessingFile) + MARK_FILE + m_strFile;
        m_list->GetModel().ReportLine(nullptr, fileLine);
        m_strFile.clear();
    }
    if (!m_strCurrent.empty())
        m_list->GetModel().ReportLine(nullptr, m_strCurrent);
    m_list->GetModel().ReportLine(nullptr, m_strPrompt);
    m_list->SyncRows();
    // The last row, the prompt, is scrolled to the top, selected and given the caret, so the
    // question is what the user sees first.
    const int last = m_list->GetCount() - 1;
    if (last >= 0) {
        m_list->SetTopIndex(last);
        m_list->SetSel(last, true);
        m_list->SetCaretIndex(last, false);
    }
    m_btnReplace->SetFocus();
}

void CReplDlg::OnAnswer(wxCommandEvent& event)
{
    EReplAnswer answer;
    // Ids outside the table are passed on, so the framework's own handling of other buttons still
    // runs.
    if (!AnswerOf(event.GetId(), answer)) {
        event.Skip();
        return;
    }
    m_answer = answer;
    // m_answer keeps the full answer for the caller; the return code only says replace or skip.
    EndModal(MakesTheChange(answer) ? wxID_OK : wxID_CANCEL);
}

// Enter is "&Replace This" wherever the focus is, unless a button has it (a button
// takes Enter as its own click).
void CReplDlg::OnCharHook(wxKeyEvent& event)
{
    const int key = event.GetKeyCode();
    if ((key == WXK_RETURN || key == WXK_NUMPAD_ENTER) && !event.HasAnyModifiers() &&
        !dynamic_cast<wxButton*>(FindFocus())) {
        // A button click event is sent through the Replace button's handler; as a command event it
        // reaches OnAnswer just as a real click would.
        wxCommandEvent click(wxEVT_BUTTON, IDC_REPLACE);
        click.SetEventObject(m_btnReplace);
        m_btnReplace->GetEventHandler()->ProcessEvent(click);
        return;
    }
    event.Skip();
}
