#pragma once
// A headless host installed around each host test, with the host's shared
// state put back to its start.
#include "Platform/AppHost.h"
#include "Host/HeadlessHost.h"

#include <gtest/gtest.h>

class HostFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CrawlerHostState.store(kHostUninitialised);
        AppResetProgress();
        m_host.Install();
    }
    void TearDown() override
    {
        AppResetProgress();
        CrawlerHostState.store(kHostUninitialised);
    }

    CHeadlessHost m_host;
};
