#pragma once
// The About box (dialog 100): product and version, the machine's memory and the free
// space of the current drive, the big icon and two hyperlinks (the maker's web site
// and mail address).
#include <wx/dialog.h>

class CBigIcon;
class CHLinkCtrl;
class wxStaticText;

class CAboutBox : public wxDialog {
public:
    // Controls of dialog 100.
    static constexpr int IDC_BIGICON = 1008;
    static constexpr int IDC_LINK_WEB = 1003;
    static constexpr int IDC_LINK_MAIL = 1002;
    static constexpr int IDC_MEMORY = 901;
    static constexpr int IDC_DISK_SPACE = 906;

    // The maker's addresses behind the two links.
    static const wchar_t* const kWebUrl;
    static const wchar_t* const kMailUrl;

    explicit CAboutBox(wxWindow* parent);

    CHLinkCtrl* GetWebLink() const { return m_linkWeb; }
    CHLinkCtrl* GetMailLink() const { return m_linkMail; }
    CBigIcon* GetBigIcon() const { return m_bigIcon; }
    wxStaticText* GetProductText() const { return m_stcProduct; }

private:
    void CreateControls();
    // Not wxWindow::InitDialog, which GTK's dialogs call again each time they show.
    void InitAbout();

    CHLinkCtrl* m_linkWeb = nullptr;
    CHLinkCtrl* m_linkMail = nullptr;
    CBigIcon* m_bigIcon = nullptr;
    wxStaticText* m_stcProduct = nullptr;
};
