// OpenSP's data events of one line reach the application joined: the
// characters of a line in one event at the first one's position, split where
// the positions leave a gap, at line breaks, before any other event and past
// the joiner's bound.
#include "Checking/OpenSpDataJoiner.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// Writes each event it gets as "position:text" for data, a name otherwise.
class CEventLog final : public SGMLApplication
{
public:
    void data(const DataEvent& event) override
    {
        std::string text;
        for (size_t i = 0; i < event.data.len; ++i)
            text += event.data.ptr[i] == '\n' ? '|' : static_cast<char>(event.data.ptr[i]);
        m_events.push_back(std::to_string(event.pos) + ":" + text);
    }
    void startElement(const StartElementEvent&) override { m_events.push_back("start"); }
    void error(const ErrorEvent&) override { m_events.push_back("error"); }
    void openEntityChange(const OpenEntityPtr&) override { m_events.push_back("entity"); }

    std::vector<std::string> m_events;
};

// "a@3" is data "a" at position 3; "start", "error" and "entity" are those events.
std::vector<std::string> Join(const std::vector<std::string>& given)
{
    CEventLog log;
    COpenSpDataJoiner joiner(log);
    for (const std::string& item : given)
    {
        if (item == "start")
            joiner.startElement(SGMLApplication::StartElementEvent{});
        else if (item == "error")
            joiner.error(SGMLApplication::ErrorEvent{});
        else if (item == "entity")
            joiner.openEntityChange(SGMLApplication::OpenEntityPtr());
        else
        {
            const size_t at = item.rfind('@');
            std::vector<SGMLApplication::Char> chars;
            for (size_t i = 0; i < at; ++i)
                chars.push_back(item[i] == '|' ? '\n' : item[i] == '~' ? '\r' : item[i]);
            SGMLApplication::DataEvent event{};
            event.pos = std::stoul(item.substr(at + 1));
            event.data.ptr = chars.data();
            event.data.len = chars.size();
            joiner.data(event);
        }
    }
    joiner.Flush();
    return log.m_events;
}

TEST(OpenSpDataJoiner, JoinsTheCharactersOfALineAndKeepsEverythingElseInOrder)
{
    struct Case
    {
        const char* name;
        std::vector<std::string> given;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"one character an event", {"c@10", "a@11", "f@12", "e@13"}, {"10:cafe"}},
        {"longer events", {"ab@0", "cd@2", "e@4"}, {"0:abcde"}},
        {"a gap (a reference, a record start) between", {"a@10", "b@16", "c@17"}, {"10:a", "16:bc"}},
        {"line breaks pass alone",
         {"a@1", "|@2", "b@3", "~@4", "|@5", "c@6"},
         {"1:a", "2:|", "3:b", "4:?", "5:|", "6:c"}},
        {"a break inside an event", {"a@1", "b|c@2", "d@5"}, {"1:a", "2:b|c", "5:d"}},
        {"other events pass the data held first",
         {"a@1", "b@2", "start", "c@3", "entity", "d@4", "error", "e@5"},
         {"1:ab", "start", "3:c", "entity", "4:d", "error", "5:e"}},
        {"nothing held", {"start", "error"}, {"start", "error"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<std::string> got = Join(c.given);
        for (std::string& event : got)
            for (char& ch : event)
                if (ch == '\r')
                    ch = '?';
        EXPECT_EQ(got, c.expected);
    }
}

TEST(OpenSpDataJoiner, HoldsAtMostItsBound)
{
    const size_t most = COpenSpDataJoiner::kMostChars;
    std::vector<std::string> given;
    for (size_t i = 0; i < most + 1; ++i)
        given.push_back("x@" + std::to_string(100 + i));
    const std::vector<std::string> joined = Join(given);
    ASSERT_EQ(joined.size(), 2u);
    EXPECT_EQ(joined[0], "100:" + std::string(most, 'x'));
    EXPECT_EQ(joined[1], std::to_string(100 + most) + ":x");

    // An event longer than the bound passes as it came, after what was held.
    const std::vector<std::string> passed =
        Join({"a@0", std::string(most + 1, 'y') + "@1", "b@" + std::to_string(most + 2)});
    ASSERT_EQ(passed.size(), 3u);
    EXPECT_EQ(passed[0], "0:a");
    EXPECT_EQ(passed[1], "1:" + std::string(most + 1, 'y'));
}

} // namespace
