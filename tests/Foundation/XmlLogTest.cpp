// What the XML wrappers and the temp-file rename write to the log when they fail.
#include "Foundation/Error.h"
#include "Foundation/LogTestSupport.h"
#include "Foundation/Files/NetUtil.h"
#include "Foundation/Text/TextConversion.h"
#include "Foundation/Xml/XmlDoc.h"

#include <algorithm>

namespace
{

class FailureLog : public LogFixture
{
protected:
    bool Logged(const std::string& entry) const
    {
        const auto entries = Entries();
        return std::find(entries.begin(), entries.end(), entry) != entries.end();
    }
    std::string Missing(const std::string& name) const { return (m_home.Root() / name).string(); }
};

} // namespace

TEST_F(FailureLog, LoadAndSaveFailuresNameThePath)
{
    g_theLog.Start(kLogAll);
    const std::string path = Missing("none.xml");
    CXmlDoc doc;
    try
    {
        doc.LoadDoc(Utf8ToOs(path));
        ADD_FAILURE() << "no error";
    }
    catch (CError* error)
    {
        CError::Release(error);
    }
    EXPECT_TRUE(Logged("************ERROR************CXmlMap::LoadDoc() " + path + " failed errno=2\n"));

    const std::string target = Missing("no/folder/out.xml");
    doc.LoadXML("<r/>");
    try
    {
        doc.SaveDoc(Utf8ToOs(target));
        ADD_FAILURE() << "no error";
    }
    catch (CError* error)
    {
        CError::Release(error);
    }
    EXPECT_TRUE(Logged("************ERROR************CXmlMap::SaveDoc() " + target + " failed errno=2\n"));
}

TEST_F(FailureLog, RenameFailureNamesBothPaths)
{
    g_theLog.Start(kLogAll);
    const std::string from = Missing("gone.tmp");
    const std::string to = Missing("target.txt");
    EXPECT_FALSE(CNetUtil::RenameTempFile(Utf8ToOs(from).c_str(), Utf8ToOs(to).c_str()));
    EXPECT_TRUE(Logged("************ERROR************CNetUtil::RenameTempFile: failed to move " + from +
                       " to " + to + " errno=2\n"));
}
