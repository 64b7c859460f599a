#pragma once
// A test suite that shares one private Samba server among its tests: started before
// the first, stopped by its process id after the last.  A test is skipped where the
// server cannot run or the sample corpus is absent, and fails when the server did not
// come up.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "sambaserver.h"
#include "testutil.h"

class CSambaSuite : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        if (!SkipReason().empty())
            return;
        s_server = std::make_unique<CSambaServer>();
        if (!s_server->Start(s_error))
            s_server.reset();
    }
    static void TearDownTestSuite() { s_server.reset(); }

    // Skips the test where the server cannot run, fails it when the server did not
    // come up.  A fixture's own SetUp calls it first and returns when
    // IsSkipped() || HasFatalFailure().
    void SetUp() override
    {
        if (const std::string why = SkipReason(); !why.empty())
            GTEST_SKIP() << why;
        ASSERT_TRUE(s_server) << s_error;
    }
    static CSambaServer& Server() { return *s_server; }

    static inline std::unique_ptr<CSambaServer> s_server;
    static inline std::string s_error;

private:
    static std::string SkipReason()
    {
        if (std::string why = CSambaServer::Unavailable(); !why.empty())
            return why;
        if (CorpusDir("lnk").empty())
            return "the sample corpus (" QV_CORPUS_DIR ") is absent";
        return {};
    }
};
