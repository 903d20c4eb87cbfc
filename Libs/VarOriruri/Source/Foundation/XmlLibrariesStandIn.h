#pragma once
// STAND-IN, until the XML document wrappers are built: starting and stopping
// libxml2, libxslt and EXSLT at engine start-up and shut-down. The XML
// wrappers' own unit replaces this file and its .cpp.
void InitXmlLibraries();
void TermXmlLibraries();
