// Alt+letter in the main window.  GTK gives a label's mnemonic to the label itself,
// which cannot take the focus, so the window follows the dialog manager's rules
// itself over the controls of its panel.
#include <wx/panel.h>

#include "controls/dialogmnemonics_ui.h"
#include "mainwnd/promptdlg_ui.h"

bool CPromptDlg::DoMnemonic(wchar_t key) { return m_pPanel && DoDialogMnemonic(m_pPanel, key); }
