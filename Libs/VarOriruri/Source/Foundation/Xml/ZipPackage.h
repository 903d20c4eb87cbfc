#pragma once
// A transformation result whose root element is ZipPackage describes a ZIP
// archive: one entry per File element below it, at any depth. A File
// element stores its first child node as an XML entry, or else the file its
// copy attribute names.
//
//   <ZipPackage>
//     <Folder name="word"><File name="document.xml"><w:document .../></File></Folder>
//     <File name="media/logo.png" copy="./Templates/logo.png"/>
//   </ZipPackage>
#include "Platform/StringTypes.h"
#include "Foundation/Xml/XmlNode.h"

class CXmlDoc;

// The entry name of a File element: its own name attribute, preceded by
// those of the enclosing elements up to the first one without a name, joined
// with "/".
utfstring GetZipEntryName(const CXmlNode& element);

// Writes the archive the result describes to the output path, replacing the
// file there only once the archive is complete. A "./" in a copy attribute
// stands for the resources folder; only files inside that folder are read.
// Entry names that are empty, absolute or climb out with ".." are refused.
//
// Throws CWriteError with the path when the archive cannot be written,
// CReadError with the file's path when a copy file cannot be read, and
// CXslAccessRefusedError (a CXslTransformError) for an entry name or copy
// file that is refused.
void WriteZipPackage(const CXmlDoc& result, const OsString& path, const OsString& resourcesFolder);
// The same with the resources folder of the global settings.
void WriteZipPackage(const CXmlDoc& result, const OsString& path);
