#pragma once
// Start-up and shut-down of libxml2, libxslt and EXSLT, once per process,
// before and after any thread uses them.

// Initialises libxml2, then libxslt, checks the libxml2 version the engine
// was built against and registers the EXSLT extension modules.
void InitXmlLibraries();
// Cleans up libxslt's globals, then libxml2's parser.
void TermXmlLibraries();
