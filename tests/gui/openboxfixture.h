#pragma once
// The main window under openbox, for the tests where placement or focus matters: a
// display without a window manager gives neither as a desktop does.  A test class
// that sets up more calls this SetUp first and returns when it skipped.
#include <gtest/gtest.h>

#include <string>

#include "openbox.h"
#include "promptfixture.h"

namespace guitest {

class OpenboxPromptFixture : public PromptFixture {
protected:
    void SetUp() override
    {
        PromptFixture::SetUp();
        if (const std::string why = m_wm.Start(); !why.empty())
            GTEST_SKIP() << why;
    }
    void TearDown() override
    {
        PromptFixture::TearDown();
        m_wm.Stop();
    }

    COpenbox m_wm;
};

}  // namespace guitest
