#pragma once
// The options sheet's "Ignore" page: the drives and directories a check leaves alone,
// one on each line.
#include <string>

#include <wx/panel.h>

class wxTextCtrl;

class CIgnPage : public wxPanel {
public:
    static constexpr int IDC_IGNORE_LIST = 1085;

    explicit CIgnPage(wxWindow* parent);

    // The list's lines are separated by carriage return + line feed.
    void Load(const std::wstring& ignoreList);
    std::wstring Save() const;

    wxTextCtrl* m_edtIgnoreList = nullptr;
};
