#pragma once
// Fixture pages and generated pages of the markup validation tests.
#include <filesystem>
#include <string>

// A page of tests/Checking/data.
inline std::filesystem::path CheckingFixture(const std::string& name)
{
    return std::filesystem::path(QUORV_TEST_SOURCE_DIR) / "Checking" / "data" / name;
}

// The "billion laughs" page: entities ten deep, each ten of the one below,
// 20 billion characters once expanded; HTML 4.01 or XHTML 1.0.
inline std::string BillionLaughsPage(bool xml)
{
    std::string out =
        xml ? "<?xml version=\"1.0\"?>\n<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Strict//EN\" "
              "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-strict.dtd\" [\n"
            : "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01//EN\" [\n";
    out += "<!ENTITY a0 \"ha\">\n";
    for (int i = 1; i <= 10; ++i)
    {
        out += "<!ENTITY a" + std::to_string(i) + " \"";
        for (int j = 0; j < 10; ++j)
            out += "&a" + std::to_string(i - 1) + ";";
        out += "\">\n";
    }
    out += "]>\n<html";
    out += xml ? " xmlns=\"http://www.w3.org/1999/xhtml\"" : "";
    out += "><head><title>t</title></head><body><p>&a10;</p></body></html>\n";
    return out;
}
