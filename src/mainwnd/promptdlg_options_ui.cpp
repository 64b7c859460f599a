// The main window's "&Options..." command: the sheet filled from the window's values,
// and after OK the values taking effect at once.
#include <wx/translation.h>

#include "mainwnd/promptdlg_ui.h"
#include "mainwnd/qvlistbox_ui.h"
#include "options/drivetable_ui.h"
#include "options/optsheet_ui.h"
#include "platform/profile.h"
#include "platform/winpath.h"

void CPromptDlg::OnOptions()
{
    if (!m_run.IsIdle())
        return;
    CPathNamespace& names = CPathNamespace::Get();
    COptSheet sheet(wxGetTranslation("Options"), this, 0);
    sheet.SetValues(GatherOptions(m_settings, m_run.m_process, m_run.m_strIgnoreList));
    sheet.m_pageDrives->Load(CDriveTable::FromNamespace(names, CPathNamespace::DefaultTables()));
    if (sheet.ShowModal() != wxID_OK)
        return;

    const COptionsChanges changes =
        ApplyOptions(sheet.GetValues(), m_settings, m_run.m_process, m_run.m_strIgnoreList);
    if (changes.m_bFoundColour || changes.m_bFileColour)
        m_lstResults->SetColors(m_settings.m_crString, m_settings.m_crFile);
    if (sheet.m_pageDrives->IsChanged()) {
        sheet.m_pageDrives->GetTable().ApplyTo(names);
        names.SaveTo(Profile());
    }
    // Everything is stored now, so the settings file shows what the sheet set.
    SaveSettings();
    if (changes.m_bMaxItems) {
        LayoutChildren();
        LoadRecentPaths();
    }
}
