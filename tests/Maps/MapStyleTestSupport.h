#pragma once
// Writing persistent objects to an archive file and reading them back, for
// the map styles and page setups.
#include "Foundation/ArchiveTestSupport.h"
#include "Foundation/Archive/ObjIStream.h"
#include "Foundation/Archive/ObjOStream.h"

#include <memory>

class MapArchiveFixture : public ArchiveFixture
{
protected:
    // Writes the object as the root of a document and reads it back.
    template <class T> std::unique_ptr<T> RoundTrip(T& object)
    {
        const auto path = PathOf("map.site");
        {
            CObjOStream out;
            out.SetCodes(kSiteDocumentCodes);
            out.Open(path.wstring(), object.CountObjects());
            out.WriteObject(&object);
            out.WriteObjects();
        }
        return ReadRoot<T>(ReadFile(path));
    }

    // Reads the root object of the archive bytes.
    template <class T> std::unique_ptr<T> ReadRoot(const std::string& bytes)
    {
        const auto path = PathOf("read.site");
        WriteBytesToFile(path, bytes);
        CObjIStream in;
        in.SetExpectedCodes(kSiteDocumentCodes);
        in.Open(path.wstring());
        std::unique_ptr<T> root = in.ReadOwnedObjectOf<T>();
        in.Close();
        return root;
    }
};
