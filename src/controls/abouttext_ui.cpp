#include "controls/abouttext_ui.h"

#include <algorithm>

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/datetime.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/translation.h>

#include "app/appresources_ui.h"
#include "app/helpbook_ui.h"
#include "app/messageids.h"
#include "app/messages.h"
#include "controls/abouttext.h"
#include "controls/bigicon_ui.h"
#include "controls/dialogmnemonics_ui.h"
#include "controls/linkshortcut_ui.h"

// The targets the two hyperlinks open; InitAbout hands them to SetLink together with their shown
// texts from the message table.
const wchar_t* const CAboutBox::kWebUrl = L"https://quorvel.example.org/";
const wchar_t* const CAboutBox::kMailUrl = L"mailto:info@quorvel.example.org";

namespace {

// "1.0" from the program's "1.0.0.0".
wxString MajorMinor(const std::wstring& version)
{
    const std::size_t first = version.find(L'.');
    const std::size_t second = first == std::wstring::npos ? first : version.find(L'.', first + 1);
    return wxString(version.substr(0, second));
}

} // namespace

// CreateControls must come first, since InitAbout reads and moves the controls it creates.
CAboutBox::CAboutBox(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, wxGetTranslation("About Quorvel"), wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE)
{
    CreateControls();
    InitAbout();
    BindHelpTopic(this, help::kAbout);
}

void CAboutBox::CreateControls()
{
    // Dialog 100 in dialog units.
    auto at = [this](int x, int y) { return ConvertDialogToPixels(wxPoint(x, y)); };
    auto extent = [this](int w, int h) { return ConvertDialogToPixels(wxSize(w, h)); };

    const wxString product = wxGetTranslation("Quorvel for Windows") + "\n" +
                             wxString::Format(wxGetTranslation("Version %s"), MajorMinor(ProgramFileVersion())) +
                             "\n" + wxGetTranslation(L"Copyright © 2009 Tallowby Software Inc.");
    m_stcProduct = new wxStaticText(this, wxID_ANY, product, at(50, 7), extent(186, 34),
                                    wxALIGN_CENTRE_HORIZONTAL | wxST_NO_AUTORESIZE);
    m_bigIcon = new CBigIcon(this, IDC_BIGICON, at(6, 6), extent(38, 40));
    m_linkWeb = new CHLinkCtrl(this, IDC_LINK_WEB, at(65, 46), extent(56, 12));
    // The separator's width follows the dialog units, but its height is a fixed 2 pixels so it
    // stays a thin line at any font size.
    new wxStaticLine(this, wxID_ANY, at(6, 61), wxSize(extent(224, 1).x, 2));
    new wxStaticText(this, wxID_ANY,
                     wxGetTranslation("Quorvel keeps your shortcuts in order: it checks their targets, "
                                      "working folders and icons, and finds and replaces paths in them. "
                                      "Questions and suggestions are welcome:"),
                     at(6, 68), extent(224, 40), wxST_NO_AUTORESIZE);
    m_linkMail = new CHLinkCtrl(this, IDC_LINK_MAIL, at(50, 114), extent(58, 12));
    new wxStaticLine(this, wxID_ANY, at(6, 129), wxSize(extent(224, 1).x, 2));
    new wxStaticText(this, wxID_ANY, wxGetTranslation("Available Memory:"), at(6, 135), extent(63, 8));
    new wxStaticText(this, IDC_MEMORY, wxGetTranslation("(Avail mem)"), at(78, 135), extent(129, 8),
                     wxST_NO_AUTORESIZE);
    new wxStaticText(this, wxID_ANY, wxGetTranslation("Disk Space:"), at(6, 145), extent(66, 8));
    new wxStaticText(this, IDC_DISK_SPACE, wxGetTranslation("(Disk space)"), at(78, 145), extent(128, 8),
                     wxST_NO_AUTORESIZE);
    // The controls above keep their places; OK sits below them where the desktop puts
    // a dialog's buttons (on GTK the bottom right corner).
    auto* buttons = new wxStdDialogButtonSizer;
    auto* ok = new wxButton(this, wxID_OK, wxGetTranslation("OK"));
    ok->SetDefault();
    buttons->AddButton(ok);
    buttons->Realize();
    EnableDialogMnemonics(this);
    auto* layout = new wxBoxSizer(wxVERTICAL);
    // The spacer reserves the area the absolutely placed controls cover, so the sizer puts the
    // button row below them rather than over them.
    layout->Add(extent(236, 157).x, extent(236, 157).y);
    // Side and bottom margins of 6 dialog units, taken from the x of a converted point.
    layout->Add(buttons, wxSizerFlags().Expand().Border(wxLEFT | wxRIGHT | wxBOTTOM, at(6, 6).x));
    SetSizerAndFit(layout);
    // The links come after the text they belong to when tabbing.
    m_linkWeb->MoveAfterInTabOrder(m_stcProduct);
    ok->SetFocus();
}

void CAboutBox::InitAbout()
{
    // Replaces the extent given in CreateControls by the frame size from the system icon metric;
    // with 32-pixel icons that is 72 x 72.
    m_bigIcon->SetSize(CBigIcon::FramedSize());

    m_linkWeb->SetLink(kWebUrl, LoadMessage(msg::kVisitSite), true);
    m_linkWeb->SetHoverShadow(false);
    m_linkMail->SetLink(kMailUrl, LoadMessage(msg::kMailAddress), true);
    m_linkMail->SetHoverShadow(false);
    // A link as wide as its text: a longer translation moves it left rather than past
    // the dialog's edge.
    const int right = ConvertDialogToPixels(wxPoint(230, 0)).x;
    const int left = ConvertDialogToPixels(wxPoint(6, 0)).x;
    for (CHLinkCtrl* link : {m_linkWeb, m_linkMail}) {
        const wxRect place = link->GetRect();
        // Only a link whose right edge passes 230 dialog units moves, and std::max stops it at the
        // 6-unit margin. In pixels: right 460, link at x 400 and 100 wide, so GetRight is 499 and
        // the link moves to max(12, 360) = 360.
        if (place.GetRight() > right)
            link->Move(std::max(left, right - place.width), place.y);
    }

    // The machine: its memory (the row says "available", it shows the total) and the
    // free space of the current drive; a row the host cannot fill stays empty.
    FindWindow(IDC_MEMORY)->SetLabel(wxString(MachineMemoryText()));
    FindWindow(IDC_DISK_SPACE)->SetLabel(wxString(CurrentDriveSpaceText()));

    // Centred once the labels are filled; wxST_NO_AUTORESIZE keeps their new texts from changing
    // the size fixed by SetSizerAndFit.
    Centre();

    std::wstring text = m_stcProduct->GetLabel().ToStdWstring();
    // The label is set again only when one of the known years was found and replaced.
    if (ReplaceCopyrightYear(text, wxDateTime::Now().GetYear()))
        m_stcProduct->SetLabel(wxString(text));

    // The suffix is added only in a 64-bit build, and the EndsWith test keeps a second call from
    // adding it twice.
    const wxString bits = _(" (64-bit)");
    if (sizeof(void*) == 8 && !GetTitle().EndsWith(bits))
        SetTitle(GetTitle() + bits);
}
