#pragma once
// A type validator for tests: made on a page validator like the HTML and
// script validators, it plays a stream of copy-building events into its
// context's copy. Golden copies live in Checking/data; with the environment
// variable QUORV_WRITE_GOLDEN set, a test writes its copy there instead of
// comparing.
#include "Checking/Validator.h"
#include "Foundation/Text/TextConversion.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

// One event of a type validator's parse.
struct CopyEvent
{
    enum Kind
    {
        Start,      // element name, line, column
        End,        // end line, end column
        EndCurrent, // EndCurrentElement
        Attribute,  // name, value
        Text,       // text
        TextUtf8,   // text (its UTF-8 form is appended)
        Position,   // line, column
        Comment,    // text
        Instruction // target, content
    };
    CopyEvent(Kind kind, OsString name = {}, OsString value = {}, int line = 0, int column = 0)
        : kind(kind), name(std::move(name)), value(std::move(value)), line(line), column(column)
    {
    }

    Kind kind;
    OsString name;
    OsString value;
    int line;
    int column;
};

class CFakeTypeValidator : public CValidator
{
public:
    explicit CFakeTypeValidator(CValidator& context, const OsString& prefix = L"") : CValidator(context)
    {
        SetElementPrefix(prefix);
    }

    using CValidator::RunGuarded;

    void Play(const std::vector<CopyEvent>& events)
    {
        for (const CopyEvent& event : events)
            switch (event.kind)
            {
            case CopyEvent::Start:
                StartElement(event.name, event.line, event.column, 0, 0);
                break;
            case CopyEvent::End:
                EndElement(event.line, event.column, 0);
                break;
            case CopyEvent::EndCurrent:
                EndCurrentElement();
                break;
            case CopyEvent::Attribute:
                SetAttribute(event.name, event.value);
                break;
            case CopyEvent::Text:
                AppendText(event.name);
                break;
            case CopyEvent::TextUtf8:
                AppendTextUtf8(OsToUtf8(event.name));
                break;
            case CopyEvent::Position:
                SetPosition(event.line, event.column);
                break;
            case CopyEvent::Comment:
                AppendComment(event.name);
                break;
            case CopyEvent::Instruction:
                AppendProcessingInstruction(event.name, event.value);
                break;
            }
    }
};

inline CopyEvent StartAt(const OsString& name, int line, int column)
{
    return {CopyEvent::Start, name, {}, line, column};
}
inline CopyEvent EndAt(int line, int column)
{
    return {CopyEvent::End, {}, {}, line, column};
}
inline CopyEvent Attr(const OsString& name, const OsString& value)
{
    return {CopyEvent::Attribute, name, value};
}
inline CopyEvent TextOf(const OsString& text)
{
    return {CopyEvent::Text, text};
}

inline std::filesystem::path GoldenPath(const std::string& name)
{
    return std::filesystem::path(QUORV_TEST_SOURCE_DIR) / "Checking" / "data" / (name + ".xml");
}

// Compares the text with the golden file of the name (or writes it).
inline void ExpectGolden(const std::string& name, const std::string& text)
{
    const std::filesystem::path path = GoldenPath(name);
    if (std::getenv("QUORV_WRITE_GOLDEN"))
    {
        std::ofstream(path, std::ios::binary) << text;
        return;
    }
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in) << "no golden file " << path;
    std::ostringstream golden;
    golden << in.rdbuf();
    EXPECT_EQ(text, golden.str()) << "copy differs from " << path;
}
