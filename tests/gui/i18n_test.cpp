// Every dialog in German: opened with the German catalog loaded, each shows no English
// text the catalog translates, lays out with no label cut short, and answers a real F1
// key press with its own topic of the German help book.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <wx/bookctrl.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/display.h>
#include <wx/html/helpctrl.h>
#include <wx/html/helpwnd.h>
#include <wx/html/htmlwin.h>
#include <wx/imaglist.h>
#include <wx/listctrl.h>
#include <wx/menu.h>
#include <wx/radiobut.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/statusbr.h>
#include <wx/toolbar.h>
#include <wx/uiaction.h>

#include <chrono>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/appresources_ui.h"
#include "app/helpbook_ui.h"
#include "app/langmodule_ui.h"
#include "app/langmodule_mo.h"
#include "app/langmodule_text.h"
#include "controls/abouttext_ui.h"
#include "controls/toolbarcustomize_ui.h"
#include "controls/dialogmnemonics_ui.h"
#include "enum/incexclrules_ui.h"
#include "enum/progressdlg_ui.h"
#include "journal/runjournal.h"
#include "mainwnd/undolastrun.h"
#include "mainwnd/undolastrun_ui.h"
#include "options/colorpalette_ui.h"
#include "options/drivetable_ui.h"
#include "options/genpage_ui.h"
#include "options/optsheet_ui.h"
#include "platform/winfile.h"
#include "platform/wstrings.h"
#include "promptfixture.h"
#include "results/repldlg_ui.h"
#include "scopedenv.h"
#include "shortcut/chgdlg_ui.h"
#include "shortcut/icondlg_ui.h"
#include "shortcut/shtpropvalues_ui.h"

namespace {

using guitest::RunLoopUntil;

template <typename T>
wxWindow* Modal()
{
    for (wxWindow* w : wxTopLevelWindows)
        if (auto* dialog = dynamic_cast<T*>(w); dialog && dialog->IsModal() && dialog->IsShown())
            return dialog;
    return nullptr;
}

template <typename T>
wxWindow* Shown()
{
    for (wxWindow* w : wxTopLevelWindows)
        if (auto* window = dynamic_cast<T*>(w); window && window->IsShown())
            return window;
    return nullptr;
}

// One window of the program: how it is opened (from the main window, as the program
// does, or made as its caller makes it; the call returns when it has closed), how it
// is found once it shows, and the topic of the help book that describes it.
struct CWindowCase {
    const char* name;
    std::function<void(CPromptDlg*, const std::function<bool()>& done)> open;
    std::function<wxWindow*(CPromptDlg*)> find;
    const char* page;
    const char* anchor;
};

COptSheet* SheetOn(CPromptDlg* owner, int page)
{
    auto* sheet = new COptSheet(_("Options"), owner, 0);
    sheet->GetBookCtrl()->SetSelection(static_cast<size_t>(page));
    return sheet;
}

const std::vector<CWindowCase>& WindowCases()
{
    static const std::vector<CWindowCase> cases = {
        {"MainWindow", [](CPromptDlg*, const std::function<bool()>& done) { RunLoopUntil(done, 30000); },
         [](CPromptDlg* owner) -> wxWindow* { return owner; }, "mainwindow.html", ""},
        {"ChangePaths",
         [](CPromptDlg* owner, const std::function<bool()>&) {
             CChgDlg dialog(owner);
             dialog.DoModal();
         },
         [](CPromptDlg*) { return Modal<CChgDlg>(); }, "findreplace.html", "change"},
        {"ReplaceConfirmation",
         [](CPromptDlg* owner, const std::function<bool()>&) {
             CReplDlg dialog(L"C:\\Programme\\Alt\\app.exe", owner);
             dialog.DoModal();
         },
         [](CPromptDlg*) { return Modal<CReplDlg>(); }, "findreplace.html", "confirm"},
        {"ShortcutProperties",
         [](CPromptDlg* owner, const std::function<bool()>&) {
             CShtProp dialog(L"", owner);
             dialog.ShowModal();
         },
         [](CPromptDlg*) { return Modal<CShtProp>(); }, "properties.html", ""},
        {"ChooseIcon",
         [](CPromptDlg* owner, const std::function<bool()>&) {
             CIconDialog dialog(owner);
             dialog.ShowModal();
         },
         [](CPromptDlg*) { return Modal<CIconDialog>(); }, "properties.html", "icon"},
        {"IncludeExclude",
         [](CPromptDlg* owner, const std::function<bool()>&) {
             CIncExclDlg dialog(L"*.lnk;*.url", owner);
             dialog.ShowModal();
         },
         [](CPromptDlg*) { return Modal<CIncExclDlg>(); }, "options.html", "incexcl"},
        {"OptionsGeneral",
         [](CPromptDlg* owner, const std::function<bool()>&) {
             COptSheet* sheet = SheetOn(owner, 0);
             sheet->ShowModal();
             delete sheet;
         },
         [](CPromptDlg*) { return Modal<COptSheet>(); }, "options.html", "general"},
        {"OptionsIgnore",
         [](CPromptDlg* owner, const std::function<bool()>&) {
             COptSheet* sheet = SheetOn(owner, 1);
             sheet->ShowModal();
             delete sheet;
         },
         [](CPromptDlg*) { return Modal<COptSheet>(); }, "options.html", "ignore"},
        {"OptionsDrives",
         [](CPromptDlg* owner, const std::function<bool()>&) {
             COptSheet* sheet = SheetOn(owner, 2);
             sheet->ShowModal();
             delete sheet;
         },
         [](CPromptDlg*) { return Modal<COptSheet>(); }, "options.html", "drives"},
        {"DriveEntry",
         [](CPromptDlg* owner, const std::function<bool()>&) {
             COptSheet* sheet = SheetOn(owner, 2);
             {
                 CDriveEntryDlg dialog(sheet->m_pageDrives, true, -1, CDriveEntry{});
                 dialog.ShowModal();
             }
             delete sheet;
         },
         [](CPromptDlg*) { return Modal<CDriveEntryDlg>(); }, "options.html", "driveentry"},
        {"ColourPopup",
         [](CPromptDlg* owner, const std::function<bool()>&) {
             COptSheet* sheet = SheetOn(owner, 0);
             sheet->Show();
             sheet->m_pageGeneral->m_btnFileColor->Choose();
             delete sheet;
         },
         [](CPromptDlg*) -> wxWindow* { return CColorBtnDlg::Current(); }, "options.html", "general"},
        {"About",
         [](CPromptDlg* owner, const std::function<bool()>&) {
             CAboutBox dialog(owner);
             dialog.ShowModal();
         },
         [](CPromptDlg*) { return Modal<CAboutBox>(); }, "mainwindow.html", "about"},
        {"CustomizeToolbar",
         [](CPromptDlg* owner, const std::function<bool()>&) { guitest::SendCommand(owner, cmd::kCustomizeToolbar); },
         [](CPromptDlg*) { return Modal<CCustomizeToolbarDlg>(); }, "mainwindow.html", "toolbar"},
        {"UndoLastRun",
         [](CPromptDlg* owner, const std::function<bool()>&) {
             // A run of two files, one changed since: each row says in German what
             // would happen to it.
             CTempDir data;
             CScopedEnv env("XDG_DATA_HOME", data.Host());
             data.MakeDir("links");
             std::vector<std::wstring> files;
             for (const char* name : {"links/first.lnk", "links/second.lnk"}) {
                 data.WriteFile(name, std::string("one"));
                 files.push_back(CPathNamespace::Get().FromHost(data.HostPath(name)));
             }
             {
                 CJournalledRun run(TrText("Replace: ") + WideToUtf8(files.front()));
                 for (const std::wstring& file : files)
                     ASSERT_EQ(WriteFileAtomic(file, std::vector<std::uint8_t>{'t', 'w', 'o'}), S_OK);
             }
             data.WriteFile("links/second.lnk", std::string("three"));
             guitest::SendCommand(owner, cmd::kUndoLastRun);
         },
         [](CPromptDlg*) { return Modal<CUndoLastRunDlg>(); }, "mainwindow.html", "undo"},
        {"Progress",
         [](CPromptDlg* owner, const std::function<bool()>& done) {
             IProgressWindow* self = nullptr;
             int cancel = 0;
             auto* progress = new CProgressDlg(&self, 200, &cancel, 2305, owner);
             self = progress;
             progress->Show();
             RunLoopUntil(done, 30000);
             if (self)
                 progress->DestroyWindow();
         },
         [](CPromptDlg*) { return Shown<CProgressDlg>(); }, "findreplace.html", "progress"},
    };
    return cases;
}

// The texts a window shows: labels, titles, choices, column headings, page names.
void CollectTexts(wxWindow* window, std::vector<wxString>& texts)
{
    if (auto* tlw = dynamic_cast<wxTopLevelWindow*>(window))
        texts.push_back(tlw->GetTitle());
    else if (dynamic_cast<wxControl*>(window) && !dynamic_cast<wxTextCtrl*>(window))
        texts.push_back(window->GetLabel());
    if (auto* choice = dynamic_cast<wxChoice*>(window))
        for (unsigned i = 0; i < choice->GetCount(); ++i)
            texts.push_back(choice->GetString(i));
    if (auto* list = dynamic_cast<wxListCtrl*>(window); list && list->InReportView()) {
        for (int i = 0; i < list->GetColumnCount(); ++i) {
            wxListItem column;
            column.SetMask(wxLIST_MASK_TEXT);
            list->GetColumn(i, column);
            texts.push_back(column.GetText());
        }
    }
    if (auto* book = dynamic_cast<wxBookCtrlBase*>(window))
        for (size_t i = 0; i < book->GetPageCount(); ++i)
            texts.push_back(book->GetPageText(i));
    if (window->GetToolTipText().size())
        texts.push_back(window->GetToolTipText());
    for (wxWindow* child : window->GetChildren())
        if (!child->IsTopLevel())
            CollectTexts(child, texts);
}

// Labels whose control is narrower than the label needs, or much lower (a few pixels
// less than GTK asks for leave a one-line label readable; a wrapped text has as many
// lines as its width needs): cut short on the screen.
void CollectClipped(wxWindow* window, std::vector<wxString>& clipped)
{
    const bool labelled = dynamic_cast<wxButton*>(window) || dynamic_cast<wxCheckBox*>(window) ||
                          dynamic_cast<wxRadioButton*>(window) || dynamic_cast<wxStaticText*>(window);
    const bool wrapped = dynamic_cast<wxStaticText*>(window) && window->GetSize().y >= 2 * window->GetCharHeight();
    if (labelled && !wrapped && window->IsShown() && !window->GetLabel().empty()) {
        const wxSize best = window->GetBestSize();
        const wxSize size = window->GetSize();
        if (size.x < best.x || 4 * size.y < 3 * best.y)
            clipped.push_back(wxString::Format("\"%s\" %dx%d, needs %dx%d", window->GetLabel(), size.x, size.y,
                                               best.x, best.y));
    }
    // A list of one column whose rows are narrower than their text and picture: GTK
    // ends the text with an ellipsis.
    if (auto* list = dynamic_cast<wxListCtrl*>(window); list && list->InReportView() && list->GetColumnCount() == 1) {
        int picture = 0, height = 0;
        if (wxImageList* images = list->GetImageList(wxIMAGE_LIST_SMALL))
            images->GetSize(0, picture, height);
        for (long i = 0; i < list->GetItemCount(); ++i) {
            const int needs = list->GetTextExtent(list->GetItemText(i)).x + picture;
            if (needs > list->GetColumnWidth(0))
                clipped.push_back(wxString::Format("list row \"%s\" %d wide, needs %d", list->GetItemText(i),
                                                   list->GetColumnWidth(0), needs));
        }
    }
    // Any control, labelled or not (a link, a list), that reaches past its window's edge
    // (a frame's bars and a book's pages lie outside their parent's client area by design).
    const wxWindow* parent = window->GetParent();
    const bool placed = dynamic_cast<wxControl*>(window) && !dynamic_cast<wxStatusBar*>(window) &&
                        !dynamic_cast<wxToolBar*>(window) && !dynamic_cast<const wxBookCtrlBase*>(parent);
    if (placed && parent && window->IsShown() && !wxRect(parent->GetClientSize()).Contains(window->GetRect()))
        clipped.push_back(wxString::Format("\"%s\" (%s) reaches past the edge of its window", window->GetLabel(),
                                           window->GetClassInfo()->GetClassName()));
    for (wxWindow* child : window->GetChildren())
        if (!child->IsTopLevel())
            CollectClipped(child, clipped);
}

// Labelled controls that overlap a sibling: a longer label grown over its neighbour.
void CollectOverlaps(wxWindow* window, std::vector<wxString>& overlaps)
{
    std::vector<wxWindow*> children;
    for (wxWindow* child : window->GetChildren())
        if (!child->IsTopLevel() && child->IsShown() && !dynamic_cast<wxStaticBox*>(child))
            children.push_back(child);
    for (size_t i = 0; i < children.size(); ++i) {
        wxWindow* a = children[i];
        const bool labelled = dynamic_cast<wxButton*>(a) || dynamic_cast<wxCheckBox*>(a) ||
                              dynamic_cast<wxRadioButton*>(a) || dynamic_cast<wxStaticText*>(a);
        for (size_t j = 0; labelled && j < children.size(); ++j) {
            wxWindow* b = children[j];
            if (i != j && a->GetRect().Intersects(b->GetRect()))
                overlaps.push_back(wxString::Format("\"%s\" over \"%s\" (%s)", a->GetLabel(), b->GetLabel(),
                                                    b->GetClassInfo()->GetClassName()));
        }
    }
    for (wxWindow* child : children)
        CollectOverlaps(child, overlaps);
}

// Buttons whose label GTK draws itself from its stock items, in GTK's language
// rather than the program's ("OK" reads the same in both).
void CollectStockLabels(wxWindow* window, std::vector<wxString>& stock)
{
    using GetUseStock = int (*)(void*);
    static const auto getUseStock = reinterpret_cast<GetUseStock>(dlsym(RTLD_DEFAULT, "gtk_button_get_use_stock"));
    if (getUseStock && dynamic_cast<wxButton*>(window) && window->GetId() != wxID_OK && window->GetHandle() &&
        getUseStock(window->GetHandle()))
        stock.push_back(window->GetLabel());
    for (wxWindow* child : window->GetChildren())
        if (!child->IsTopLevel())
            CollectStockLabels(child, stock);
}

// The mnemonic letter of a label ("&Suchen": s), or 0.
int Mnemonic(const wxString& label)
{
    for (size_t i = 0; i + 1 < label.size(); ++i) {
        if (label[i] != '&')
            continue;
        if (label[i + 1] == '&') {
            ++i;
            continue;
        }
        return static_cast<int>(wxString(label[i + 1]).Lower()[0].GetValue());
    }
    return 0;
}

// Mnemonics used twice among the controls of a window (each page of a book on its
// own, with the window's other controls); for the main window, with the menu titles.
void CollectMnemonicClashes(wxWindow* window, std::map<int, wxString>& used, std::vector<wxString>& clashes)
{
    const bool labelled = dynamic_cast<wxButton*>(window) || dynamic_cast<wxCheckBox*>(window) ||
                          dynamic_cast<wxRadioButton*>(window) || dynamic_cast<wxStaticText*>(window) ||
                          dynamic_cast<wxStaticBox*>(window);
    if (labelled && window->IsShown()) {
        if (const int letter = Mnemonic(window->GetLabel())) {
            if (used.count(letter))
                clashes.push_back(wxString::Format("'%s': \"%s\" and \"%s\"", wxString(wxUniChar(letter)), used[letter], window->GetLabel()));
            else
                used[letter] = window->GetLabel();
        }
    }
    for (wxWindow* child : window->GetChildren())
        if (!child->IsTopLevel() && child->IsShown())
            CollectMnemonicClashes(child, used, clashes);
}

void CollectMenuClashes(wxMenu* menu, std::vector<wxString>& clashes)
{
    std::map<int, wxString> used;
    for (wxMenuItem* item : menu->GetMenuItems()) {
        if (item->IsSeparator())
            continue;
        if (item->GetSubMenu())
            CollectMenuClashes(item->GetSubMenu(), clashes);
        if (const int letter = Mnemonic(item->GetItemLabel())) {
            if (used.count(letter))
                clashes.push_back(wxString::Format("menu '%s': \"%s\" and \"%s\"", wxString(wxUniChar(letter)), used[letter],
                                                   item->GetItemLabel()));
            else
                used[letter] = item->GetItemLabel();
        }
    }
}

class GermanWindowTest : public guitest::PromptFixture, public ::testing::WithParamInterface<CWindowCase> {
protected:
    void SetUp() override
    {
        PromptFixture::SetUp();
        SetAppDataDir(QV_PROGRAM_DIR);
        ASSERT_EQ(m_language.Load(QV_PROGRAM_DIR, ProgramFileVersion(), "de", {}), CLanguageModule::EResult::Loaded);
        ASSERT_TRUE(m_catalog.Load(std::string(m_language.CatalogPath().utf8_str())));
        // Every English text the catalog gives another German one.
        for (const auto& [key, german] : m_catalog.Texts()) {
            const std::string english = key.substr(key.find('\x04') == std::string::npos ? 0 : key.find('\x04') + 1);
            if (!english.empty() && english != german)
                m_english.insert(wxString::FromUTF8(english));
        }
        Open();
        Dlg()->Move(20, 20);
    }
    void TearDown() override
    {
        HelpBook().Close();
        CloseNow();
        m_language.Unload();
        SetAppDataDir(wxString());
        PromptFixture::TearDown();
    }

    // Opens the window of the case, runs `act` on it from the event loop once it shows
    // (act may open windows of its own), then closes it.
    void WithWindow(const CWindowCase& c, const std::function<void(wxWindow*)>& act)
    {
        bool acted = false;
        bool queued = false;
        wxWindow* found = nullptr;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(40);
        wxTimer timer;
        timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
            if (std::chrono::steady_clock::now() > deadline) {
                acted = true;
                for (wxWindow* w : wxTopLevelWindows)
                    if (auto* dialog = dynamic_cast<wxDialog*>(w); dialog && dialog->IsModal())
                        dialog->EndModal(wxID_CANCEL);
                return;
            }
            if (acted || queued || !(found = c.find(Dlg())))
                return;
            // From the pending-event queue: a window act opens runs its own loop, in
            // which this timer must go on.
            queued = true;
            wxTheApp->CallAfter([&] {
                act(found);
                acted = true;
                if (auto* dialog = dynamic_cast<wxDialog*>(found); dialog && dialog->IsModal())
                    dialog->EndModal(wxID_CANCEL);
            });
        });
        timer.Start(20);
        c.open(Dlg(), [&] { return acted; });
        timer.Stop();
        EXPECT_TRUE(acted) << c.name << " never showed";
    }

    CLanguageModule m_language;
    CMoCatalog m_catalog;
    std::set<wxString> m_english;
};

// Runs the loop for a while from inside a step (a window's first paint, a key's way
// through the X server); the step itself is not left.
void Wait(int ms)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < until) {
        wxTheApp->Yield(true);
        wxMilliSleep(5);
    }
}

TEST_P(GermanWindowTest, ShowsNoEnglishTextAndNoLabelCutShort)
{
    const CWindowCase& c = GetParam();
    WithWindow(c, [&](wxWindow* window) {
        Wait(300);
        std::vector<wxString> texts;
        CollectTexts(window, texts);
        for (const wxString& text : texts) {
            EXPECT_EQ(m_english.count(text), 0u) << c.name << " shows English: \"" << text << "\"";
        }
        std::vector<wxString> stock;
        CollectStockLabels(window, stock);
        for (const wxString& label : stock)
            ADD_FAILURE() << c.name << " leaves a button's label to GTK: " << label;
        std::vector<wxString> clipped;
        CollectClipped(window, clipped);
        for (const wxString& label : clipped)
            ADD_FAILURE() << c.name << " cuts a label short: " << label;
        std::vector<wxString> overlaps;
        CollectOverlaps(window, overlaps);
        for (const wxString& overlap : overlaps)
            ADD_FAILURE() << c.name << " lays a label over another control: " << overlap;
        std::map<int, wxString> used;
        std::vector<wxString> clashes;
        if (auto* frame = dynamic_cast<wxFrame*>(window); frame && frame->GetMenuBar()) {
            wxMenuBar* bar = frame->GetMenuBar();
            for (size_t i = 0; i < bar->GetMenuCount(); ++i) {
                const wxString title = bar->GetMenuLabel(i);
                if (const int letter = Mnemonic(title)) {
                    if (used.count(letter))
                        clashes.push_back(wxString::Format("menu bar '%s': %s and %s", wxString(wxUniChar(letter)), used[letter], title));
                    used[letter] = title;
                }
                CollectMenuClashes(bar->GetMenu(i), clashes);
            }
        }
        CollectMnemonicClashes(window, used, clashes);
        for (const wxString& clash : clashes)
            ADD_FAILURE() << c.name << " uses a mnemonic twice: " << clash;
        // And as Alt+letter answers it: a label's letter belongs to the control after it.
        for (const std::wstring& clash : MnemonicClashes(window))
            ADD_FAILURE() << c.name << " answers Alt+letter twice: " << clash;
        guitest::ScreenShotOf(window, (std::string("de_") + c.name + ".png").c_str());
    });
}

// The help window opens beside the modal dialog F1 was pressed in (modal too, placed
// before it shows), else beside the main window.
TEST_P(GermanWindowTest, F1OpensItsOwnTopicOfTheGermanBook)
{
    const CWindowCase& c = GetParam();
    wxString page, anchor, book;
    wxRect placed, expected;
    WithWindow(c, [&](wxWindow* window) {
        window->Raise();
        window->SetFocus();
        Wait(300);
        // A real key press through the X server.  Over a modal dialog the help window
        // is modal too, so the wait for it runs from inside its loop.
        bool seen = false;
        wxTimer look;
        look.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
            wxHtmlHelpController* help = HelpBook().Controller();
            wxHtmlHelpWindow* helpWindow = help ? help->GetHelpWindow() : nullptr;
            if (seen || !helpWindow || helpWindow->GetHtmlWindow()->GetOpenedPage().empty())
                return;
            seen = true;
            // A page opened before its window had a size keeps its anchor in its name.
            page = helpWindow->GetHtmlWindow()->GetOpenedPage().BeforeFirst('#');
            anchor = helpWindow->GetHtmlWindow()->GetOpenedAnchor();
            placed = wxGetTopLevelParent(helpWindow)->GetScreenRect();
            // Beside a modal dialog; a window without a loop of its own shares the main
            // window's help.
            auto* dialog = dynamic_cast<wxDialog*>(window);
            wxWindow* owner = dialog && dialog->IsModal() ? window : static_cast<wxWindow*>(Dlg());
            expected = HelpWindowPlace(owner->GetScreenRect(), wxDisplay(owner).GetClientArea());
            book = HelpBook().GetBookFile();
            HelpBook().Close();
        });
        look.Start(20);
        wxUIActionSimulator().Char(WXK_F1);
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!seen && std::chrono::steady_clock::now() < until) {
            wxTheApp->Yield(true);
            wxMilliSleep(5);
        }
        look.Stop();
        Wait(100);
    });
    EXPECT_TRUE(page.EndsWith(c.page)) << c.name << ": " << page;
    EXPECT_EQ(anchor, c.anchor) << c.name;
    EXPECT_TRUE(book.Contains("/help/de/")) << book;
    EXPECT_EQ(placed, expected) << c.name << ": at " << placed.x << "," << placed.y << " " << placed.width << "x"
                                << placed.height << ", beside the window " << expected.x << "," << expected.y;
}

INSTANTIATE_TEST_SUITE_P(EveryWindow, GermanWindowTest, ::testing::ValuesIn(WindowCases()),
                         [](const ::testing::TestParamInfo<CWindowCase>& info) { return info.param.name; });

}  // namespace
