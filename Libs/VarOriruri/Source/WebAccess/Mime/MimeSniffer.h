#pragma once
// Content sniffing: decides the type of a downloaded resource from the type
// it was served with and its first bytes (the resource header).
#include "WebAccess/Mime/MimeType.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// How a resource was retrieved; only kMimeRetrievalHttp treats an empty
// supplied type as no type at all.
enum MimeRetrievalKind : int
{
    kMimeRetrievalOther = 0,
    kMimeRetrievalHttp = 1,
};

// The sniffer's working record for one call.
struct MimeResource
{
    MimeType suppliedType;
    MimeType computedType;
    bool noSniff = false;
    bool checkForApacheBug = false;
};

// A pattern byte of this value matches the tag-terminating bytes 0x20 and 0x3E.
constexpr uint32_t kMimeTagTerminator = 0x1000;

struct MimePatternRow
{
    std::vector<uint32_t> pattern;
    std::vector<uint32_t> mask; // same length as the pattern
    std::string ignore;         // leading bytes skipped before comparing
    std::string mimeType;
};
using MimePatternTable = std::vector<MimePatternRow>;

// The constant tables, built on first use.
const MimePatternTable& ScriptableMimePatterns();
const MimePatternTable& NonScriptableMimePatterns();
const MimePatternTable& ImageMimePatterns();
const MimePatternTable& AudioVideoMimePatterns();
const MimePatternTable& ArchiveMimePatterns();

// Fills result with the computed type of the resource.
void SniffMimeType(MimeType& result, MimeResource& resource, const std::string& supplied, int retrievalKind,
                   const unsigned char* bytes, size_t length);

void SetSuppliedMimeType(MimeResource& resource, const std::string& supplied, int retrievalKind);
void DetermineComputedMimeType(MimeResource& resource, const unsigned char* bytes, size_t length);

// Each matcher returns an undefined type when nothing matched.
MimeType IdentifyUnknownMimeType(const MimeResource& resource, const unsigned char* bytes, size_t length,
                                 bool sniffScriptable);
MimeType SniffMislabeledBinary(const MimeResource& resource, const unsigned char* bytes, size_t length);
MimeType SniffMislabeledFeed(const MimeResource& resource, const unsigned char* bytes, size_t length);
MimeType MatchImageTypePattern(const unsigned char* bytes, size_t length);
MimeType MatchAudioVideoTypePattern(const unsigned char* bytes, size_t length);
MimeType MatchArchiveTypePattern(const unsigned char* bytes, size_t length);
MimeType MatchMimePattern(const MimePatternTable& table, const unsigned char* bytes, size_t length);
bool MatchMp4Signature(const unsigned char* bytes, size_t length);
MimeType MatchMp3WithoutId3(const unsigned char* bytes, size_t length);

// 0x00-0x08, 0x0B, 0x0E-0x1A, 0x1C-0x1F.
bool IsBinaryDataByte(unsigned char c);

enum MimeTypeGroup : int
{
    kMimeGroupArchive = 0,
    kMimeGroupAudioOrVideo = 1,
    kMimeGroupFont = 2,
    kMimeGroupHtml = 3,
    kMimeGroupImage = 4,
    kMimeGroupJavaScript = 5,
    kMimeGroupJson = 6,
    kMimeGroupScriptable = 7,
    kMimeGroupXml = 8,
    kMimeGroupZipBased = 9,
};

// Whether the resource's supplied type belongs to the group; any number
// outside the list answers false.
bool IsInMimeTypeGroup(const MimeResource& resource, int group);
bool IsInMimeTypeGroup(const MimeType& mime, int group);
