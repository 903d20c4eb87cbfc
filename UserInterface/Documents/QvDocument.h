#pragma once
// A document the main window refers to: a file path and a type name, "site"
// for a saved report or temporary map document, "html" for a rendered map
// page. Nothing is read or written through it.
#include <optional>
#include <string>

struct QvDocument
{
    std::string path;
    std::string type = "site";

    // A "site" document of the path; none when the path is empty or
    // nothing exists there.
    static std::optional<QvDocument> CreateDocumentWithContentsOfPath(const std::string& path);
    bool operator==(const QvDocument&) const = default;
};
