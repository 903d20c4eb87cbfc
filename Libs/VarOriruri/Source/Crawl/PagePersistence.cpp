// The page's stored form. A page record refers to the page's response-header
// record, its issues, its change records and its page-tree node; until those
// records can be stored, a page cannot be saved or opened, and the archive
// reports that as a failure of the save or the open.
#include "Crawl/Page.h"
#include "Foundation/ObjIStream.h"
#include "Foundation/ObjOStream.h"

void CPage::Write(CObjOStream&)
{
    CObjStream::Fail("CPage::Write: page records cannot be stored yet\n");
}

void CPage::Read(CObjIStream&)
{
    CObjStream::Fail("CPage::Read: page records cannot be read yet\n");
}
