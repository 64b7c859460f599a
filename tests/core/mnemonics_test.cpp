// Alt+letter by the dialog manager's rules, over a made-up tab order.
#include <gtest/gtest.h>

#include "mainwnd/mnemonics.h"

namespace {

TEST(Mnemonics, LetterOfALabel)
{
    EXPECT_EQ(MnemonicOf(L"&Path:"), L'P');
    EXPECT_EQ(MnemonicOf(L"Search S&ubdirectories"), L'U');
    EXPECT_EQ(MnemonicOf(L"Fish && &Chips"), L'C');
    EXPECT_EQ(MnemonicOf(L"Fish && Chips"), 0);
    EXPECT_EQ(MnemonicOf(L"Show All"), 0);
    EXPECT_EQ(MnemonicOf(L"trailing &"), 0);
}

TEST(Mnemonics, TargetsInTabOrder)
{
    // 0 "&Path:" label, 1 path box, 2 "..." button, 3 "Search S&ubdirectories",
    // 4 "Show &All" (unique, clickable), 5 "Search Res&ults:" label, 6 the list,
    // 7 "&Off" label before a disabled control, 8 that control.
    const std::vector<CMnemonicControl> controls = {
        {L'P', true, false, false}, {0, false, true, false},     {0, false, true, true},
        {L'U', false, true, true},  {L'A', false, true, true},   {L'U', true, false, false},
        {0, false, true, false},    {L'O', true, false, false},  {0, false, false, false},
    };
    struct {
        int focus;
        wchar_t key;
        int index;
        bool click;
    } cases[] = {
        {-1, L'p', 1, false},  // a label's letter goes to the control after it
        {6, L'P', 1, false},
        {1, L'A', 4, true},    // the only control with the letter is clicked
        {1, L'U', 3, false},   // two share U: focus only, on to the next one ...
        {3, L'U', 6, false},
        {6, L'U', 3, false},   // ... wrapping round at the end
        {-1, L'U', 3, false},
        {1, L'O', -1, false},  // its control cannot take the focus
        {1, L'Z', -1, false},
        {1, 0, -1, false},
    };
    for (const auto& c : cases) {
        const CMnemonicTarget t = FindMnemonicTarget(controls, c.focus, c.key);
        EXPECT_EQ(t.index, c.index) << "focus " << c.focus << " key " << static_cast<char>(c.key);
        EXPECT_EQ(t.click, c.click) << "focus " << c.focus << " key " << static_cast<char>(c.key);
    }
}

TEST(Mnemonics, ClashesAreLettersThatNameTwoControls)
{
    // 0 "&Output:" label, 1 its box, 2 "&OK" button, 3 "Fo&und" label, 4 the colour
    // button named "Fo&und" as well, 5 "&Off" on a disabled box, 6 "&Last" label at
    // the end with nothing after it.
    const std::vector<CMnemonicControl> controls = {
        {L'O', true, false, false}, {0, false, true, false},    {L'O', false, true, true},
        {L'U', true, false, false}, {L'U', false, true, true},  {L'F', false, false, true},
        {L'L', true, false, false},
    };
    // O names the box and the button; the label and the button it names share U.
    EXPECT_EQ(FindMnemonicClashes(controls), (std::vector<std::vector<int>>{{0, 2}}));
    std::vector<CMnemonicControl> disabled = controls;
    disabled[2].mnemonic = L'F';  // a disabled control's letter is taken all the same
    EXPECT_EQ(FindMnemonicClashes(disabled), (std::vector<std::vector<int>>{{2, 5}}));
    disabled[5].mnemonic = 0;
    EXPECT_TRUE(FindMnemonicClashes(disabled).empty());
}

}  // namespace
