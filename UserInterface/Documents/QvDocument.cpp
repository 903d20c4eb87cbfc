/*
 * Makes a document reference only for a path that exists at the moment of the call.
 */
#include "Documents/QvDocument.h"

#include <filesystem>
#include <system_error>

std::optional<QvDocument> QvDocument::CreateDocumentWithContentsOfPath(const std::string& path)
{
    std::error_code error;
    if (path.empty() || !std::filesystem::exists(path, error))
        return std::nullopt;
    return QvDocument{path, "site"};
}
